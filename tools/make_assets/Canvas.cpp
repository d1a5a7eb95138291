/*
 * Turns signed-distance shapes, paints and bitmap-font text into a grid of float pixels and hands
 * it out as bytes. Shapes go through the tiled fill, text through square blocks of pixels, and
 * both end in blend, which lays one colour over one stored pixel. Later calls therefore cover
 * earlier ones, so the order of drawing is the order of the layers. Coordinates are pixels with y
 * growing downwards, and paints are sampled at pixel centres. Exporting only reads the pixels, so
 * drawing can go on afterwards.
 */
#include "Canvas.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "BitmapFont.hpp"

namespace assets {

Colour rgb(std::uint32_t hex, float alpha) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f,
            static_cast<float>((hex >> 8) & 0xFF) / 255.0f, static_cast<float>(hex & 0xFF) / 255.0f,
            alpha};
}

// Alpha is mixed like the other channels. t is not clamped here, so a value outside 0..1 runs past
// the end colours.
Colour mix(Colour from, Colour to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Colour withAlpha(Colour c, float alpha) { return {c.r, c.g, c.b, alpha}; }

// The alpha of 0 has to be spelled out, because a default Colour is opaque.
Canvas::Canvas(int width, int height)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width * height), Colour{0, 0, 0, 0}) {}

// Does no bounds check: x and y must lie inside the picture, which the callers ensure by clipping
// their loops.
void Canvas::blend(int x, int y, Colour colour, float coverage) {
    Colour& dst = pixels_[static_cast<std::size_t>(y * width_ + x)];
    const float src = std::clamp(colour.a * coverage, 0.0f, 1.0f);
    // Besides saving work, this keeps out below from being 0 on a transparent pixel, where the
    // divisions would give NaN.
    if (src <= 0) return;
    // The old colour counts only as far as the new one lets it through. Alpha 0.5 over alpha 0.5
    // keeps 0.25, so the result has alpha 0.75 and takes two thirds of its colour from the new
    // layer.
    const float kept = dst.a * (1 - src);
    const float out = src + kept;
    dst.r = (colour.r * src + dst.r * kept) / out;
    dst.g = (colour.g * src + dst.g * kept) / out;
    dst.b = (colour.b * src + dst.b * kept) / out;
    dst.a = out;
}

void Canvas::fill(const Sdf& shape, Colour colour) {
    fill(shape, [colour](Vec) { return colour; });
}

void Canvas::fill(const Sdf& shape, const Paint& paint) {
    // Distances change by at most one per pixel, so one look at a tile's middle tells
    // whether the whole tile is outside, inside, or needs each pixel.
    constexpr int Tile = 8;
    // Half a tile's diagonal, 4 * 1.4142 = 5.66, plus the half pixel over which an edge is
    // smoothed: about 6.16. A shape function that grows faster than one per pixel would make whole
    // tiles vanish or fill wrongly.
    const float reach = static_cast<float>(Tile) * 0.7072f + 0.5f;
    for (int top = 0; top < height_; top += Tile) {
        for (int left = 0; left < width_; left += Tile) {
            const int right = std::min(left + Tile, width_);
            const int bottom = std::min(top + Tile, height_);
            // Tiles at the right and bottom edges may be cut short, so the middle comes from the
            // clipped bounds.
            const float middle =
                shape({static_cast<float>(left + right) / 2, static_cast<float>(top + bottom) / 2});
            if (middle > reach) continue;
            const bool inside = middle < -reach;
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    const Vec p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
                    // An edge through the pixel's centre gives 0.5; half a pixel further in gives
                    // 1, half a pixel further out 0.
                    const float coverage = inside ? 1.0f : std::clamp(0.5f - shape(p), 0.0f, 1.0f);
                    if (coverage > 0) blend(x, y, paint(p), coverage);
                }
            }
        }
    }
}

void Canvas::stroke(const Sdf& shape, float width, Colour colour) {
    fill(outline(shape, width), colour);
}

void Canvas::cover(const Paint& paint) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            blend(x, y, paint({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f}), 1);
        }
    }
}

// Each lit font pixel becomes a block of scale x scale picture pixels. The position is rounded
// once, so all blocks stay on the grid, and blocks do not overlap, so a translucent colour comes
// out even. Text beyond the picture is cut off.
void Canvas::text(Vec topLeft, std::string_view line, int scale, Colour colour) {
    const int left = static_cast<int>(std::lround(topLeft.x));
    const int top = static_cast<int>(std::lround(topLeft.y));
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto& rows = glyph(line[i]);
        for (int row = 0; row < GlyphHeight; ++row) {
            for (int column = 0; column < GlyphWidth; ++column) {
                // Column 0 is the leftmost and tests bit 4, column 4 tests bit 0.
                if (((rows[static_cast<std::size_t>(row)] >> (GlyphWidth - 1 - column)) & 1) == 0) {
                    continue;
                }
                const int x0 = left + (static_cast<int>(i) * GlyphAdvance + column) * scale;
                const int y0 = top + row * scale;
                for (int y = std::max(y0, 0); y < std::min(y0 + scale, height_); ++y) {
                    for (int x = std::max(x0, 0); x < std::min(x0 + scale, width_); ++x) {
                        blend(x, y, colour, 1);
                    }
                }
            }
        }
    }
}

