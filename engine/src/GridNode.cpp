/*
 * Keeps a net of vertices over a node's area and an action that moves them in depth as a
 * travelling wave. The action sizes the net when it starts, then computes each vertex afresh from
 * its flat place, so offsets do not add up from frame to frame. On a target that is not a GridNode
 * it does nothing.
 */
#include "engine/GridNode.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/Engine.hpp"

namespace engine {

GridNode::GridNode() {
    setAnchorPoint({0, 0});
    setContentSize(Engine::current().windowSize());
}

void GridNode::setGrid(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    // Cells need one more line than their count: 4 by 3 cells have 5 * 4 = 20 vertices.
    vertices_.assign(static_cast<std::size_t>((cols + 1) * (rows + 1)), {});
    for (int i = 0; i <= cols; ++i) {
        for (int j = 0; j <= rows; ++j) vertices_[index(i, j)] = originalVertex(i, j);
    }
}

Vec3 GridNode::originalVertex(int i, int j) const {
    const Size size = contentSize();
    return {size.width * static_cast<float>(i) / static_cast<float>(cols_),
            size.height * static_cast<float>(j) / static_cast<float>(rows_), 0.0f};
}

WaveEffect::WaveEffect(float duration, int cols, int rows, int waves, float amplitude)
    : Action(duration), cols_(cols), rows_(rows), waves_(waves), amplitude_(amplitude) {}

void WaveEffect::onStart() {
    if (auto* grid = dynamic_cast<GridNode*>(&target())) {
        if (grid->gridCols() != cols_ || grid->gridRows() != rows_) grid->setGrid(cols_, rows_);
    }
}

void WaveEffect::update(float t) {
    auto* grid = dynamic_cast<GridNode*>(&target());
    if (grid == nullptr) return;
    // The phase makes waves_ full turns as t goes from 0 to 1. With one wave, t = 0.25 gives a
    // quarter turn, so the vertex at (0, 0) stands at the full amplitude.
    const double phase = 2.0 * std::numbers::pi * waves_ * std::min(t, 1.0f);
    for (int i = 0; i <= cols_; ++i) {
        for (int j = 0; j <= rows_; ++j) {
            Vec3 v = grid->originalVertex(i, j);
            v.z = static_cast<float>(std::sin(phase + (v.x + v.y) * 0.01) * amplitude_);
            grid->setVertex(i, j, v);
        }
    }
}

}  // namespace engine
