// Fuzz target: one line of the host's protocol (host::parseCommandLine). Beyond not
// crashing, a line that parses must parse the same once written back in plain form.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "FuzzCheck.hpp"
#include "desktop/Command.hpp"

namespace {

// Seventeen significant digits bring back any double and nine any float: 0.1 as a float becomes
// "0.100000001". At these lengths the text fits the buffer easily, exponent included.
std::string plain(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    return text;
}

// The command as the plainest line that says it: one space between words, numbers with
// enough digits to come back exactly.
std::string writeBack(const host::Command& command) {
    using Kind = host::Command::Kind;
    std::string line = command.word;
    switch (command.kind) {
        case Kind::Frames:
            line += ' ' + std::to_string(command.frames);
            break;
        case Kind::Wait:
            line += ' ' + plain(command.seconds, 17);
            break;
        case Kind::Touches:
        case Kind::Tap:
            for (const engine::Touch& touch : command.touches) {
                // Only Touches carries ids in the line: id 1 at 10, 20.5 adds " 1 10 20.5", while
                // a tap adds " 10 20.5". As same compares ids too, the parser must give a tap the
                // same id each time.
                if (command.kind == Kind::Touches) line += ' ' + std::to_string(touch.id);
                line +=
                    ' ' + plain(touch.locationInView.x, 9) + ' ' + plain(touch.locationInView.y, 9);
            }
            break;
        case Kind::Screenshot:
            line += ' ' + command.file;
            break;
        // These kinds are written as their word alone. A kind that gains an argument needs its own
        // case here, or the value is lost before the second parse.
        default:
            break;
    }
    return line;
}

// States what the parser promises for each kind of command, so it has to run before the command is
// written back.
void checkCommand(const host::Command& command) {
    using Kind = host::Command::Kind;
    FUZZ_CHECK(!command.word.empty());
    switch (command.kind) {
        case Kind::Frames:
            FUZZ_CHECK(command.frames >= 0);
            break;
        case Kind::Wait:
            // The finite test is needed beside the comparison, which infinity would pass.
            FUZZ_CHECK(std::isfinite(command.seconds) && command.seconds >= 0);
            break;
        case Kind::Touches:
        case Kind::Tap:
            FUZZ_CHECK(!command.touches.empty());
            // A tap is exactly one touch; the other kind may hold several.
            FUZZ_CHECK(command.kind == Kind::Touches || command.touches.size() == 1);
            for (std::size_t i = 0; i < command.touches.size(); ++i) {
                const engine::Touch& touch = command.touches[i];
                FUZZ_CHECK(touch.id >= 0);
                // A coordinate past the float range is refused, never made infinite.
                FUZZ_CHECK(std::isfinite(touch.locationInView.x) &&
                           std::isfinite(touch.locationInView.y));
                // Compares with the earlier touches only, which covers each pair once. One line
                // must not name the same id twice.
                for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(command.touches[j].id != touch.id);
            }
            break;
        case Kind::Screenshot:
            FUZZ_CHECK(!command.file.empty());
            break;
        default:
            break;
    }
}

// Numbers are compared exactly on purpose, since the written digits are meant to restore them in
// full. The phase is compared although writeBack never writes it, so it has to follow from the
// word.
bool same(const host::Command& a, const host::Command& b) {
    if (a.kind != b.kind || a.word != b.word || a.frames != b.frames || a.seconds != b.seconds ||
        a.phase != b.phase || a.file != b.file || a.touches.size() != b.touches.size()) {
        return false;
    }
    // The sizes are known to be equal by now, so the index is valid in both lists.
    for (std::size_t i = 0; i < a.touches.size(); ++i) {
        if (a.touches[i].id != b.touches[i].id ||
            a.touches[i].locationInView.x != b.touches[i].locationInView.x ||
            a.touches[i].locationInView.y != b.touches[i].locationInView.y) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input has no terminating zero, so its length travels with the view; zero bytes inside it
    // are part of the line.
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const host::ParsedLine parsed = host::parseCommandLine(line);
    switch (parsed.status) {
        case host::ParsedLine::Status::Empty:
            break;
        case host::ParsedLine::Status::Error:
            // A refused line must come with a reason.
            FUZZ_CHECK(!parsed.error.empty());
            break;
        case host::ParsedLine::Status::Command: {
            checkCommand(parsed.command);
            const host::ParsedLine again = host::parseCommandLine(writeBack(parsed.command));
            // Checked before the comparison: a written-back line that is refused or read as empty
            // is a failure in itself.
            FUZZ_CHECK(again.status == host::ParsedLine::Status::Command);
            FUZZ_CHECK(same(parsed.command, again.command));
            break;
        }
    }
    return 0;
}
