/*
 * Turns the command line into a set of options or one error message. Defaults come first, then the
 * renderer from the environment, then the arguments from left to right, so a repeated option keeps
 * its last value. Parsing stops at the first bad argument and returns the options read so far
 * beside the error, so a caller must look at the error before using them. Paths are stored without
 * checking that they exist.
 */
#include "desktop/Options.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "desktop/Command.hpp"

namespace host {

namespace {

#ifndef PM_ASSET_DIR
// Used when the build defines no directory; being relative, it depends on the directory the
// program is started from.
#define PM_ASSET_DIR "assets"
#endif

// Inclusive limit for each side of the window. Whole numbers this small convert to float exactly,
// so parseWindowSize loses nothing in its result.
constexpr int MaxSide = 16384;

// Matches whole names with case, so "OpenGL" gives no value. The callers differ on that: the
// environment variable is then ignored, while --renderer reports an error.
std::optional<RendererKind> parseRenderer(std::string_view name) {
    if (name == "software") return RendererKind::Software;
    if (name == "opengl") return RendererKind::OpenGl;
    return std::nullopt;
}

}  // namespace

std::optional<engine::Size> parseWindowSize(const std::string& text) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    int width = 0;
    int height = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto w = std::from_chars(begin, begin + x, width);
    const auto h = std::from_chars(begin + x + 1, end, height);
    // Each number must fill its side of the first "x" completely. "640x1136" passes; "x1136" has
    // no digits on the left, "640 x1136" stops at the space, and "640x1136px" or "640x480x2" stops
    // before the end. A number too big for int fails through ec.
    if (w.ec != std::errc() || w.ptr != begin + x || h.ec != std::errc() || h.ptr != end) {
        return std::nullopt;
    }
    // from_chars accepts a minus sign, so "-640x480" gets this far and is turned away here, as is
    // a zero side.
    if (width <= 0 || height <= 0 || width > MaxSide || height > MaxSide) return std::nullopt;
    return engine::Size{static_cast<float>(width), static_cast<float>(height)};
}

std::filesystem::path defaultSettingsFile() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    // A relative or empty value is passed over as if unset, so the settings do not move with the
    // working directory while HOME is available.
    if (dataHome != nullptr && std::filesystem::path(dataHome).is_absolute()) {
        base = dataHome;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::current_path();
    }
    // Only the path is put together here; no directory is created.
    return base / "picture-match" / "settings";
}

std::string usage() {
    // Adjacent literals join before any + is applied, so each + has a std::string on one side;
    // keep that when inserting another value. The settings path shown is the one for the current
    // environment, and the limits come from constants, so the text follows when they change.
    return "usage: picture-match [--window WxH] [--assets DIR] [--settings FILE]\n"
           "                     [--headless] [--demo DIR] [--script FILE]\n"
           "                     [--renderer software|opengl]\n"
           "  --window WxH     frame size in pixels (headless 640x1136; in a window, a size\n"
           "                   that fits the display)\n"
           "  --assets DIR     pictures, sounds, font and particles (default: the build's)\n"
           "  --settings FILE  the settings store (default: " +
           defaultSettingsFile().string() +
           ")\n"
           "  --headless       no window, no sound; commands on standard input, events on\n"
           "                   standard output\n"
           "  --demo DIR       headless: plays from the loading screen through a whole level into\n"
           "                   the next activity, and writes screenshots to DIR\n"
           "  --script FILE    reads the commands from FILE (in a window too)\n"
           "  --renderer NAME  window drawing: software (default) or opengl; or PM_RENDERER\n"
           "\n"
           "Protocol (--headless, and --script FILE): one command a line. Each is answered by\n"
           "a \"done\" event; a line that cannot be taken gets an \"error\" event instead and\n"
           "changes nothing.\n"
           "  frames N         run N frames, N at most " +
           std::to_string(MaxFramesPerCommand) +
           "\n"
           "  wait S           run frames for S seconds of engine time, S at most " +
           std::to_string(MaxWaitSeconds) +
           "\n"
           "  down|move|up|cancel ID X Y [ID X Y ...]\n"
           "                   one touch event of at most " +
           std::to_string(MaxTouchesPerLine) +
           " touches; X Y in view pixels, origin\n"
           "                   top left\n"
           "  tap X Y          down, then up, at one point\n"
           "  background, foreground\n"
           "                   the application's handlers; in the background no frame runs\n"
           "  tree             the running scene as a \"tree\" event\n"
           "  screenshot FILE  the frame as a PNG; FILE is the rest of the line and holds no\n"
           "                   control character (a byte below 0x20, or 0x7F)\n"
           "  quit             leave; so does the end of the input\n"
           "Numbers are decimal; nan, inf and numbers beyond the float range are errors.\n"
           "A line counts only with its newline: an incomplete last line at the end of the\n"
           "input or of the script is not run, and the input ends there with one error,\n"
           "\"incomplete last line ...\".\n";
}

ParsedOptions parseOptions(int argc, const char* const* argv) {
    ParsedOptions result;
    HostOptions& o = result.options;
    o.assets = PM_ASSET_DIR;
    o.settings = defaultSettingsFile();
    // Read before the arguments so that --renderer can override it.
    if (const char* fromEnvironment = std::getenv("PM_RENDERER")) {
        if (const auto kind = parseRenderer(fromEnvironment)) o.renderer = *kind;
    }

    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Captures i by reference and steps it past the value, so the loop does not read the value
        // as an option. The next argument is taken whatever it looks like: "--assets --headless"
        // names a directory "--headless" and does not turn headless on. On null the error is
        // already set, so callers just return.
        const auto argument = [&](std::string_view name) -> const char* {
            if (i + 1 >= argc) {
                result.error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        if (option == "--help" || option == "-h") {
            // Parsing goes on after this, so a later bad argument can still set an error beside
            // the help flag.
            o.help = true;
        } else if (option == "--headless") {
            o.headless = true;
        } else if (option == "--window") {
            const char* value = argument(option);
            if (value == nullptr) return result;
            o.window = parseWindowSize(value);
            if (!o.window) {
                result.error =
                    "--window: \"" + std::string(value) + "\" is not a size like 640x1136";
                return result;
            }
        } else if (option == "--assets") {
            const char* value = argument(option);
            if (value == nullptr) return result;
            o.assets = value;
        } else if (option == "--settings") {
            const char* value = argument(option);
            if (value == nullptr) return result;
            o.settings = value;
        } else if (option == "--demo") {
            const char* value = argument(option);
            if (value == nullptr) return result;
            o.demo = value;
            // A demo implies headless wherever it stands on the line, since no option sets the
            // flag back to false.
            o.headless = true;
        } else if (option == "--script") {
            const char* value = argument(option);
            if (value == nullptr) return result;
            o.script = value;
        } else if (option == "--renderer") {
            const char* value = argument(option);
            if (value == nullptr) return result;
            const auto kind = parseRenderer(value);
            if (!kind) {
                result.error =
                    "--renderer: \"" + std::string(value) + "\" is neither software nor opengl";
                return result;
            }
            o.renderer = *kind;
        } else {
            // Option names are compared whole, so "--window=640x1136", a bare word and an empty
            // argument all end here.
            result.error = "unknown option \"" + std::string(option) + "\"";
            return result;
        }
    }
    return result;
}

}  // namespace host
