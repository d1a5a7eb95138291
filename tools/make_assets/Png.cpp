/*
 * Turns a finished canvas into a PNG file through libpng's simplified API and reports a failure
 * both on stderr and to the caller.
 */
#include "Png.hpp"

#include <png.h>

#include <cstdio>

namespace assets {

bool writePng(const std::filesystem::path& file, const Canvas& canvas) {
    const std::vector<std::uint8_t> pixels = canvas.rgba8();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.width());
    image.height = static_cast<png_uint_32>(canvas.height());
    image.format = PNG_FORMAT_RGBA;
    // The second zero, the row stride, means tightly packed rows of four bytes a pixel.
    if (png_image_write_to_file(&image, file.c_str(), 0, pixels.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "make-assets: cannot write %s: %s\n", file.c_str(), image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace assets
