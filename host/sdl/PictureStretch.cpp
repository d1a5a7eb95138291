#include "sdl/PictureStretch.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace host {

namespace {

// The source pixel under the centre of output pixel i of `count` across `size` source pixels.
int nearestSource(int i, int count, int size) {
    return std::min(size - 1,
                    static_cast<int>((static_cast<long long>(i) * 2 + 1) * size / (2LL * count)));
}

// RGBA bytes to 0xAARRGGBB words; read as whole words, which the compiler turns into vector
// shifts and masks.
void convertRow(const std::uint8_t* rgba, int count, std::uint32_t* out) {
    if constexpr (std::endian::native == std::endian::little) {
        for (int i = 0; i < count; ++i) {
            std::uint32_t p;  // 0xAABBGGRR
            std::memcpy(&p, rgba + static_cast<std::ptrdiff_t>(i) * 4, sizeof p);
            out[i] = (p & 0xff00ff00u) | (p & 0xffu) << 16 | (p >> 16 & 0xffu);
        }
    } else {
        for (int i = 0; i < count; ++i) out[i] = toArgb(rgba + static_cast<std::ptrdiff_t>(i) * 4);
    }
}

}  // namespace

void stretchPicture(const std::uint8_t* rgba, int width, int height, int outWidth, int outHeight,
                    int firstRow, int endRow, void* out, int pitch, StretchScratch& scratch) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return;
    firstRow = std::max(firstRow, 0);
    endRow = std::min(endRow, outHeight);
    if (outWidth != width) {
        scratch.columns.resize(static_cast<std::size_t>(outWidth));
        for (int x = 0; x < outWidth; ++x) {
            scratch.columns[static_cast<std::size_t>(x)] = nearestSource(x, outWidth, width);
        }
    }
    if (outWidth > width) scratch.line.resize(static_cast<std::size_t>(width));
    const std::size_t rowBytes = static_cast<std::size_t>(outWidth) * 4;
    const std::size_t sourceRowBytes = static_cast<std::size_t>(width) * 4;
    int previous = -1;
    for (int y = firstRow; y < endRow; ++y) {
        const int sy = nearestSource(y, outHeight, height);
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        if (sy == previous) {
            // Enlarged: this row repeats the one above.
            std::memcpy(row, reinterpret_cast<std::uint8_t*>(row) - pitch, rowBytes);
            continue;
        }
        previous = sy;
        const std::uint8_t* from = rgba + static_cast<std::size_t>(sy) * sourceRowBytes;
        const int* columns = scratch.columns.data();
        if (outWidth == width) {
            convertRow(from, width, row);
        } else if (outWidth > width) {
            // Widened: each source pixel is converted once and then repeated.
            std::uint32_t* line = scratch.line.data();
            convertRow(from, width, line);
            for (int x = 0; x < outWidth; ++x) row[x] = line[columns[x]];
        } else {
            for (int x = 0; x < outWidth; ++x) row[x] = toArgb(from + columns[x] * 4);
        }
    }
}

bool isOpaque(const std::uint8_t* rgba, int width, int height) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        // A row at a time without a branch per pixel, so that it runs as vector code.
        const std::uint8_t* row = rgba + static_cast<std::size_t>(y) * rowBytes;
        std::uint8_t all = 255;
        for (std::size_t i = 3; i < rowBytes; i += 4) all &= row[i];
        if (all != 255) return false;
    }
    return true;
}

}  // namespace host
