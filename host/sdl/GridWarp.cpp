/*
 * Warps a grid's cells on the processor into one streaming texture, then blends that onto the
 * target with a single copy. A lone upright picture goes in with its own pixels, other callers
 * hand over theirs, and both end in the same cell loop. That loop first works out each cell's
 * resting place and warped rectangle, then sizes the output to their clipped union, then fills it
 * cell by cell. The cell list, column table and texture are members reused from call to call, so
 * nothing in them outlasts the next warp.
 */
#include "sdl/GridWarp.hpp"

#include <algorithm>
#include <cmath>

#include "engine/GridNode.hpp"
#include "engine/Picture.hpp"
#include "sdl/DrawGeometry.hpp"
#include "sdl/PictureStretch.hpp"
#include "sdl/SdlTextures.hpp"

namespace host {

// Neither the renderer nor the textures are owned: both must outlive this object.
GridWarp::GridWarp(SDL_Renderer* renderer, SdlTextures& textures)
    : renderer_(renderer), textures_(textures) {}

bool GridWarp::warpOnePicture(const engine::GridNode& grid, const engine::Affine& m,
                              const CellSpan& span, float targetWidth, float targetHeight) {
    const engine::Picture* picture = nullptr;
    // Hidden children are passed over, but a second visible one refuses the grid. A picture with
    // children of its own is refused even if those are hidden.
    for (const auto& child : grid.children()) {
        if (!child->isVisible()) continue;
        if (picture != nullptr) return false;
        picture = dynamic_cast<const engine::Picture*>(child.get());
        if (picture == nullptr || !picture->children().empty()) return false;
    }
    if (picture == nullptr) return true;  // nothing to draw
    const engine::Affine pm = m * picture->nodeToParentTransform();
    // Content has y up and the target y down, so an upright, unmirrored picture has a > 0 and d <
    // 0. Only then does its bounding box match its pixels, top row first.
    if (pm.b != 0 || pm.c != 0 || pm.a <= 0 || pm.d >= 0) return false;
    const SdlTextures::Entry& entry = textures_.find(picture->texture());
    if (entry.rgba == nullptr) return true;
    const engine::Rect box = pm.apply(engine::Rect{{0, 0}, picture->contentSize()});
    warpCells(grid, m, span, {nullptr, entry.rgba, entry.width, entry.height, entry.width},
              {box.minX(), box.minY(), box.size.width, box.size.height},
              static_cast<std::uint8_t>(picture->opacity() * grid.opacity() / 255), targetWidth,
              targetHeight);
    return true;
}

void GridWarp::warpCells(const engine::GridNode& grid, const engine::Affine& m,
                         const CellSpan& span, const WarpSource& source, SDL_FRect area,
                         std::uint8_t opacity, float targetWidth, float targetHeight) {
    // The area's sides are divisors further down, so an empty one must stop here.
    if (area.w <= 0 || area.h <= 0 || opacity == 0) return;
    const engine::Size size = grid.contentSize();
    const float cellW = size.width / static_cast<float>(grid.gridCols());
    const float cellH = size.height / static_cast<float>(grid.gridRows());

    // Each cell: where it rests on the target and the rectangle between its edges' mean
    // places. Neighbours share edges, so the rectangles meet; one pixel more to the right
    // and below covers what rounding might leave at their corners.
    cells_.clear();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = span.i0; i < span.i1; ++i) {
        for (int j = span.j0; j < span.j1; ++j) {
            // With y up, row j + 1 is the cell's upper edge: a is the top left corner at rest, b
            // the bottom right.
            const engine::Vec2 a = m.apply(
                engine::Vec2{static_cast<float>(i) * cellW, static_cast<float>(j + 1) * cellH});
            const engine::Vec2 b = m.apply(
                engine::Vec2{static_cast<float>(i + 1) * cellW, static_cast<float>(j) * cellH});
            const engine::Vec2 topLeft = projectedVertex(grid, m, i, j + 1);
            const engine::Vec2 topRight = projectedVertex(grid, m, i + 1, j + 1);
            const engine::Vec2 bottomLeft = projectedVertex(grid, m, i, j);
            const engine::Vec2 bottomRight = projectedVertex(grid, m, i + 1, j);
            const float x0 = std::round((topLeft.x + bottomLeft.x) * 0.5f);
            const float x1 = std::round((topRight.x + bottomRight.x) * 0.5f) + 1;
            const float y0 = std::round((topLeft.y + topRight.y) * 0.5f);
            const float y1 = std::round((bottomLeft.y + bottomRight.y) * 0.5f) + 1;
            // Drops cells folded flat or turned over; the rest are at least one pixel wide and
            // high, which keeps the later divisions by their spans sound.
            if (x1 - 1 <= x0 || y1 - 1 <= y0) continue;
            cells_.push_back({a.x, a.y, b.x - a.x, b.y - a.y, x0, y0, x1, y1});
            // The first cell sets the bounds, since starting from zero would stretch them to the
            // target's corner.
            if (cells_.size() == 1) {
                minX = x0, minY = y0, maxX = x1, maxY = y1;
            } else {
                minX = std::min(minX, x0), minY = std::min(minY, y0);
                maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
            }
        }
    }
    const int left = std::max(0, static_cast<int>(minX));
    const int top = std::max(0, static_cast<int>(minY));
    const int right = std::min(static_cast<int>(targetWidth), static_cast<int>(maxX));
    const int bottom = std::min(static_cast<int>(targetHeight), static_cast<int>(maxY));
    if (cells_.empty() || left >= right || top >= bottom) return;
    const int width = right - left;
    const int height = bottom - top;
    SDL_Texture* out =
        textureOfAtLeast(renderer_, output_, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (out == nullptr) return;
    void* locked = nullptr;
    int pitch = 0;
    const SDL_Rect whole{0, 0, width, height};
    if (SDL_LockTexture(out, &whole, &locked, &pitch) != 0) return;
    auto* pixels = static_cast<std::uint32_t*>(locked);
    const int stride = pitch / 4;
    // A locked streaming texture need not hold its former pixels, so gaps between cells must be
    // made transparent here.
    for (int y = 0; y < height; ++y) std::fill_n(pixels + y * stride, width, 0u);

    // Nearest texel of the source for each pixel: a column table and a row table per cell.
    const float texelsX = static_cast<float>(source.width) / area.w;
    const float texelsY = static_cast<float>(source.height) / area.h;
    // Where cells overlap the later one wins, so a cell's extra right column gives way to the next
    // column of cells.
    for (const WarpCell& c : cells_) {
        const int cx0 = std::max(left, static_cast<int>(c.x0));
        const int cx1 = std::min(right, static_cast<int>(c.x1));
        const int cy0 = std::max(top, static_cast<int>(c.y0));
        const int cy1 = std::min(bottom, static_cast<int>(c.y1));
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        // The extra pixel is taken off again, or the picture would be stretched over it.
        const float spanX = c.x1 - 1 - c.x0;
        const float spanY = c.y1 - 1 - c.y0;
        columns_.resize(static_cast<std::size_t>(cx1 - cx0));
        for (int x = cx0; x < cx1; ++x) {
            // Samples at the pixel's centre. With x0 = 10, a span of 20 and a rest of 40 from 100,
            // pixel 10 reads from 101.
            const float rest = c.restX + (static_cast<float>(x) + 0.5f - c.x0) * c.restW / spanX;
            const float texel = (rest - area.x) * texelsX;
            // Tested before the cast, which would turn -0.5 into column 0; -1 marks a transparent
            // pixel.
            columns_[static_cast<std::size_t>(x - cx0)] =
                texel >= 0 && texel < static_cast<float>(source.width) ? static_cast<int>(texel)
                                                                       : -1;
        }
        for (int y = cy0; y < cy1; ++y) {
            const float rest = c.restY + (static_cast<float>(y) + 0.5f - c.y0) * c.restH / spanY;
            const float texel = (rest - area.y) * texelsY;
            std::uint32_t* row = pixels + (y - top) * stride + (cx0 - left);
            if (texel < 0 || texel >= static_cast<float>(source.height)) {
                // Written, not skipped, so that an earlier cell's pixels do not show through.
                std::fill_n(row, cx1 - cx0, 0u);
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(texel) * source.stride;
            if (source.argb != nullptr) {
                const std::uint32_t* from = source.argb + at;
                for (int x = 0; x < cx1 - cx0; ++x) {
                    const int column = columns_[static_cast<std::size_t>(x)];
                    row[x] = column >= 0 ? from[column] : 0u;
                }
            } else {
                const std::uint8_t* from = source.rgba + at * 4;
                for (int x = 0; x < cx1 - cx0; ++x) {
                    const int column = columns_[static_cast<std::size_t>(x)];
                    row[x] = column >= 0 ? toArgb(from + column * 4) : 0u;
                }
            }
        }
    }
    SDL_UnlockTexture(out);
    // The pixels have straight alpha, so opacity goes in as the alpha modulation alone.
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(out, opacity);
    SDL_SetTextureColorMod(out, 255, 255, 255);
    const SDL_Rect to{left, top, width, height};
    SDL_RenderCopy(renderer_, out, &whole, &to);
}

}  // namespace host
