/*
 * Draws engine frames into a surface in memory and hands the result out as raw words, single
 * pixels or a PNG. The constructor makes surface, renderer and drawer in that order, each resting
 * on the one before. The reading methods look straight into the surface, so they show whatever
 * draw() last left there. If set-up fails the drawer stays null and draw() does nothing.
 */
#include "sdl/OffscreenCanvas.hpp"

#include "engine/Log.hpp"

namespace host {

OffscreenCanvas::OffscreenCanvas(int width, int height, TextRenderer& text)
    : width_(width), height_(height) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (surface_) renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (!renderer_) {
        engine::logError("drawing", "cannot make a " + std::to_string(width) + " x " +
                                        std::to_string(height) +
                                        " drawing surface: " + SDL_GetError());
        return;
    }
    drawer_ = std::make_unique<SdlDrawer>(renderer_.get(), text);
}

OffscreenCanvas::~OffscreenCanvas() = default;

void OffscreenCanvas::draw(engine::Engine& engine) {
    if (!drawer_) return;
    drawer_->drawFrame(engine);
    // The software renderer queues its commands until a present.
    SDL_RenderFlush(renderer_.get());
}

const std::uint32_t* OffscreenCanvas::pixels() const {
    return surface_ ? static_cast<const std::uint32_t*>(surface_->pixels) : nullptr;
}

int OffscreenCanvas::pitch() const { return surface_ ? surface_->pitch : 0; }

std::uint32_t OffscreenCanvas::pixel(int x, int y) const {
    // Outside the surface the answer is 0, which can't be told from a transparent black pixel.
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // The pitch counts bytes and may exceed width * 4, so the row is found in bytes before x
    // indexes whole words.
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch);
    return row[x];
}

bool OffscreenCanvas::writePng(const std::filesystem::path& file, std::string& error,
                               PngEffort effort) const {
    if (!surface_) {
        error = "no drawing surface";
        return false;
    }
    return host::writePng(file, width_, height_, pixels(), pitch(), error, effort);
}

}  // namespace host
