#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Shapes.hpp"

namespace assets {

// Straight (not premultiplied) colour, each channel 0..1.
struct Colour {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};

// 0xRRGGBB with an alpha of 0..1.
Colour rgb(std::uint32_t hex, float alpha = 1);
Colour mix(Colour from, Colour to, float t);
Colour withAlpha(Colour c, float alpha);

using Paint = std::function<Colour(Vec)>;

// A picture being drawn: RGBA in floats so that layers blend without rounding on the way,
// starting fully transparent.
class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Vec centre() const { return {static_cast<float>(width_) / 2, static_cast<float>(height_) / 2}; }

    // Blends a shape over the picture, its edge smoothed over one pixel.
    void fill(const Sdf& shape, Colour colour);
    void fill(const Sdf& shape, const Paint& paint);
    void stroke(const Sdf& shape, float width, Colour colour);
    // Blends paint over every pixel.
    void cover(const Paint& paint);

    // Bitmap-font text, `scale` picture pixels per font pixel; topLeft is the top of the
    // capitals. centreText centres the capitals' box on a point.
    void text(Vec topLeft, std::string_view line, int scale, Colour colour);
    void centreText(Vec centre, std::string_view line, int scale, Colour colour);
    // Centred text with a drop shadow, for words on coloured shapes.
    void label(Vec centre, std::string_view line, int scale, Colour colour);
    // Centred text ringed by `rim`, legible over any background.
    void outlinedText(Vec centre, std::string_view line, int scale, Colour colour, Colour rim);
    // The picture's own file name in small print on a dark plate at the bottom, broken
    // into lines that fit the width.
    void caption(std::string_view name);

    // 8-bit RGBA rows, top row first; fully transparent pixels are zero.
    std::vector<std::uint8_t> rgba8() const;

private:
    void blend(int x, int y, Colour colour, float coverage);

    int width_;
    int height_;
    std::vector<Colour> pixels_;
};

// Splits text into lines of at most maxChars, breaking after '_' where it can, else before
// '.' or a capital.
std::vector<std::string> wrapText(std::string_view text, std::size_t maxChars);

}  // namespace assets
