#include "sdl/TurnedCopies.hpp"

#include <algorithm>

#include "sdl/PictureStretch.hpp"

namespace host {

namespace {

// A copy not drawn for this many frames goes; a turning picture's size wavers by a pixel
// with the rounding of its turn, so it keeps a few.
constexpr std::uint64_t TurnedKeepFrames = 90;

}  // namespace

TurnedCopies::TurnedCopies(SDL_Renderer* renderer) : renderer_(renderer) {}

SDL_Texture* TurnedCopies::find(std::uint64_t id, const SdlTextures::Entry& entry, int width,
                                int height) {
    if (entry.rgba == nullptr || width <= 0 || height <= 0) return nullptr;
    for (Copy& copy : copies_) {
        if (copy.id == id && copy.width == width && copy.height == height) {
            copy.lastUsed = frame_;
            return copy.texture.get();
        }
    }
    TextureHandle texture{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, width, height)};
    // SDL scales by nearest pixels only for textures that it turns without smoothing.
    SDL_ScaleMode mode = SDL_ScaleModeLinear;
    if (!texture || SDL_GetTextureScaleMode(texture.get(), &mode) != 0 ||
        mode != SDL_ScaleModeNearest) {
        return nullptr;
    }
    // The picture as its texture at its own size holds it, scaled as SDL scales that.
    pixels_.resize(static_cast<std::size_t>(entry.width) * entry.height);
    StretchScratch scratch;  // untouched at the picture's own size
    stretchPicture(entry.rgba, entry.width, entry.height, entry.width, entry.height, 0,
                   entry.height, pixels_.data(), entry.width * 4, scratch);
    const SurfaceHandle from{SDL_CreateRGBSurfaceWithFormatFrom(
        pixels_.data(), entry.width, entry.height, 32, entry.width * 4, SDL_PIXELFORMAT_ARGB8888)};
    const SurfaceHandle to{
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)};
    if (!from || !to || SDL_SetSurfaceBlendMode(from.get(), SDL_BLENDMODE_NONE) != 0 ||
        SDL_BlitScaled(from.get(), nullptr, to.get(), nullptr) != 0 ||
        SDL_UpdateTexture(texture.get(), nullptr, to->pixels, to->pitch) != 0) {
        return nullptr;
    }
    copies_.push_back({id, width, height, std::move(texture), frame_});
    return copies_.back().texture.get();
}

void TurnedCopies::nextFrame() {
    ++frame_;
    std::erase_if(copies_,
                  [this](const Copy& copy) { return frame_ - copy.lastUsed > TurnedKeepFrames; });
}

}  // namespace host
