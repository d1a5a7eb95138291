#pragma once

#include <algorithm>
#include <cmath>

#include "engine/Geometry.hpp"
#include "engine/GridNode.hpp"

namespace host {

// How much m enlarges lengths on average: the square root of its area factor.
inline float scaleOf(const engine::Affine& m) {
    return std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

// Camera distance of the grid's perspective, in units of the grid's height: a 60 degree
// field of view, so a vertex raised by z grows by D / (D - z) around the grid's centre.
inline constexpr float GridEyeDistance = 0.8660254f;

// Vertex (i, j) of the grid as the eye sees it, carried onto the target by m.
inline engine::Vec2 projectedVertex(const engine::GridNode& grid, const engine::Affine& m, int i,
                                    int j) {
    const engine::Size size = grid.contentSize();
    const float eye = GridEyeDistance * size.height;
    const engine::Vec2 centre{size.width * 0.5f, size.height * 0.5f};
    const engine::Vec3 v = grid.vertex(i, j);
    const float f = eye / std::max(eye - v.z, eye * 0.1f);
    return m.apply(engine::Vec2{centre.x + (v.x - centre.x) * f, centre.y + (v.y - centre.y) * f});
}

}  // namespace host
