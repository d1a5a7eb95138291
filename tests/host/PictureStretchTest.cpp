// Pictures stretched into SDL's ARGB rows, against the plain rule pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sdl/PictureStretch.hpp"

namespace {

std::vector<std::uint8_t> picture(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 11);
    }
    return rgba;
}

// Each output pixel takes the source pixel under its centre.
std::uint32_t expectedPixel(const std::vector<std::uint8_t>& rgba, int width, int height,
                            int outWidth, int outHeight, int x, int y) {
    const auto nearest = [](int i, int count, int size) {
        return std::min(size - 1, static_cast<int>((2LL * i + 1) * size / (2LL * count)));
    };
    const int sx = nearest(x, outWidth, width);
    const int sy = nearest(y, outHeight, height);
    return host::toArgb(&rgba[(static_cast<std::size_t>(sy) * width + sx) * 4]);
}

struct StretchCase {
    int width, height, outWidth, outHeight;
};

// Enlarged, reduced, each way alone, unchanged, odd sizes, a single pixel and a single row.
constexpr StretchCase StretchCases[] = {
    {640, 113, 1080, 191}, {64, 48, 27, 17}, {33, 20, 33, 61}, {40, 41, 97, 41},
    {7, 5, 7, 5},          {31, 9, 5, 31},   {1, 1, 13, 6},    {12, 1, 3, 4},
};

TEST(PictureStretch, EveryPixelIsTheSourcePixelUnderItsCentre) {
    constexpr std::uint32_t Untouched = 0x12345678u;
    for (const StretchCase& c : StretchCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " to " << c.outWidth
                                        << " x " << c.outHeight);
        const std::vector<std::uint8_t> rgba = picture(c.width, c.height);
        // Rows longer than the picture, as a texture's pitch may be: the rest stays as it was.
        const int stride = c.outWidth + 3;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(stride) * c.outHeight, Untouched);
        host::StretchScratch scratch;
        host::stretchPicture(rgba.data(), c.width, c.height, c.outWidth, c.outHeight, 0,
                             c.outHeight, out.data(), stride * 4, scratch);
        for (int y = 0; y < c.outHeight; ++y) {
            for (int x = 0; x < stride; ++x) {
                const std::uint32_t expected =
                    x < c.outWidth
                        ? expectedPixel(rgba, c.width, c.height, c.outWidth, c.outHeight, x, y)
                        : Untouched;
                ASSERT_EQ(out[static_cast<std::size_t>(y) * stride + x], expected)
                    << "at " << x << ", " << y;
            }
        }
    }
}

// Bands written one after another, each with a scratch of its own that another size used
// before, give the picture written whole, and touch no row outside their band.
TEST(PictureStretch, BandsOfRowsMakeTheWholePicture) {
    const std::vector<std::uint8_t> rgba = picture(50, 30);
    constexpr int OutWidth = 83, OutHeight = 71;
    std::vector<std::uint32_t> whole(OutWidth * OutHeight);
    host::StretchScratch scratch;
    host::stretchPicture(rgba.data(), 50, 30, OutWidth, OutHeight, 0, OutHeight, whole.data(),
                         OutWidth * 4, scratch);
    for (const int bands : {2, 3, 7, 71}) {
        SCOPED_TRACE(testing::Message() << bands << " bands");
        std::vector<std::uint32_t> banded(OutWidth * OutHeight, 0);
        for (int band = 0; band < bands; ++band) {
            const int first = OutHeight * band / bands;
            const int end = OutHeight * (band + 1) / bands;
            host::StretchScratch used;
            std::vector<std::uint32_t> other(7 * 9);
            host::stretchPicture(rgba.data(), 50, 30, 7, 9, 0, 9, other.data(), 7 * 4, used);
            host::stretchPicture(rgba.data(), 50, 30, OutWidth, OutHeight, first, end,
                                 banded.data(), OutWidth * 4, used);
            for (int y = end; y < OutHeight; ++y) {
                ASSERT_EQ(banded[static_cast<std::size_t>(y) * OutWidth], 0u) << "row " << y;
            }
        }
        EXPECT_EQ(banded, whole);
    }
}

TEST(PictureStretch, OpaqueOnlyWhenEveryAlphaIs255) {
    constexpr int Width = 37, Height = 5;
    std::vector<std::uint8_t> rgba(Width * Height * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    EXPECT_TRUE(host::isOpaque(rgba.data(), Width, Height));
    // The first pixel, one inside, the last pixel of a row and of the picture.
    for (const int pixel : {0, 2 * Width + 17, Width - 1, Width * Height - 1}) {
        SCOPED_TRACE(pixel);
        std::vector<std::uint8_t> one = rgba;
        one[static_cast<std::size_t>(pixel) * 4 + 3] = 254;
        EXPECT_FALSE(host::isOpaque(one.data(), Width, Height));
    }
}

}  // namespace
