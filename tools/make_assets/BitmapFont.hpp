#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace assets {

// A 5 x 8 pixel font for the small print: capitals and digits use rows 0..6, row 7 holds
// descenders and the underscore. Characters advance by GlyphAdvance, lines by LineHeight.
inline constexpr int GlyphWidth = 5;
inline constexpr int GlyphHeight = 8;
inline constexpr int GlyphAdvance = 6;
inline constexpr int LineHeight = 9;

// Row bits of one character, bit 4 the leftmost column. Unknown characters give a box.
const std::array<std::uint8_t, GlyphHeight>& glyph(char c);

// Width in font pixels of one line of text.
int textWidth(std::string_view text);

}  // namespace assets
