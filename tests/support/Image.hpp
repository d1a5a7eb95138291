#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

// An RGBA picture read back from a PNG file; empty when it cannot be read.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool isEmpty() const { return width == 0; }
    struct Pixel {
        int r, g, b, a;
    };
    Pixel at(int x, int y) const;
};
Image readPng(const std::filesystem::path& file);

}  // namespace testsupport
