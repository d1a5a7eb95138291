/*
 * Runs a wave effect on a grid node and compares its moved vertices with the original ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EngineFixture.hpp"
#include "engine/GridNode.hpp"

using namespace engine;
using enginetest::EngineTest;

namespace {

class GridNodeTest : public EngineTest {
protected:
    void SetUp() override { scene = stage(); }
    Scene* scene = nullptr;
};

}  // namespace

TEST_F(GridNodeTest, WaveEffectMovesTheVerticesInDepthOnly) {
    GridNode* grid = scene->addChild(GridNode::create(), 2);
    // The 15 and 10 come back below as columns and rows, and 7 as the bound on depth.
    grid->runAction(repeatForever(sequence(std::make_unique<WaveEffect>(20.0f, 15, 10, 8, 7.0f))));
    clock.step();
    ASSERT_TRUE(grid->hasGrid());
    EXPECT_EQ(grid->gridCols(), 15);
    EXPECT_EQ(grid->gridRows(), 10);
    clock.runFor(1.0);
    float most = 0;
    // Both loops include their upper bound, because 15 cells in a row have 16 vertices.
    for (int i = 0; i <= 15; ++i) {
        for (int j = 0; j <= 10; ++j) {
            const Vec3 v = grid->vertex(i, j);
            const Vec3 o = grid->originalVertex(i, j);
            EXPECT_EQ(v.x, o.x);
            EXPECT_EQ(v.y, o.y);
            EXPECT_LE(std::abs(v.z), 7.0f);
            most = std::max(most, std::abs(v.z));
        }
    }
    // A grid that never moved would pass the bound above, so some vertex must have left the plane
    // clearly.
    EXPECT_GT(most, 1.0f);
    EXPECT_EQ(grid->originalVertex(15, 10).x, 640.0f);
    EXPECT_EQ(grid->originalVertex(15, 10).y, 1136.0f);
}