// Only the seven rows of the capitals count towards the height; at scale 2 the text starts 7
// pixels above the centre and descenders hang below the box.
void Canvas::centreText(Vec centre, std::string_view line, int scale, Colour colour) {
    const float w = static_cast<float>(textWidth(line) * scale);
    const float h = static_cast<float>((GlyphHeight - 1) * scale);
    text({centre.x - w / 2, centre.y - h / 2}, line, scale, colour);
}

void Canvas::label(Vec centre, std::string_view line, int scale, Colour colour) {
    const float shadow = std::max(1.0f, static_cast<float>(scale) / 2);
    centreText(centre + Vec{shadow, shadow}, line, scale, rgb(0x000000, 0.45f));
    centreText(centre, line, scale, colour);
}

// Eight shifted copies in the rim colour go down first and the text itself last. The copies
// overlap, so a translucent rim would build up unevenly.
void Canvas::outlinedText(Vec centre, std::string_view line, int scale, Colour colour, Colour rim) {
    const float by = std::max(1.0f, static_cast<float>(scale) / 3);
    for (const Vec offset : {Vec{-by, -by}, Vec{0, -by}, Vec{by, -by}, Vec{-by, 0}, Vec{by, 0},
                             Vec{-by, by}, Vec{0, by}, Vec{by, by}}) {
        centreText(centre + offset, line, scale, rim);
    }
    centreText(centre, line, scale, colour);
}

void Canvas::caption(std::string_view name) {
    const int scale = width_ >= 400 ? 2 : 1;
    const int margin = 2 * scale;
    // The added 1 is there because the last character's gap need not fit: at width 120 this is
    // (120 - 4 + 1) / 6 = 19 characters. The minimum of 1 matters to wrapText, whose loop would
    // never shorten the text with 0.
    const auto maxChars =
        static_cast<std::size_t>(std::max(1, (width_ - 2 * margin + 1) / (GlyphAdvance * scale)));
    const std::vector<std::string> lines = wrapText(name, maxChars);
    int widest = 0;
    for (const auto& line : lines) widest = std::max(widest, textWidth(line) * scale);
    const float lineHeight = static_cast<float>(LineHeight * scale);
    const float plateW = static_cast<float>(widest + 2 * margin);
    const float plateH = lineHeight * static_cast<float>(lines.size()) + static_cast<float>(margin);
    // Leaves one pixel free beneath the plate. A single line at scale 1 makes it 9 + 2 = 11 pixels
    // high.
    const Vec plateCentre{static_cast<float>(width_) / 2,
                          static_cast<float>(height_) - 1 - plateH / 2};
    fill(box(plateCentre, {plateW / 2, plateH / 2}, static_cast<float>(margin)),
         rgb(0x000000, 0.55f));
    float top = plateCentre.y - plateH / 2 + static_cast<float>(margin);
    for (const auto& line : lines) {
        const float w = static_cast<float>(textWidth(line) * scale);
        text({std::floor(plateCentre.x - w / 2), top}, line, scale, rgb(0xFFFFFF));
        top += lineHeight;
    }
}

std::vector<std::uint8_t> Canvas::rgba8() const {
    std::vector<std::uint8_t> out;
    out.reserve(pixels_.size() * 4);
    const auto byte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (const Colour& c : pixels_) {
        // Tested after rounding, so a pixel whose alpha is too faint for 8 bits also loses its
        // colour.
        const std::uint8_t alpha = byte(c.a);
        if (alpha == 0) {
            out.insert(out.end(), {0, 0, 0, 0});
        } else {
            out.insert(out.end(), {byte(c.r), byte(c.g), byte(c.b), alpha});
        }
    }
    return out;
}

// maxChars must be at least 1. With 8, "big_RedFish.png" becomes "big_", "RedFish" and ".png".
// Empty text gives one empty line.
std::vector<std::string> wrapText(std::string_view text, std::size_t maxChars) {
    std::vector<std::string> lines;
    while (text.size() > maxChars) {
        std::size_t afterUnderscore = 0;
        std::size_t beforeWord = 0;
        // Starting at 1 keeps a leading capital or dot from causing an empty cut. Later matches
        // replace earlier ones, so each line is as long as its kind of break allows; text[i] is
        // valid because the text is longer than maxChars.
        for (std::size_t i = 1; i <= maxChars; ++i) {
            if (text[i - 1] == '_') afterUnderscore = i;
            if (text[i] == '.' || std::isupper(static_cast<unsigned char>(text[i])) != 0) {
                beforeWord = i;
            }
        }
        const std::size_t cut =
            afterUnderscore != 0 ? afterUnderscore : (beforeWord != 0 ? beforeWord : maxChars);
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
    }
    if (!text.empty() || lines.empty()) lines.emplace_back(text);
    return lines;
}

}  // namespace assets
