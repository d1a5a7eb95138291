#pragma once

#include <functional>
#include <vector>

namespace assets {

// A point in picture pixels: origin top left, y downwards.
struct Vec {
    float x = 0;
    float y = 0;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
float length(Vec v);
float dot(Vec a, Vec b);
Vec rotate(Vec v, float radians);

// Signed distance in pixels from a point to a shape's edge, negative inside. Edges are
// smoothed from it near the edge; far off it may fall short of the true distance but must
// never change by more than one per pixel, as drawing skips whole tiles by it.
using Sdf = std::function<float(Vec)>;

Sdf circle(Vec centre, float radius);
Sdf ellipse(Vec centre, float rx, float ry);
// A rectangle with rounded corners, turned about its centre by angle (radians).
Sdf box(Vec centre, Vec halfSize, float cornerRadius = 0, float angle = 0);
Sdf polygon(std::vector<Vec> points);
Sdf regularPolygon(Vec centre, float radius, int sides, float angle);
Sdf star(Vec centre, float outer, float inner, int points);
Sdf heart(Vec centre, float radius);
Sdf crescent(Vec centre, float radius);
// A line from a to b with round ends.
Sdf segment(Vec a, Vec b, float thickness);
// Part of a ring from angle `from` clockwise over `span` (radians, 0 = right), round ends.
Sdf arc(Vec centre, float radius, float thickness, float from, float span);
// `count` rays out of centre, each `width` radians wide.
Sdf rays(Vec centre, int count, float width, float angle);

Sdf unite(Sdf a, Sdf b);
Sdf subtract(Sdf a, Sdf b);
Sdf intersect(Sdf a, Sdf b);
// The band of the given width along a shape's edge.
Sdf outline(Sdf shape, float width);
Sdf grow(Sdf shape, float by);

// The shape of picture n of every activity (index n - 1, 0..7).
inline constexpr int PictureShapeCount = 8;
Sdf pictureShape(int index, Vec centre, float radius);

}  // namespace assets
