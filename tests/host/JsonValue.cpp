/*
 * Parses one JSON text into a tree of values by recursive descent and looks members up in it. The
 * entry point demands a single value with nothing but white space after it; objects and arrays
 * read their contents through the same function that read them. All steps share one view of the
 * text and one position that only moves forward. A failure at any depth travels up as an empty
 * optional, so a caller gets the whole tree or nothing. Lookups do not fail: a missing member
 * reads as null, which lets callers chain them.
 */
#include "JsonValue.hpp"

#include <charconv>
#include <cstdint>

namespace hosttest {

// Keeps a view and not a copy, so the text must outlive the parser. The position is never reset,
// so one parser serves one document.
class JsonParser {
public:
    explicit JsonParser(std::string_view text) : s_(text) {}

    std::optional<JsonValue> document() {
        auto v = value();
        skipSpace();
        // Refuses what follows a complete value: "1 2" fails at the 2, while " 1 " passes.
        if (!v || pos_ != s_.size()) return std::nullopt;
        return v;
    }

private:
    void skipSpace() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
            ++pos_;
        }
    }
    // A failed match leaves the position alone, so the caller can try the next word at the same
    // place. Near the end substr gives a shorter piece, which is simply unequal.
    bool literal(std::string_view word) {
        if (s_.substr(pos_, word.size()) != word) return false;
        pos_ += word.size();
        return true;
    }
    // Four hex digits reach at most 0xffff, so three bytes are enough. For example 0xe9 becomes c3
    // a9, and 0x20ac becomes e2 82 ac.
    static void appendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }
    std::optional<std::string> string() {
        if (pos_ >= s_.size() || s_[pos_] != '"') return std::nullopt;
        ++pos_;
        std::string out;
        while (pos_ < s_.size()) {
            const char c = s_[pos_++];
            if (c == '"') return out;
            // The cast matters where char is signed: bytes of UTF-8 text from 0x80 up would be
            // negative there and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return std::nullopt;  // must be escaped
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return std::nullopt;
            const char e = s_[pos_++];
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
                    if (pos_ + 4 > s_.size()) return std::nullopt;
                    std::uint32_t code = 0;
                    const auto r =
                        std::from_chars(s_.data() + pos_, s_.data() + pos_ + 4, code, 16);
                    // Reading stops at the first character that is not a hex digit, so "12g4" ends
                    // early and is refused.
                    if (r.ptr != s_.data() + pos_ + 4) return std::nullopt;
                    pos_ += 4;
                    appendUtf8(out, code);
                    break;
                }
                default:
                    return std::nullopt;
            }
        }
        // Reached only when the text ends before the closing quote.
        return std::nullopt;
    }
    std::optional<JsonValue> value() {
        skipSpace();
        if (pos_ >= s_.size()) return std::nullopt;
        // A fresh value stands for null, which is why the branch for that word has nothing to
        // assign.
        JsonValue v;
        const char c = s_[pos_];
        if (c == '{') {
            ++pos_;
            auto object = std::make_shared<JsonValue::Object>();
            skipSpace();
            if (pos_ < s_.size() && s_[pos_] == '}') {
                ++pos_;
            } else {
                while (true) {
                    skipSpace();
                    auto key = string();
                    if (!key) return std::nullopt;
                    skipSpace();
                    if (pos_ >= s_.size() || s_[pos_++] != ':') return std::nullopt;
                    auto member = value();
                    if (!member) return std::nullopt;
                    // A repeated key fails the whole document; neither of the two values is
                    // preferred.
                    if (!object->emplace(*key, *member).second) return std::nullopt;  // twice
                    skipSpace();
                    if (pos_ >= s_.size()) return std::nullopt;
                    if (s_[pos_] == ',') {
                        ++pos_;
                        // After a comma the loop insists on another key, so a trailing comma as in
                        // {"a":1,} is an error.
                        continue;
                    }
                    if (s_[pos_++] != '}') return std::nullopt;
                    break;
                }
            }
            v.value_ = object;
        } else if (c == '[') {
            ++pos_;
            auto array = std::make_shared<JsonValue::Array>();
            skipSpace();
            if (pos_ < s_.size() && s_[pos_] == ']') {
                ++pos_;
            } else {
                while (true) {
                    auto element = value();
                    if (!element) return std::nullopt;
                    array->push_back(*element);
                    skipSpace();
                    if (pos_ >= s_.size()) return std::nullopt;
                    if (s_[pos_] == ',') {
                        ++pos_;
                        // Likewise "[1,]" fails, because the closing bracket cannot begin a value.
                        continue;
                    }
                    if (s_[pos_++] != ']') return std::nullopt;
                    break;
                }
            }
            v.value_ = array;
        } else if (c == '"') {
            auto text = string();
            if (!text) return std::nullopt;
            v.value_ = *text;
        } else if (literal("true")) {
            v.value_ = true;
        } else if (literal("false")) {
            v.value_ = false;
        } else if (literal("null")) {
        } else {
            double number = 0;
            const auto r = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), number);
            // Text that is no number fails here, and so does one too large for a double, such as
            // 1e999.
            if (r.ec != std::errc() || r.ptr == s_.data() + pos_) return std::nullopt;
            // Continues right behind the number; in "12,3" that is the comma, which the enclosing
            // array handles.
            pos_ = static_cast<std::size_t>(r.ptr - s_.data());
            v.value_ = number;
        }
        return v;
    }

    std::string_view s_;
    std::size_t pos_ = 0;
};

std::optional<JsonValue> JsonValue::parse(std::string_view text) {
    return JsonParser(text).document();
}

// Tells a member that is null from one that is absent, which the index operator cannot.
bool JsonValue::has(const std::string& key) const {
    return isObject() && asObject().count(key) != 0;
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
    // Static, so the returned reference stays valid after the call; every failed lookup shares
    // this one null value.
    static const JsonValue none;
    if (!isObject()) return none;
    const auto it = asObject().find(key);
    return it == asObject().end() ? none : it->second;
}

// A missing member and one of another type both give an empty string, so a number 5 is not turned
// into "5".
std::string JsonValue::text(const std::string& key) const {
    const JsonValue& v = (*this)[key];
    return v.isString() ? v.asString() : std::string();
}

}  // namespace hosttest
