#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.hpp"
#include "engine/TextLabel.hpp"

namespace host {

// Lays out and renders label text with SDL_ttf. Fonts are files under the asset root, opened
// once per size. A font that cannot be opened is replaced by a system font (one warning);
// with none at all, measure() estimates and render() gives nothing.
class TextRenderer {
public:
    explicit TextRenderer(std::filesystem::path assetRoot);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The label's content size: its box when it has one, else the laid-out text and outline.
    engine::Size measure(const engine::TextLabel& label);

    // The label drawn into a new surface of its content size (straight alpha, ARGB8888),
    // owned by the caller; null when there is nothing to draw.
    SDL_Surface* render(const engine::TextLabel& label);

    // One line in the given font, for the statistics display; owned by the caller.
    SDL_Surface* renderLine(const std::string& text, int pixelSize, SDL_Color color);

    const std::filesystem::path& assetRoot() const { return assetRoot_; }

private:
    struct Layout {
        std::vector<std::string> lines;
        std::vector<int> widths;
        int lineSkip = 0;
        int blockWidth = 0;
        int blockHeight = 0;
        int width = 0;  // content size
        int height = 0;
    };

    TTF_Font* font(const std::string& file, int pixelSize);
    Layout layout(TTF_Font* font, const engine::TextLabel& label);

    std::filesystem::path assetRoot_;
    bool ready_ = false;
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> warned_;
};

// The font the host falls back to when a label's font is missing; empty when none is found.
std::filesystem::path fallbackFontFile();

}  // namespace host
