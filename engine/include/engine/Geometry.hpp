/*
 * Plain value types for 2D points, sizes, rectangles, colours and transforms, passed by copy and
 * compared member by member. A Rect derives its far edges from origin and size, and an Affine
 * carries points or whole rectangles from one space to another. Float members compare exactly,
 * without tolerance.
 */
#pragma once

#include <cstdint>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    friend bool operator==(Size a, Size b) = default;
};

// Axis-aligned rectangle; containment includes the edges.
struct Rect {
    Vec2 origin;
    Size size;

    float minX() const { return origin.x; }
    float minY() const { return origin.y; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    // With a negative width or height the minimum exceeds the maximum, so no point is inside.
    bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }
    friend bool operator==(const Rect& a, const Rect& b) = default;
};

struct Color3B {
    std::uint8_t r = 255, g = 255, b = 255;
    friend bool operator==(Color3B a, Color3B b) = default;
};

struct Color4B {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Color4B a, Color4B b) = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    // The defaults are the identity.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this after other: (this * other)(p) = this(other(p)).
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // Exists mathematically only while a*d - b*c is nonzero; a zero scale has none.
    Affine inverse() const;
    Rect apply(const Rect& r) const;  // axis-aligned bounds of the transformed rectangle
};

}  // namespace engine
