/*
 * Keeps one texture across requests of varying size, reusing it until either side falls short.
 */
#include "sdl/SdlHandles.hpp"

#include <algorithm>

namespace host {

SDL_Texture* textureOfAtLeast(SDL_Renderer* renderer, TextureHandle& texture, int access, int width,
                              int height) {
    int w = 0, h = 0;
    if (texture) SDL_QueryTexture(texture.get(), nullptr, nullptr, &w, &h);
    if (!texture || w < width || h < height) {
        texture.reset();
        // Asking a 100 x 50 texture for 60 x 80 gives 100 x 80; old pixels and raw pointers are
        // gone.
        texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access,
                                        std::max(w, width), std::max(h, height)));
    }
    return texture.get();
}

}  // namespace host
