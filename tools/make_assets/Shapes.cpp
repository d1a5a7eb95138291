/*
 * Builds shapes as closures that give the signed distance from a point to an edge. Basic shapes
 * capture their geometry by value, so a returned Sdf stands on its own; the combining functions
 * take such closures over and wrap them in a new one. Corner-based shapes all end in polygon, and
 * pictureShape picks one ready-made shape for an index. Nothing is drawn here: the work happens
 * when a caller evaluates the closure at a point.
 */
#include "Shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace assets {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Projects p onto the line and clamps to the segment, so points beyond an end measure to that end.
// When a equals b the length is zero and t stays 0, which avoids dividing by zero and gives the
// distance to a.
float segmentDistance(Vec p, Vec a, Vec b) {
    const Vec ab = b - a;
    const Vec ap = p - a;
    const float lengthSquared = dot(ab, ab);
    const float t = lengthSquared > 0 ? std::clamp(dot(ap, ab) / lengthSquared, 0.0f, 1.0f) : 0;
    return length(ap - ab * t);
}

// Outer tangent point on a circle seen from `from`, on the side given by sign.
Vec tangentPoint(Vec from, Vec centre, float radius, float sign) {
    const Vec toCentre = centre - from;
    const float distance = length(toCentre);
    // The tangent leaves the line to the centre by asin(radius / distance), so `from` must lie
    // outside the circle or the result is not a number.
    const float turn = std::asin(radius / distance) * sign;
    const Vec direction = rotate(toCentre * (1.0f / distance), turn);
    return from + direction * std::sqrt(distance * distance - radius * radius);
}

}  // namespace

float length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// With y pointing down a positive angle turns clockwise on screen: {1, 0} turned by Pi / 2 becomes
// {0, 1}, straight down.
Vec rotate(Vec v, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

Sdf circle(Vec centre, float radius) {
    return [=](Vec p) { return length(p - centre) - radius; };
}

Sdf ellipse(Vec centre, float rx, float ry) {
    // Scaled circle distance: exact on the axes, close enough near the edge for smoothing.
    return [=](Vec p) {
        const Vec q = p - centre;
        // Multiplying by the smaller radius keeps the change within one per pixel, as Sdf demands.
        return (length({q.x / rx, q.y / ry}) - 1.0f) * std::min(rx, ry);
    };
}

Sdf box(Vec centre, Vec halfSize, float cornerRadius, float angle) {
    return [=](Vec p) {
        // Turning the point back by the angle lets the rest treat the box as upright.
        const Vec local = rotate(p - centre, -angle);
        // Measures from a core smaller by the corner radius, which is taken off again at the end.
        // With half size 10, corner 2 and a point 13 to the right, q.x is 5 and the result 5 - 2 =
        // 3.
        const Vec q{std::abs(local.x) - halfSize.x + cornerRadius,
                    std::abs(local.y) - halfSize.y + cornerRadius};
        const Vec outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
        return length(outside) + std::min(std::max(q.x, q.y), 0.0f) - cornerRadius;
    };
}

Sdf polygon(std::vector<Vec> points) {
    return [points = std::move(points)](Vec p) {
        float nearest = 1e9f;
        bool inside = false;
        // j trails i and starts at the last point, so the closing edge is included.
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Vec a = points[i];
            const Vec b = points[j];
            nearest = std::min(nearest, segmentDistance(p, a, b));
            // Each edge crossed by a ray to the right flips inside. The first test is false for a
            // horizontal edge, so the division never meets a zero height.
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        return inside ? -nearest : nearest;
    };
}

Sdf regularPolygon(Vec centre, float radius, int sides, float angle) {
    std::vector<Vec> points;
    for (int i = 0; i < sides; ++i) {
        const float a = angle + 2 * Pi * static_cast<float>(i) / static_cast<float>(sides);
        points.push_back(centre + Vec{std::cos(a), std::sin(a)} * radius);
    }
    return polygon(std::move(points));
}

Sdf star(Vec centre, float outer, float inner, int points) {
    std::vector<Vec> corners;
    for (int i = 0; i < 2 * points; ++i) {
        // Starts at the top and alternates radii: five points give ten corners, 36 degrees apart.
        const float a = -Pi / 2 + Pi * static_cast<float>(i) / static_cast<float>(points);
        corners.push_back(centre + Vec{std::cos(a), std::sin(a)} * (i % 2 == 0 ? outer : inner));
    }
    return polygon(std::move(corners));
}

Sdf heart(Vec centre, float radius) {
    const float lobe = 0.52f * radius;
    const Vec left = centre + Vec{-0.48f * radius, -0.3f * radius};
    const Vec right = centre + Vec{0.48f * radius, -0.3f * radius};
    const Vec tip = centre + Vec{0, 0.95f * radius};
    // The signs choose the outer tangent of each lobe, so the straight sides run smoothly into the
    // circles; the fourth corner fills the middle between them.
    const Sdf point = polygon({tangentPoint(tip, left, lobe, -1), tip,
                               tangentPoint(tip, right, lobe, 1), centre + Vec{0, -0.3f * radius}});
    return unite(unite(circle(left, lobe), circle(right, lobe)), point);
}

Sdf crescent(Vec centre, float radius) {
    return subtract(circle(centre, radius),
                    circle(centre + Vec{0.45f * radius, -0.25f * radius}, 0.8f * radius));
}

Sdf segment(Vec a, Vec b, float thickness) {
    return [=](Vec p) { return segmentDistance(p, a, b) - thickness / 2; };
}

Sdf arc(Vec centre, float radius, float thickness, float from, float span) {
    const Vec start = centre + Vec{std::cos(from), std::sin(from)} * radius;
    const Vec end = centre + Vec{std::cos(from + span), std::sin(from + span)} * radius;
    return [=](Vec p) {
        const Vec q = p - centre;
        float turn = std::atan2(q.y, q.x) - from;
        // Wraps the angle into one turn from the start, past the jump in atan2. From 3 to a point
        // at -3, the turn of -6 becomes about 0.28.
        turn -= 2 * Pi * std::floor(turn / (2 * Pi));
        if (turn <= span) return std::abs(length(q) - radius) - thickness / 2;
        return std::min(length(p - start), length(p - end)) - thickness / 2;
    };
}

Sdf rays(Vec centre, int count, float width, float angle) {
    const float pitch = 2 * Pi / static_cast<float>(count);
    return [=](Vec p) {
        const Vec q = p - centre;
        float turn = std::atan2(q.y, q.x) - angle;
        // Folds the angle onto the nearest ray: with four rays, 100 degrees from the first becomes
        // 10.
        turn -= pitch * std::round(turn / pitch);
        // Distance to the nearer straight edge of the nearest ray.
        const float off = std::abs(turn) - width / 2;
        // The sine gives the distance at right angles to the edge; without the clamp it would
        // shrink again beyond a quarter turn.
        return length(q) * std::sin(std::clamp(off, -Pi / 2, Pi / 2));
    };
}

// Taking min or max, negating and adding a constant never make a distance change faster, so
// combined shapes keep the Sdf rule if their parts do.
Sdf unite(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](Vec p) { return std::min(a(p), b(p)); };
}

