#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "engine/TextureCache.hpp"

namespace engine {

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
// RGBA rows from malloc: stb_image hands out such a buffer, and a decoder that fills every
// byte has no use for a vector's zeroing.
using PixelBuffer = std::unique_ptr<std::uint8_t[], FreeDeleter>;

enum class PngCheck { Ok, NotPng, TruncatedOrCorrupt, TooLarge };

struct PngHeader {
    PngCheck check = PngCheck::NotPng;
    int width = 0;
    int height = 0;
};

// "too large: W x H pixels, more than MaxPictureSide a side"; empty when the size is allowed.
std::string tooLargeReason(std::uint32_t width, std::uint32_t height);

// Reads the size from IHDR and walks the chunk list to IEND without inflating anything, so
// a file cut short is caught before its pixels are decoded.
PngHeader readPngHeader(std::span<const std::uint8_t> file);

// Decodes to RGBA8, straight alpha, top row first. The picture must have the size its header
// gave; on failure pixels stays empty and error says why. Each decoder refuses a picture of
// more than MaxPictureSide a side from its own reading of the header, before it asks for
// any pixel memory.
bool decodePng(PngDecoder decoder, std::span<const std::uint8_t> file, int width, int height,
               PixelBuffer& pixels, std::string& error);

}  // namespace engine
