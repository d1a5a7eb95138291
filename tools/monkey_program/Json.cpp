/*
 * Turns JSON text into a tree of Json values by recursive descent, and looks up members of the
 * objects in it. The parsing functions share one cursor, at_: each starts at the first character
 * of its piece and, on success, leaves the cursor just past it. A failure is a plain false that
 * passes up through every level to document(), which drops the half-built tree and gives nullopt.
 * The lookups treat a missing member and one of the wrong kind alike.
 */
#include "Json.hpp"

#include <charconv>
#include <cstdint>

namespace monkey {

namespace {

// Bounds the recursion, so that deeply nested text fails instead of exhausting the stack. The root
// has depth 0: 257 arrays inside one another still parse, the innermost at depth 256, and one more
// is refused.
constexpr int MaxDepth = 256;

// Holds only a view, so the text must outlive the parser. One parser reads one document, as the
// cursor never goes back to the start.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    // Only space may follow the value: "1 2" parses the 1, stops at the 2 and fails.
    std::optional<Json> document() {
        Json value;
        if (!parseValue(value, 0)) return std::nullopt;
        skipSpace();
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

    // Moves the cursor only on a match, so that callers can try one word after another from the
    // same place. Near the end of the text substr gives a shorter piece, which compares unequal.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // Expects a freshly made `out`: null and false return without writing a value and rely on the
    // defaults of Json.
    bool parseValue(Json& out, int depth) {
        if (depth > MaxDepth) return false;
        skipSpace();
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '{') return parseObject(out, depth);
        if (c == '[') return parseArray(out, depth);
        if (c == '"') {
            out.kind = Json::Kind::String;
            return parseString(out.string);
        }
        if (literal("null")) return true;
        if (literal("true")) {
            out.kind = Json::Kind::Bool;
            out.boolean = true;
            return true;
        }
        if (literal("false")) {
            out.kind = Json::Kind::Bool;
            return true;
        }
        return parseNumber(out);
    }

    // from_chars takes the end as a pointer, which a view without a terminating zero needs, and
    // ignores the locale. The cursor advances by what it used, so in "12,3" it stops at the comma.
    bool parseNumber(Json& out) {
        const char* begin = text_.data() + at_;
        const char* end = text_.data() + text_.size();
        double value = 0;
        const auto [stop, error] = std::from_chars(begin, end, value);
        if (error != std::errc() || stop == begin) return false;
        at_ += static_cast<std::size_t>(stop - begin);
        out.kind = Json::Kind::Number;
        out.number = value;
        return true;
    }

    // Picks one to four bytes by the size of the code and spreads its bits six at a time from the
    // right. 0x20AC takes three bytes: E2 82 AC.
    static void appendUtf8(std::string& out, std::uint32_t code) {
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

    // from_chars stops quietly at the first character that is no hex digit, so the check of `stop`
    // is what refuses "12G4".
    bool parseHex4(std::uint32_t& code) {
        if (at_ + 4 > text_.size()) return false;
        const auto [stop, error] =
            std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
        if (error != std::errc() || stop != text_.data() + at_ + 4) return false;
        at_ += 4;
        return true;
    }

    bool parseString(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            // A raw control character, such as a newline, must be escaped inside a string. The
            // cast keeps bytes of UTF-8 from 0x80 up from counting as negative where char is
            // signed.
            if (static_cast<unsigned char>(c) < 0x20) return false;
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
                    // Codes above 0xFFFF come as two escapes, each half carrying ten bits. D83D
                    // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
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

    // The empty array is handled before the loop, since the loop demands a value after "[" and
    // after each comma. That is also why "[1,]" fails.
    bool parseArray(Json& out, int depth) {
        ++at_;
        out.kind = Json::Kind::Array;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        while (true) {
            Json item;
            if (!parseValue(item, depth + 1)) return false;
            out.items.push_back(std::move(item));
            skipSpace();
            if (at_ >= text_.size()) return false;
            const char c = text_[at_++];
            if (c == ']') return true;
            if (c != ',') return false;
        }
    }

    // Same shape as parseArray, with a quoted key and a colon before each value. Repeated keys are
    // all kept.
    bool parseObject(Json& out, int depth) {
        ++at_;
        out.kind = Json::Kind::Object;
        skipSpace();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        while (true) {
            skipSpace();
            if (at_ >= text_.size() || text_[at_] != '"') return false;
            std::string key;
            if (!parseString(key)) return false;
            skipSpace();
            if (at_ >= text_.size() || text_[at_++] != ':') return false;
            Json value;
            if (!parseValue(value, depth + 1)) return false;
            // Key and value are added together, only once the value has parsed, so that keys[i]
            // belongs to items[i].
            out.keys.push_back(std::move(key));
            out.items.push_back(std::move(value));
            skipSpace();
            if (at_ >= text_.size()) return false;
            const char c = text_[at_++];
            if (c == '}') return true;
            if (c != ',') return false;
        }
    }

    // at_ never exceeds text_.size(); literal() relies on this, because substr throws beyond the
    // end.
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<Json> Json::parse(std::string_view text) { return Parser(text).document(); }

// A linear search in which the first of several equal keys wins. The pointer leads into `items`,
// so it lasts only as long as this object stays unchanged.
const Json* Json::find(std::string_view key) const {
    if (kind != Kind::Object) return nullptr;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == key) return &items[i];
    }
    return nullptr;
}

std::optional<double> Json::numberAt(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr || member->kind != Kind::Number) return std::nullopt;
    return member->number;
}

std::string Json::stringAt(std::string_view key) const {
    const Json* member = find(key);
    if (member == nullptr || member->kind != Kind::String) return {};
    return member->string;
}

}  // namespace monkey
