// PNG files made here chunk by chunk, with the row filters chosen per row, read by the
// stb_image decoder: 8-bit RGBA is inflated and unfiltered by the engine's own rows, every
// other case by stb_image alone, and both must give the pixels and errors stb_image gives.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "PngDecode.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

void putBigEndian(Bytes& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void putChunk(Bytes& out, const char* type, const Bytes& data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const auto crc = crc32(0, &out[start], static_cast<uInt>(out.size() - start));
    putBigEndian(out, static_cast<std::uint32_t>(crc));
}

int paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// The rows of an RGBA picture, each behind its filter byte, filtered as PNG defines it.
Bytes filterRows(const Bytes& rgba, int width, int height, const std::vector<int>& filters) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    Bytes out;
    for (int y = 0; y < height; ++y) {
        const int filter = filters[static_cast<std::size_t>(y) % filters.size()];
        out.push_back(static_cast<std::uint8_t>(filter));
        const std::uint8_t* row = &rgba[y * stride];
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= 4 ? row[i - 4] : 0;
            const int b = y > 0 ? row[i - stride] : 0;
            const int c = i >= 4 && y > 0 ? row[i - stride - 4] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? paethPredictor(a, b, c)
                                                : 0;
            out.push_back(static_cast<std::uint8_t>(row[i] - predicted));
        }
    }
    return out;
}

Bytes deflate(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

struct PngParts {
    int colourType = 6;
    Bytes inflated;              // the filtered rows
    std::size_t idatChunks = 1;  // the compressed data split over this many IDAT chunks
    std::vector<std::pair<std::string, Bytes>> before;  // chunks between IHDR and IDAT
    bool textBetweenIdats = false;
};

Bytes makePng(int width, int height, const PngParts& parts) {
    Bytes png{137, 80, 78, 71, 13, 10, 26, 10};
    Bytes header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, static_cast<std::uint8_t>(parts.colourType), 0, 0, 0});
    putChunk(png, "IHDR", header);
    for (const auto& [type, data] : parts.before) putChunk(png, type.c_str(), data);
    const Bytes compressed = deflate(parts.inflated);
    const std::size_t piece = compressed.size() / parts.idatChunks + 1;
    for (std::size_t at = 0; at < compressed.size(); at += piece) {
        const std::size_t end = std::min(compressed.size(), at + piece);
        putChunk(png, "IDAT",
                 Bytes(compressed.begin() + static_cast<std::ptrdiff_t>(at),
                       compressed.begin() + static_cast<std::ptrdiff_t>(end)));
        if (parts.textBetweenIdats) putChunk(png, "tEXt", {'a', 0, 'b'});
    }
    putChunk(png, "IEND", {});
    return png;
}

// Random bytes, and runs of a few values, where the Paeth predictor's ties lie.
Bytes makePicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    constexpr std::uint8_t Few[] = {0, 1, 127, 128, 254, 255};
    Bytes rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) {
        rgba[i] = (i / 16) % 2 == 0 ? static_cast<std::uint8_t>(random())
                                    : Few[random() % std::size(Few)];
    }
    return rgba;
}

engine::PixelBuffer decode(const Bytes& png, int width, int height, std::string& error) {
    engine::PixelBuffer pixels;
    error.clear();
    if (!engine::decodePng(engine::PngDecoder::Stb, png, width, height, pixels, error)) {
        EXPECT_FALSE(pixels);
        return nullptr;
    }
    return pixels;
}

void expectPixels(const engine::PixelBuffer& pixels, const Bytes& rgba) {
    ASSERT_TRUE(pixels);
    EXPECT_EQ(Bytes(pixels.get(), pixels.get() + rgba.size()), rgba);
}

TEST(PngFilters, EveryFilterOnEveryRowGivesThePicture) {
    struct Size {
        int width, height;
    };
    const std::vector<std::vector<int>> filterSets = {{0}, {1}, {2}, {3}, {4}, {4, 0, 2, 1, 3, 4}};
    for (const Size size :
         {Size{1, 1}, Size{2, 3}, Size{3, 2}, Size{5, 7}, Size{17, 4}, Size{64, 9}}) {
        for (const std::vector<int>& filters : filterSets) {
            SCOPED_TRACE(testing::Message()
                         << size.width << " x " << size.height << ", first filter " << filters[0]
                         << ", filters " << filters.size());
            const Bytes rgba = makePicture(size.width, size.height,
                                           static_cast<unsigned>(size.width * 31 + filters[0]));
            PngParts parts;
            parts.inflated = filterRows(rgba, size.width, size.height, filters);
            std::string error;
            expectPixels(
                decode(makePng(size.width, size.height, parts), size.width, size.height, error),
                rgba);
            EXPECT_EQ(error, "");
        }
    }
}

// Chunks that stb_image reads past, and data split over several IDAT chunks or longer than
// the rows (which it ignores), give the picture.
TEST(PngFilters, SplitDataExtraDataAndAncillaryChunksGiveThePicture) {
    constexpr int Width = 9, Height = 6;
    const Bytes rgba = makePicture(Width, Height, 7);
    const Bytes rows = filterRows(rgba, Width, Height, {4, 2, 1});
    PngParts split;
    split.inflated = rows;
    split.idatChunks = 3;
    split.textBetweenIdats = true;
    split.before = {{"gAMA", {0, 0, 177, 143}}};
    PngParts longer;
    longer.inflated = rows;
    longer.inflated.insert(longer.inflated.end(), 40, 0);
    for (const PngParts& parts : {split, longer}) {
        std::string error;
        expectPixels(decode(makePng(Width, Height, parts), Width, Height, error), rgba);
    }
}

// What stb_image refuses is refused, with a reason: a filter type PNG does not have, rows
// short of the picture, tRNS beside an alpha channel, and an unknown critical chunk.
TEST(PngFilters, WhatStbImageRefusesIsRefused) {
    constexpr int Width = 4, Height = 3;
    const Bytes rgba = makePicture(Width, Height, 3);
    const Bytes rows = filterRows(rgba, Width, Height, {1});
    struct Case {
        const char* name;
        PngParts parts;
    };
    std::vector<Case> cases(4);
    cases[0].name = "filter type 5";
    cases[0].parts.inflated = rows;
    cases[0].parts.inflated[(Width * 4 + 1) * 2] = 5;
    cases[1].name = "rows short";
    cases[1].parts.inflated.assign(rows.begin(), rows.end() - 1);
    cases[2].name = "tRNS";
    cases[2].parts.inflated = rows;
    cases[2].parts.before = {{"tRNS", {0, 1, 0, 2, 0, 3}}};
    cases[3].name = "critical chunk";
    cases[3].parts.inflated = rows;
    cases[3].parts.before = {{"QUUX", {1, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(decode(makePng(Width, Height, c.parts), Width, Height, error));
        EXPECT_NE(error, "");
    }
}

}  // namespace
