/*
 * Checks that a rectangle contains its border points and none lying 0.01 outside.
 */
#include <gtest/gtest.h>

#include "engine/Geometry.hpp"

using namespace engine;

TEST(RectTest, ContainmentIncludesTheEdges) {
    const Rect r{{10, 20}, {30, 40}};
    // The rectangle spans x 10 to 40 and y 20 to 60: three corners, then the middle.
    for (Vec2 p : {Vec2{10, 20}, Vec2{40, 60}, Vec2{10, 60}, Vec2{25, 40}}) {
        EXPECT_TRUE(r.containsPoint(p)) << p.x << "," << p.y;
    }
    for (Vec2 p : {Vec2{9.99f, 30}, Vec2{40.01f, 30}, Vec2{20, 19.99f}, Vec2{20, 60.01f}}) {
        EXPECT_FALSE(r.containsPoint(p)) << p.x << "," << p.y;
    }
}
