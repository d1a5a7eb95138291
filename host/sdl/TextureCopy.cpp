/*
 * Compares, issues and bounds single texture copies; in all three functions `turned` decides
 * whether dstF or dst counts.
 */
#include "sdl/TextureCopy.hpp"

#include <cmath>

namespace host {

// Fields that issueCopy() would not use are left out of the comparison, and the texture pointer is
// not compared: identity stands for it.
bool TextureCopy::sameAs(const TextureCopy& o) const {
    const auto sameRect = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    if (identity != o.identity || whole != o.whole || turned != o.turned || blend != o.blend ||
        alpha != o.alpha) {
        return false;
    }
    if (turned) {
        return dstF.x == o.dstF.x && dstF.y == o.dstF.y && dstF.w == o.dstF.w &&
               dstF.h == o.dstF.h && angle == o.angle && flip == o.flip;
    }
    return sameRect(dst, o.dst) && (whole || sameRect(source, o.source));
}

void issueCopy(SDL_Renderer* renderer, const TextureCopy& copy) {
    // Blend mode and alpha stay set on the texture, so they are set again for each copy.
    SDL_SetTextureBlendMode(copy.texture, copy.blend);
    SDL_SetTextureAlphaMod(copy.texture, copy.alpha);
    if (copy.turned) {
        SDL_RenderCopyExF(renderer, copy.texture, nullptr, &copy.dstF, copy.angle, nullptr,
                          copy.flip);
    } else {
        SDL_RenderCopy(renderer, copy.texture, copy.whole ? nullptr : &copy.source, &copy.dst);
    }
}

SDL_Rect boxOf(const TextureCopy& copy) {
    if (!copy.turned) return copy.dst;
    // SDL turns about the centre here, so half the diagonal reaches every corner at any angle. A
    // 30 x 40 picture at 0,0 has half = 25 and centre 15,20, giving a square of side 53 at -11,-6,
    // with a margin for rounding.
    const float half = std::hypot(copy.dstF.w, copy.dstF.h) * 0.5f;
    const float cx = copy.dstF.x + copy.dstF.w * 0.5f;
    const float cy = copy.dstF.y + copy.dstF.h * 0.5f;
    const int left = static_cast<int>(std::floor(cx - half)) - 1;
    const int top = static_cast<int>(std::floor(cy - half)) - 1;
    const int side = static_cast<int>(std::ceil(2 * half)) + 3;
    return {left, top, side, side};
}

}  // namespace host
