// monkey: plays picture-match --headless with random input from a seed and checks that it
// holds up (see usage()).
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "Monkey.hpp"

#ifndef PM_PICTURE_MATCH
// Used when the build defines no path; it is the default of --program and is shown in the help.
#define PM_PICTURE_MATCH "picture-match"
#endif

namespace {

// Indexed by the seed modulo the count, so reordering or adding sizes changes the window that a
// given seed plays in.
constexpr struct {
    int width, height;
} WindowSizes[] = {{640, 1136}, {640, 960}, {1536, 2048}, {1080, 1920}};

// Goes to standard output when asked for and to standard error after a bad option. The text is a
// printf format whose %s takes the default program, so a literal percent sign in it must be
// doubled.
void printUsage(std::FILE* to) {
    std::fprintf(
        to,
        "usage: monkey [--frames N] [--seed S] [--window WxH] [--program FILE]\n"
        "              [--scratch DIR] [--rss-limit MB] [--reply-timeout S] [--history N]\n"
        "              [-- PICTURE-MATCH-OPTIONS...]\n"
        "Plays picture-match --headless with random input drawn from the seed: touches of up\n"
        "to five fingers (down, move, up, cancel; ids held or not), taps, presses and drags\n"
        "on the boxes of the nodes of the last tree, taps anywhere else, in the window and\n"
        "out of it, frames and waits, background and foreground, trees, screenshots, and\n"
        "lines that are no command.\n"
        "It fails when a command misses its done or gets it out of order, an unexpected error\n"
        "comes, t or frame go back, a sanitizer reports on standard error, the program does not\n"
        "exit 0 after quit, or its resident set passes the ceiling or grows all through the\n"
        "run. It prints the seed, the frames run and the screens seen; on failure the last\n"
        "lines sent, and it keeps every line sent in the scratch folder.\n"
        "  --frames N         run until the game has run N frames (default 10000)\n"
        "  --seed S           the seed (default: a new one, printed)\n"
        "  --window WxH       the window (default: one of 640x1136, 640x960, 1536x2048,\n"
        "                     1080x1920, chosen by the seed)\n"
        "  --program FILE     the picture-match to play (default: %s)\n"
        "  --scratch DIR      settings file, screenshots and the lines sent (default: a new\n"
        "                     folder under the temporary directory, removed after a pass)\n"
        "  --rss-limit MB     the ceiling of the resident set (default 1024)\n"
        "  --reply-timeout S  the longest wait for a reply (default 60)\n"
        "  --history N        lines sent shown on failure (default 40)\n"
        "Exit status: 0 passed, 1 a check failed, 2 bad usage.\n"
        "tools/monkey builds and plays the release build (build/release); tools/monkey\n"
        "--sanitize the sanitizer build (build/sanitize) under the sanitize test preset's\n"
        "options. Either way this program's default is the picture-match of its own build.\n",
        PM_PICTURE_MATCH);
}

// Accepts only text that is a number from end to end: "12x", an empty string, a leading plus and a
// value too large for the type are refused, and so is a minus sign for the unsigned seed. The
// output may already be written when it returns false, as with "12x", so callers must not use it
// then.
template <typename Number>
bool readNumber(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first x, so "640x960x2" fails on its second half, "960x2". Both sides must lie in
// 1 to 16384.
bool readWindow(std::string_view text, int& width, int& height) {
    const std::size_t x = text.find('x');
    return x != std::string_view::npos && readNumber(text.substr(0, x), width) &&
           readNumber(text.substr(x + 1), height) && width > 0 && height > 0 && width <= 16384 &&
           height <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
    // A write to a program that has ended must be an error to handle, not the end of the monkey.
    ::signal(SIGPIPE, SIG_IGN);
    monkey::MonkeyOptions options;
    // Set before the options are read, so that --program can replace it.
    options.program = PM_PICTURE_MATCH;
    bool seedGiven = false;
    bool windowGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--help" || option == "-h") {
            printUsage(stdout);
            return 0;
        }
        // Everything after this goes to the game untouched, even words that look like the monkey's
        // own options.
        if (option == "--") {
            options.extra.assign(argv + i + 1, argv + argc);
            break;
        }
        // From here on an option needs a value, so the last argument standing alone is refused
        // whether or not its name is known.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "monkey: unknown option or missing value: %s\n", argv[i]);
            printUsage(stderr);
            return 2;
        }
        // Takes the next argument whatever it looks like, and moves i on to it; the error message
        // below therefore finds the option at i - 1.
        const std::string_view value = argv[++i];
        bool ok = true;
        if (option == "--frames") {
            ok = readNumber(value, options.frames) && options.frames >= 0;
        } else if (option == "--seed") {
            ok = readNumber(value, options.seed);
            // A flag rather than a test for 0, because 0 is a seed one may ask for.
            seedGiven = true;
        } else if (option == "--window") {
            ok = readWindow(value, options.windowWidth, options.windowHeight);
            windowGiven = true;
        } else if (option == "--program") {
            options.program = std::string(value);
        } else if (option == "--scratch") {
            options.scratch = std::string(value);
        } else if (option == "--rss-limit") {
            ok = readNumber(value, options.rssLimitMegabytes) && options.rssLimitMegabytes > 0;
        } else if (option == "--reply-timeout") {
            ok = readNumber(value, options.replySeconds) && options.replySeconds > 0;
        } else if (option == "--history") {
            ok = readNumber(value, options.history) && options.history >= 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "monkey: bad option %s %s\n", argv[i - 1], argv[i]);
            printUsage(stderr);
            return 2;
        }
    }
    if (!seedGiven) {
        std::random_device device;
        // Two draws fill 64 bits, then the remainder keeps the seed to nine digits at most, short
        // enough to type again.
        options.seed = (static_cast<std::uint64_t>(device()) << 32 | device()) % 1000000000;
    }
    // Must follow the choice of the seed: seed 6 gives index 2, which is 1536x2048. Repeating a
    // run by its seed thus brings back its window, unless --window was given, which must then be
    // repeated too.
    if (!windowGiven) {
        const auto& size = WindowSizes[options.seed % std::size(WindowSizes)];
        options.windowWidth = size.width;
        options.windowHeight = size.height;
    }
    // Its 0 or 1 becomes the exit status, leaving 2 for bad usage.
    return monkey::runMonkey(options);
}
