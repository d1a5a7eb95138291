#include "sdl/CopyPlacement.hpp"

#include <cmath>
#include <numbers>

namespace host {

bool placeCopy(const engine::Affine& m, float w, float h, float targetWidth, float targetHeight,
               TextureCopy& copy) {
    if (w <= 0 || h <= 0) return false;
    const engine::Rect box = m.apply(engine::Rect{{0, 0}, {w, h}});
    if (box.maxX() < 0 || box.maxY() < 0 || box.minX() > targetWidth || box.minY() > targetHeight) {
        return false;
    }
    // m carries content space (y up, the picture's top row at y = h) into target pixels
    // (y down). Its columns, with y turned down, are the picture's axes on the target:
    // a turn by phi (clockwise on screen) of a scale (sx, sy), mirrored when sx < 0.
    const float eyX = -m.c;
    const float eyY = -m.d;
    const float scaleY = std::hypot(eyX, eyY);
    if (scaleY <= 0) return false;
    const double phi = std::atan2(-eyX, eyY);
    const auto cosPhi = static_cast<float>(std::cos(phi));
    const auto sinPhi = static_cast<float>(std::sin(phi));
    const float scaleX = m.a * cosPhi + m.b * sinPhi;
    const engine::Vec2 centre = m.apply(engine::Vec2{w * 0.5f, h * 0.5f});
    const float halfW = std::fabs(scaleX) * w * 0.5f;
    const float halfH = scaleY * h * 0.5f;
    double degrees = phi * 180.0 / std::numbers::pi;
    const bool mirrored = scaleX < 0;
    if (!mirrored && std::fabs(degrees) < 0.01) {
        // Whole pixels, rounded the same way on both edges, so that neighbours meet.
        const int left = static_cast<int>(std::lround(centre.x - halfW));
        const int top = static_cast<int>(std::lround(centre.y - halfH));
        copy.dst = {left, top, static_cast<int>(std::lround(centre.x + halfW)) - left,
                    static_cast<int>(std::lround(centre.y + halfH)) - top};
        return copy.dst.w > 0 && copy.dst.h > 0;
    }
    copy.turned = true;
    copy.dstF = {centre.x - halfW, centre.y - halfH, halfW * 2, halfH * 2};
    copy.angle = degrees < 0 ? degrees + 360.0 : degrees;
    copy.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    return true;
}

}  // namespace host
