/*
 * Reads a PNG file into 8-bit RGBA through libpng's simplified interface and looks up single
 * pixels in the result.
 */
#include "support/Image.hpp"

#include <png.h>

namespace testsupport {

Image::Pixel Image::at(int x, int y) const {
    // Rows lie top first without padding, 4 bytes a pixel: at width 10, pixel (3, 2) starts at
    // byte (2 * 10 + 3) * 4 = 92. The caller keeps x and y inside the picture.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

Image readPng(const std::filesystem::path& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Image result;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return result;
    image.format = PNG_FORMAT_RGBA;
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    // The size is set only after the pixels are read, so a failure at either step returns an image
    // whose isEmpty is true.
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    return result;
}

}  // namespace testsupport
