#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/Geometry.hpp"
#include "sdl/SdlHandles.hpp"

namespace engine {
class GridNode;
}

namespace host {

class SdlTextures;

// The cells of a grid that are drawn: i0 <= i < i1, j0 <= j < j1.
struct CellSpan {
    int i0, i1, j0, j1;
};

// Pixels to warp from: straight alpha, either 0xAARRGGBB words or the engine's RGBA bytes.
struct WarpSource {
    const std::uint32_t* argb;  // or else
    const std::uint8_t* rgba;
    int width, height, stride;  // stride in pixels
};

// A grid's cells drawn on the processor, for the software renderer: SDL's software triangles
// blend pixel by pixel in a generic loop, ten times slower than its copies (the title's cells
// at 1080 x 1920 took 9 ms). Each cell is warped as the rectangle between its edges' mean
// places, by the nearest texel: exact for cells that move and scale, and within a pixel for
// the wave's slight bends.
class GridWarp {
public:
    GridWarp(SDL_Renderer* renderer, SdlTextures& textures);
    GridWarp(const GridWarp&) = delete;
    GridWarp& operator=(const GridWarp&) = delete;

    // The title's case: one picture, not turned, with nothing below it, warped from the
    // picture's own pixels with no offscreen pass. False, with nothing drawn, when the grid's
    // children are not that case; true when they were drawn (or there is nothing to draw).
    bool warpOnePicture(const engine::GridNode& grid, const engine::Affine& m, const CellSpan& span,
                        float targetWidth, float targetHeight);
    // The cells of `span`, carried onto the target by m, warped from pixels that show `area`
    // of the target at rest; what falls beyond targetWidth x targetHeight is left out.
    void warpCells(const engine::GridNode& grid, const engine::Affine& m, const CellSpan& span,
                   const WarpSource& source, SDL_FRect area, std::uint8_t opacity,
                   float targetWidth, float targetHeight);

private:
    struct WarpCell {
        float restX, restY, restW, restH;
        float x0, y0, x1, y1;
    };

    SDL_Renderer* renderer_;
    SdlTextures& textures_;
    TextureHandle output_;
    std::vector<WarpCell> cells_;
    std::vector<int> columns_;
};

}  // namespace host
