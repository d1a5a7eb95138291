#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "sdl/PngWriter.hpp"
#include "sdl/SdlDrawer.hpp"
#include "sdl/SdlHandles.hpp"

namespace engine {
class Engine;
}

namespace host {

class TextRenderer;

// A software surface of a fixed size with its own renderer and drawer: draws frames with
// no window and no display, and writes them as screenshots.
class OffscreenCanvas {
public:
    OffscreenCanvas(int width, int height, TextRenderer& text);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // False when the surface or its renderer could not be made (SDL_GetError says why).
    bool isValid() const { return drawer_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Draws the engine's running scene as it stands now.
    void draw(engine::Engine& engine);
    // 0xAARRGGBB of the last drawn frame; (x, y) from the top left.
    std::uint32_t pixel(int x, int y) const;
    const std::uint32_t* pixels() const;
    int pitch() const;
    [[nodiscard]] bool writePng(const std::filesystem::path& file, std::string& error,
                                PngEffort effort = PngEffort::Fast) const;

    SdlDrawer& drawer() { return *drawer_; }
    SDL_Renderer* renderer() const { return renderer_.get(); }

private:
    int width_;
    int height_;
    SurfaceHandle surface_;
    RendererHandle renderer_;
    std::unique_ptr<SdlDrawer> drawer_;  // goes before the renderer it draws with
};

}  // namespace host
