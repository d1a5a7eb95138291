#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/Geometry.hpp"

namespace host {

enum class RendererKind { Software, OpenGl };

struct HostOptions {
    std::optional<engine::Size>
        window;  // none: 640 x 1136 headless, fitted to the display otherwise
    std::filesystem::path assets;
    std::filesystem::path settings;
    bool headless = false;
    std::optional<std::filesystem::path> demo;
    std::optional<std::filesystem::path> script;  // commands from a file instead of stdin
    RendererKind renderer = RendererKind::Software;
    bool help = false;
};

struct ParsedOptions {
    HostOptions options;
    std::string error;  // empty when the command line is good
};

// Reads the command line. Defaults: the build's generated assets, the settings file under
// the user's data directory, the renderer from PM_RENDERER when set.
[[nodiscard]] ParsedOptions parseOptions(int argc, const char* const* argv);

std::string usage();

// $XDG_DATA_HOME/picture-match/settings, or ~/.local/share/picture-match/settings.
std::filesystem::path defaultSettingsFile();

// "640x1136" to a size; none for anything else or a side of 0 or over 16384.
[[nodiscard]] std::optional<engine::Size> parseWindowSize(const std::string& text);

}  // namespace host
