/*
 * Appends JSON to one string, using a single flag for commas instead of a stack of open
 * containers. Values, keys and opening brackets call separate first; keys and openings then clear
 * the flag, and closing brackets set it for the next sibling. Nesting is not checked, so
 * unbalanced calls give invalid text. Keys and text values pass through appendEscaped, which keeps
 * them on one line and in valid UTF-8, while raw text bypasses it.
 */
#include "desktop/JsonWriter.hpp"

#include <charconv>
#include <cmath>

namespace host {

// For a key, the value 1 and a second key, the flag goes false, true, then true again after the
// comma, giving {"a":1,"b": with the next value free to follow.
void JsonWriter::separate() {
    if (needComma_) out_ += ',';
    needComma_ = true;
}

JsonWriter& JsonWriter::beginObject() {
    separate();
    out_ += '{';
    needComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    out_ += '}';
    // Needed after an empty object, whose opening left the flag false: without it, two in an array
    // would come out as [{}{}].
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    separate();
    out_ += '[';
    needComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    out_ += ']';
    needComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
    separate();
    out_ += '"';
    appendEscaped(out_, name);
    out_ += "\":";
    // The member's value follows without a comma.
    needComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
    separate();
    out_ += '"';
    appendEscaped(out_, text);
    out_ += '"';
    return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::value(double number) {
    // Tested before separate, because null() calls it too and a second call would add a stray
    // comma.
    if (!std::isfinite(number)) return null();
    separate();
    // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308,
    // so the conversion cannot run out of room.
    char buffer[32];
    // Shortest text that reads back as the same double.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out_.append(buffer, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::value(float number) {
    if (!std::isfinite(number)) return null();
    separate();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out_.append(buffer, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t number) {
    separate();
    out_ += std::to_string(number);
    return *this;
}

JsonWriter& JsonWriter::null() {
    separate();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::raw(std::string_view json) {
    separate();
    out_ += json;
    return *this;
}

namespace {

// Length of the well-formed UTF-8 sequence at the start of text, 0 when it is not one.
std::size_t utf8SequenceLength(std::string_view text) {
    // Reads the first byte unconditionally, so text must not be empty; appendEscaped calls this
    // only with at least one byte left.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t min = 0;
    std::uint32_t code = 0;
    // The leads 0xc0 and 0xc1 could only start overlong forms, and those above 0xf4 only codes
    // past 0x10ffff, so neither has a branch.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2, min = 0x80, code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, min = 0x800, code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, min = 0x10000, code = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if ((next & 0xc0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3fu);
    }
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    // The bytes e0 80 80 decode to 0, below the minimum 0x800, and are refused as overlong; ed a0
    // 80 decodes to 0xd800, a surrogate, and is refused too.
    return code < min || code > 0x10ffff || surrogate ? 0 : length;
}

}  // namespace

void JsonWriter::appendEscaped(std::string& out, std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            // A file name or text in another encoding must not make the line unreadable.
            const std::size_t length = utf8SequenceLength(text.substr(i));
            if (length == 0) {
                out += "\\ufffd";
            } else {
                out.append(text.substr(i, length));
                // The loop's own increment steps over the last byte of the sequence.
                i += length - 1;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    out += "\\u00";
                    out += Hex[byte >> 4];
                    out += Hex[byte & 0xf];
                } else {
                    out += c;
                }
        }
    }
}

}  // namespace host