Sdf subtract(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](Vec p) { return std::max(a(p), -b(p)); };
}

Sdf intersect(Sdf a, Sdf b) {
    return [a = std::move(a), b = std::move(b)](Vec p) { return std::max(a(p), b(p)); };
}

Sdf outline(Sdf shape, float width) {
    return [shape = std::move(shape), width](Vec p) { return std::abs(shape(p)) - width / 2; };
}

Sdf grow(Sdf shape, float by) {
    return [shape = std::move(shape), by](Vec p) { return shape(p) - by; };
}

Sdf pictureShape(int index, Vec centre, float radius) {
    switch (index % PictureShapeCount) {
        case 0:
            return circle(centre, radius);
        case 1:
            return box(centre, {0.82f * radius, 0.82f * radius}, 0.12f * radius);
        case 2:
            // A triangle reaches further up from its centre than down, so it is moved down: it
            // spans about -0.9 to 0.68 of the radius instead of -1.05 to 0.53.
            return regularPolygon(centre + Vec{0, 0.15f * radius}, 1.05f * radius, 3, -Pi / 2);
        case 3:
            return star(centre, 1.05f * radius, 0.45f * radius, 5);
        case 4:
            return heart(centre + Vec{0, 0.05f * radius}, 1.05f * radius);
        case 5: {
            const float half = 0.72f * radius;
            return polygon({centre + Vec{0, -radius}, centre + Vec{half, 0},
                            centre + Vec{0, radius}, centre + Vec{-half, 0}});
        }
        case 6:
            return regularPolygon(centre, radius, 6, 0);
        default:
            return crescent(centre, radius);
    }
}

}  // namespace assets
