#pragma once

#include <SDL.h>

#include <memory>

namespace host {

// Frees each SDL object with the SDL call for its kind.
struct SdlDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// Owning handles of SDL objects; null when SDL could not make one.
using WindowHandle = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlDeleter>;

// The texture of `texture`, made anew (ARGB8888, `access`) when it is missing or smaller than
// width x height; a new one is never smaller than the old. Null when SDL cannot make it.
SDL_Texture* textureOfAtLeast(SDL_Renderer* renderer, TextureHandle& texture, int access, int width,
                              int height);

}  // namespace host
