#pragma once

#include <memory>
#include <vector>

#include "engine/Action.hpp"
#include "engine/Node.hpp"

namespace engine {

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

// Draws its children through a grid of vertices over its content (lower-left anchored,
// window-sized); effects move the vertices and the drawer reads them.
class GridNode : public Node {
public:
    GridNode();
    [[nodiscard]] static std::unique_ptr<GridNode> create() { return std::make_unique<GridNode>(); }

    // cols x rows cells: (cols + 1) x (rows + 1) vertices, at rest on a flat grid.
    void setGrid(int cols, int rows);
    bool hasGrid() const { return cols_ > 0 && rows_ > 0; }
    int gridCols() const { return cols_; }
    int gridRows() const { return rows_; }
    Vec3 originalVertex(int i, int j) const;
    Vec3 vertex(int i, int j) const { return vertices_[index(i, j)]; }
    void setVertex(int i, int j, Vec3 v) { vertices_[index(i, j)] = v; }

private:
    int index(int i, int j) const { return i * (rows_ + 1) + j; }
    int cols_ = 0, rows_ = 0;
    std::vector<Vec3> vertices_;
};

// A 3D wave over a grid node: every vertex rises and falls in depth.
class WaveEffect : public Action {
public:
    WaveEffect(float duration, int cols, int rows, int waves, float amplitude);
    std::string_view name() const override { return "WaveEffect"; }
    void update(float t) override;

private:
    void onStart() override;
    int cols_, rows_, waves_;
    float amplitude_;
};

}  // namespace engine
