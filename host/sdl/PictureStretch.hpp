#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Engine RGBA (straight alpha) to 0xAARRGGBB.
inline std::uint32_t toArgb(const std::uint8_t* rgba) {
    return std::uint32_t{rgba[3]} << 24 | std::uint32_t{rgba[0]} << 16 |
           std::uint32_t{rgba[1]} << 8 | rgba[2];
}

// Tables that one stretch after another reuses.
struct StretchScratch {
    std::vector<int> columns;
    std::vector<std::uint32_t> line;
};

// Writes rows firstRow up to endRow of the picture (width x height RGBA, straight alpha)
// scaled to outWidth x outHeight by its nearest pixels, as 32-bit 0xAARRGGBB, into `out`:
// the stretched picture's top row, in rows of `pitch` bytes. Each output pixel takes the
// source pixel under its centre. Bands of rows may be written by several threads at once,
// each with its own scratch. May throw std::bad_alloc for its tables.
void stretchPicture(const std::uint8_t* rgba, int width, int height, int outWidth, int outHeight,
                    int firstRow, int endRow, void* out, int pitch, StretchScratch& scratch);

// Every pixel fully opaque.
bool isOpaque(const std::uint8_t* rgba, int width, int height);

}  // namespace host
