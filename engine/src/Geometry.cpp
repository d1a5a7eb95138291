/*
 * Inverts 2D affine transforms and maps rectangles through them.
 */
#include "engine/Geometry.hpp"

#include <algorithm>

namespace engine {

Affine Affine::inverse() const {
    const float det = a * d - b * c;
    // A scale of 0, for one, cannot be undone; a default Affine is returned instead of dividing by
    // zero.
    if (det == 0.0f) return {};
    const float id = 1.0f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

Rect Affine::apply(const Rect& r) const {
    // Turning can make any corner the outermost: a 2 by 1 rectangle at the origin, turned 90
    // degrees counterclockwise, gives origin (-1, 0) and size 1 by 2.
    const Vec2 p[4] = {apply(Vec2{r.minX(), r.minY()}), apply(Vec2{r.maxX(), r.minY()}),
                       apply(Vec2{r.minX(), r.maxY()}), apply(Vec2{r.maxX(), r.maxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

}  // namespace engine
