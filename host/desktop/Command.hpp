#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Touch.hpp"

namespace host {

// Limits of one line; beyond them a line is an error. A test script needs far less, and a
// slip of the keyboard would otherwise run frames for hours without reading input:
// 100000 frames are 28 minutes at 60 frames a second, of the order of the longest wait.
constexpr std::int64_t MaxFramesPerCommand = 100'000;
constexpr int MaxWaitSeconds = 3600;  // engine seconds
// Touches in one touch event: more fingers than two hands have.
constexpr std::size_t MaxTouchesPerLine = 20;
// An error quotes at most this many bytes of a bad word, cut on a character's boundary.
constexpr std::size_t MaxQuotedBytes = 80;

// One line of the host's protocol, checked and read.
struct Command {
    enum class Kind {
        Frames,
        Wait,
        Touches,  // down, move, up, cancel
        Tap,
        Background,
        Foreground,
        Tree,
        Screenshot,
        Quit,
    };

    Kind kind = Kind::Quit;
    std::string word;         // the command as typed: "frames", "down", ...
    std::int64_t frames = 0;  // Frames
    double seconds = 0;       // Wait: engine seconds
    engine::TouchPhase phase = engine::TouchPhase::Began;  // Touches
    std::vector<engine::Touch> touches;                    // Touches; Tap: one, id 0
    std::string file;                                      // Screenshot
};

// A command, nothing (a blank line or a # comment), or why the line is not one.
struct ParsedLine {
    enum class Status { Command, Empty, Error };
    Status status = Status::Empty;
    Command command;
    std::string error;
};

[[nodiscard]] ParsedLine parseCommandLine(std::string_view line);

// Reads the next line of protocol input into `line`, without its newline. A line counts only
// with its newline: input that ends inside a line (a writer cut off, a file whose last line
// lacks one) gives Incomplete with what there was, and that must not run.
enum class LineRead { Line, Incomplete, End };
LineRead readProtocolLine(std::istream& in, std::string& line);

// The error event's message for an incomplete last line.
std::string incompleteLineError(std::string_view line);

}  // namespace host
