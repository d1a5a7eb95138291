#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

// One copy of a texture onto the output, as SDL is asked for it; `identity` names what is
// copied (an engine texture's id, or a label texture's number) for the backdrop.
struct TextureCopy {
    std::uint64_t identity = 0;
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    bool whole = true;    // the whole texture, not `source`
    bool turned = false;  // dstF, angle and flip apply; else dst
    SDL_Rect dst{};
    SDL_FRect dstF{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 alpha = 255;

    bool sameAs(const TextureCopy& o) const;
};

// Asks SDL for the copy.
void issueCopy(SDL_Renderer* renderer, const TextureCopy& copy);

// What a copy covers on the output, in whole pixels (a turned one: a square around it).
SDL_Rect boxOf(const TextureCopy& copy);

}  // namespace host
