#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "sdl/SdlHandles.hpp"
#include "sdl/SdlTextures.hpp"

namespace host {

// Pictures that a software renderer draws turned and scaled, kept at the sizes they are drawn
// at. SDL_RenderCopyEx on that renderer scales the picture into a new surface by
// SDL_BlitScaled (nearest pixels, no blending) at every call and then turns that; a copy made
// here the same way once is turned as it stands, to the same pixels, without the scaling.
class TurnedCopies {
public:
    explicit TurnedCopies(SDL_Renderer* renderer);
    TurnedCopies(const TurnedCopies&) = delete;
    TurnedCopies& operator=(const TurnedCopies&) = delete;

    // The picture `id` (its entry's pixels) at exactly width x height: the whole texture is
    // the source of a turned copy whose destination SDL takes as width x height pixels. Null
    // when it cannot be made so (then the picture is drawn from its own size).
    SDL_Texture* find(std::uint64_t id, const SdlTextures::Entry& entry, int width, int height);
    // Starts a frame: copies not drawn for a while go.
    void nextFrame();
    std::size_t size() const { return copies_.size(); }

private:
    struct Copy {
        std::uint64_t id = 0;
        int width = 0;
        int height = 0;
        TextureHandle texture;
        std::uint64_t lastUsed = 0;
    };

    SDL_Renderer* renderer_;
    std::uint64_t frame_ = 0;
    std::vector<Copy> copies_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace host
