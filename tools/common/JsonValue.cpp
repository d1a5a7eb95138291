/*
 * Reads one JSON text into a tree of JsonValue by recursive descent, and looks members up with
 * null or an empty string as the answer when they are missing. One cursor moves forward through
 * the text: a parse step starts at it and, on success, leaves it just past what was read. The
 * first step to fail returns false, and its callers pass that up until the whole parse yields
 * nullopt, so a half-built tree never gets out.
 */
#include "JsonValue.hpp"

#include <charconv>
#include <cstdint>

namespace tools {

namespace {

// Far deeper than a scene tree nests; a line nested deeper fails instead of the stack.
constexpr int MaxDepth = 256;

// Puts the top bits in the lead byte and six bits in each byte after it: 0xE9 becomes 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

// Writes the private value_ of JsonValue as its friend. An instance serves one parse, since the
// cursor is not reset.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    std::optional<JsonValue> document() {
        JsonValue value;
        if (!parseValue(value, 0)) return std::nullopt;
        skipSpace();
        // Only white space may follow the value: "{} {}" fails at its second brace.
        if (at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }

    // Moves the cursor only on a match, so callers can try one word after another. Near the end
    // substr gives a shorter piece, which compares unequal.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // `out` must come in fresh: for null nothing is stored, and the default value stands. The
    // outermost value has depth 0, and arrays and objects pass depth + 1 to what they hold.
    bool parseValue(JsonValue& out, int depth) {
        if (depth > MaxDepth) return false;
        skipSpace();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '{') return parseObject(out, depth);
        if (c == '[') return parseArray(out, depth);
        if (c == '"') {
            std::string text;
            if (!parseString(text)) return false;
            out.value_ = std::move(text);
            return true;
        }
        if (literal("null")) return true;
        if (literal("true")) {
            out.value_ = true;
            return true;
        }
        if (literal("false")) {
            out.value_ = false;
            return true;
        }
        return parseNumber(out);
    }

    bool parseNumber(JsonValue& out) {
        const char* begin = text_.data() + at_;
        const char* end = text_.data() + text_.size();
        double value = 0;
        // from_chars ignores the locale, so the decimal point is a dot everywhere. A number too
        // large for a double, such as 1e999, is an error and fails the parse.
        const auto [stop, error] = std::from_chars(begin, end, value);
        if (error != std::errc() || stop == begin) return false;
        at_ += static_cast<std::size_t>(stop - begin);
        out.value_ = value;
        return true;
    }

    bool parseHex4(std::uint32_t& code) {
        if (at_ + 4 > text_.size()) return false;
        const auto [stop, error] =
            std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
        // All four characters must be hex digits: "12G4" stops after two and fails.
        if (error != std::errc() || stop != text_.data() + at_ + 4) return false;
        at_ += 4;
        return true;
    }

    // Call with the cursor on the opening quote; success leaves it past the closing one. Text that
    // ends first leaves the loop and fails.
    bool parseString(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // Without the cast, bytes from 0x80 up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;  // must be escaped
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!parseHex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00 && literal("\\u")) {
                        std::uint32_t low = 0;
                        if (!parseHex4(low) || low < 0xDC00 || low >= 0xE000) return false;
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    bool parseArray(JsonValue& out, int depth) {
        ++at_;
        auto array = std::make_shared<JsonValue::Array>();
        // `out` shares the array from here on, so the items pushed below show up in it without a
        // copy at the end.
        out.value_ = array;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        while (true) {
            JsonValue item;
            // A value must follow each comma, so "[1,]" fails here on the bracket.
            if (!parseValue(item, depth + 1)) return false;
            array->push_back(std::move(item));
            skipSpace();
            if (at_ >= text_.size()) return false;
            const char c = text_[at_++];
            if (c == ']') return true;
            if (c != ',') return false;
        }
    }

    bool parseObject(JsonValue& out, int depth) {
        ++at_;
        auto object = std::make_shared<JsonValue::Object>();
        out.value_ = object;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            // Checked on each round, so a comma before the closing brace fails: a key has to come
            // next.
            if (at_ >= text_.size() || text_[at_] != '"') return false;
            std::string key;
            if (!parseString(key)) return false;
            skipSpace();
            if (at_ >= text_.size() || text_[at_++] != ':') return false;
            JsonValue value;
            if (!parseValue(value, depth + 1)) return false;
            // emplace keeps the first value and reports false when the key is already there.
            if (!object->emplace(std::move(key), std::move(value)).second) return false;  // twice
            skipSpace();
            if (at_ >= text_.size()) return false;
            const char c = text_[at_++];
            if (c == '}') return true;
            if (c != ',') return false;
        }
    }

    std::string_view text_;
    // Index of the next unread byte; it never passes text_.size(), which substr in literal()
    // relies on.
    std::size_t at_ = 0;
};

std::optional<JsonValue> JsonValue::parse(std::string_view text) {
    return JsonParser(text).document();
}

// True also for a member whose value is null, which operator[] alone cannot tell from an absent
// one.
bool JsonValue::has(const std::string& key) const {
    return isObject() && asObject().count(key) != 0;
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
    // Static, so the reference returned for a missing member stays valid and lookups can be
    // chained through absent objects.
    static const JsonValue none;
    if (!isObject()) return none;
    const auto it = asObject().find(key);
    return it == asObject().end() ? none : it->second;
}

std::string JsonValue::text(const std::string& key) const {
    const JsonValue& v = (*this)[key];
    return v.isString() ? v.asString() : std::string();
}

}  // namespace tools
