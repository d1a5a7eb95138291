#include "desktop/Command.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <optional>

namespace host {

namespace {

std::string_view trim(std::string_view s) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> splitWords(std::string_view s) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) words.push_back(s.substr(start, i - start));
    }
    return words;
}

// A whole number; one beyond 64 bits reads as the largest of its sign, so that the limits
// below refuse it as too large rather than as not a number.
std::optional<std::int64_t> readInteger(std::string_view word) {
    std::int64_t value = 0;
    // One sign at most: "+-5" is not a number.
    if (word.size() > 1 && word.front() == '+' && word[1] != '-') word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (end != word.data() + word.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        return word.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                   : std::numeric_limits<std::int64_t>::max();
    }
    if (error != std::errc()) return std::nullopt;
    return value;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// For a decimal number that from_chars found out of range: whether it is too large (or else
// too small). The power of ten of its first significant digit, plus its exponent, tells.
bool isTooLargeForDouble(std::string_view word) {
    std::size_t i = 0;
    if (i < word.size() && word[i] == '-') ++i;
    // The number is 0.d... times ten to the power of order + exponent.
    std::int64_t order = 0;
    bool significant = false;
    for (; i < word.size() && isDigit(word[i]); ++i) {
        significant = significant || word[i] != '0';
        if (significant) ++order;
    }
    if (i < word.size() && word[i] == '.') {
        for (++i; i < word.size() && isDigit(word[i]); ++i) {
            if (significant) continue;
            if (word[i] == '0') {
                --order;
            } else {
                significant = true;
            }
        }
    }
    std::int64_t exponent = 0;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        ++i;
        const bool negative = i < word.size() && word[i] == '-';
        if (i < word.size() && (word[i] == '-' || word[i] == '+')) ++i;
        // Far beyond any double's range, and far from overflowing the sum below.
        constexpr std::int64_t Ceiling = 1'000'000'000'000;
        for (; i < word.size() && isDigit(word[i]); ++i) {
            if (exponent < Ceiling) exponent = exponent * 10 + (word[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return order + exponent > 0;
}

// A decimal number. One too large for a double reads as an infinity of its sign, so that the
// range checks below refuse it as too large; one too small reads as 0, to which it rounds.
// nan and inf are not numbers here.
std::optional<double> readNumber(std::string_view word) {
    double value = 0;
    // One sign at most: "+-5" is not a number.
    if (word.size() > 1 && word.front() == '+' && word[1] != '-') word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (end != word.data() + word.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        const double sign = word.front() == '-' ? -1.0 : 1.0;
        return isTooLargeForDouble(word) ? sign * std::numeric_limits<double>::infinity()
                                         : sign * 0.0;
    }
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A word as error messages show it: in quotes, and cut after MaxQuotedBytes, so that one
// long word cannot make an event of a megabyte.
std::string quoted(std::string_view s) {
    std::size_t length = s.size();
    if (length > MaxQuotedBytes) {
        length = MaxQuotedBytes;
        // Not inside a UTF-8 character: back over its continuation bytes (three at most).
        for (int i = 0;
             i < 3 && length > 0 && (static_cast<unsigned char>(s[length]) & 0xc0) == 0x80; ++i) {
            --length;
        }
    }
    // Built by appends: GCC 12 warns falsely (-Wrestrict) on "\"" + std::string at -O2.
    std::string out;
    out.reserve(length + 48);
    out += '"';
    out += s.substr(0, length);
    out += '"';
    if (length < s.size()) {
        out += "... (the first ";
        out += std::to_string(length);
        out += " of ";
        out += std::to_string(s.size());
        out += " bytes)";
    }
    return out;
}

ParsedLine fail(std::string message) {
    ParsedLine result;
    result.status = ParsedLine::Status::Error;
    result.error = std::move(message);
    return result;
}

ParsedLine ok(Command command) {
    ParsedLine result;
    result.status = ParsedLine::Status::Command;
    result.command = std::move(command);
    return result;
}

struct TouchWord {
    std::string_view word;
    engine::TouchPhase phase;
};
constexpr TouchWord TouchWords[] = {
    {"down", engine::TouchPhase::Began},
    {"move", engine::TouchPhase::Moved},
    {"up", engine::TouchPhase::Ended},
    {"cancel", engine::TouchPhase::Cancelled},
};

// One coordinate of a point; `what` names the command and `axis` the coordinate in messages.
std::optional<std::string> readCoordinate(std::string_view what, std::string_view axis,
                                          std::string_view word, float& coordinate) {
    const auto value = readNumber(word);
    const auto message = [&](std::string_view why) {
        return std::string(what) + ": " + std::string(axis) + " " + quoted(word) + " " +
               std::string(why);
    };
    if (!value) return message("is not a number");
    // Beyond the float range the conversion has no defined result.
    if (std::fabs(*value) > std::numeric_limits<float>::max()) {
        return message("is outside the float range");
    }
    coordinate = static_cast<float>(*value);
    return std::nullopt;
}

// "X Y" pairs in view pixels; `what` names the command in messages.
std::optional<std::string> readPoint(std::string_view what, std::string_view xWord,
                                     std::string_view yWord, engine::Vec2& point) {
    if (auto error = readCoordinate(what, "x", xWord, point.x)) return error;
    return readCoordinate(what, "y", yWord, point.y);
}

// A control character in a file name: a NUL cuts the name that the system sees, the others
// make names that no one can type or read back.
std::optional<unsigned char> findControlCharacter(std::string_view s) {
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) return byte;
    }
    return std::nullopt;
}

std::string hexByte(unsigned char byte) {
    static constexpr char Hex[] = "0123456789abcdef";
    return {'0', 'x', Hex[byte >> 4], Hex[byte & 0xf]};
}

}  // namespace

ParsedLine parseCommandLine(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() == '#') return {};
    const std::vector<std::string_view> words = splitWords(line);
    const std::string_view word = words.front();
    const std::size_t arguments = words.size() - 1;
    Command command;
    command.word = std::string(word);

    const auto simple = [&](Command::Kind kind) -> ParsedLine {
        if (arguments != 0) return fail(command.word + " takes no arguments");
        command.kind = kind;
        return ok(std::move(command));
    };

    if (word == "frames") {
        if (arguments != 1) return fail("frames takes one whole number: frames N");
        const auto n = readInteger(words[1]);
        if (!n) return fail("frames: " + quoted(words[1]) + " is not a whole number");
        if (*n < 0) return fail("frames: the count must not be negative, got " + quoted(words[1]));
        if (*n > MaxFramesPerCommand) {
            return fail("frames: " + quoted(words[1]) + " is over the limit of " +
                        std::to_string(MaxFramesPerCommand) + " frames in one command");
        }
        command.kind = Command::Kind::Frames;
        command.frames = *n;
        return ok(std::move(command));
    }
    if (word == "wait") {
        if (arguments != 1) return fail("wait takes one number of seconds: wait S");
        const auto s = readNumber(words[1]);
        if (!s) return fail("wait: " + quoted(words[1]) + " is not a number of seconds");
        if (*s < 0) return fail("wait: the time must not be negative, got " + quoted(words[1]));
        if (*s > MaxWaitSeconds) {
            return fail("wait: " + quoted(words[1]) + " is over the limit of " +
                        std::to_string(MaxWaitSeconds) + " seconds in one command");
        }
        command.kind = Command::Kind::Wait;
        command.seconds = *s;
        return ok(std::move(command));
    }
    for (const TouchWord& touchWord : TouchWords) {
        if (word != touchWord.word) continue;
        if (arguments == 0 || arguments % 3 != 0) {
            return fail(command.word + " takes touches as ID X Y [ID X Y ...]");
        }
        // Refused before any is read: the check for a repeated id below compares each touch
        // with those before it, which the limit keeps to a few hundred comparisons.
        if (arguments / 3 > MaxTouchesPerLine) {
            return fail(command.word + ": " + std::to_string(arguments / 3) +
                        " touches are over the limit of " + std::to_string(MaxTouchesPerLine) +
                        " in one line");
        }
        command.touches.reserve(arguments / 3);
        for (std::size_t i = 1; i + 2 < words.size(); i += 3) {
            engine::Touch touch;
            const auto id = readInteger(words[i]);
            if (!id || *id < 0 || *id > std::numeric_limits<int>::max()) {
                return fail(command.word + ": touch id " + quoted(words[i]) +
                            " is not a whole number of 0 or more");
            }
            touch.id = static_cast<int>(*id);
            if (auto error =
                    readPoint(command.word, words[i + 1], words[i + 2], touch.locationInView)) {
                return fail(*error);
            }
            for (const engine::Touch& other : command.touches) {
                if (other.id == touch.id) {
                    return fail(command.word + ": touch id " + quoted(words[i]) + " twice");
                }
            }
            command.touches.push_back(touch);
        }
        command.kind = Command::Kind::Touches;
        command.phase = touchWord.phase;
        return ok(std::move(command));
    }
    if (word == "tap") {
        if (arguments != 2) return fail("tap takes a point: tap X Y");
        engine::Touch touch;
        if (auto error = readPoint("tap", words[1], words[2], touch.locationInView))
            return fail(*error);
        command.kind = Command::Kind::Tap;
        command.touches.push_back(touch);
        return ok(std::move(command));
    }
    if (word == "screenshot") {
        // The rest of the line, so that a file name may hold spaces.
        const std::string_view file = trim(line.substr(word.size()));
        if (file.empty()) return fail("screenshot takes a file name: screenshot FILE");
        if (const auto byte = findControlCharacter(file)) {
            return fail("screenshot: the file name " + quoted(file) +
                        " holds a control character (" + hexByte(*byte) + ")");
        }
        command.kind = Command::Kind::Screenshot;
        command.file = std::string(file);
        return ok(std::move(command));
    }
    if (word == "background") return simple(Command::Kind::Background);
    if (word == "foreground") return simple(Command::Kind::Foreground);
    if (word == "tree") return simple(Command::Kind::Tree);
    if (word == "quit") return simple(Command::Kind::Quit);
    return fail("unknown command " + quoted(word));
}

LineRead readProtocolLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return LineRead::End;
    // getline meets the end of the input before a newline only on a line without one.
    return in.eof() ? LineRead::Incomplete : LineRead::Line;
}

std::string incompleteLineError(std::string_view line) {
    return "incomplete last line " + quoted(line) + " at the end of the input, not run";
}

}  // namespace host
