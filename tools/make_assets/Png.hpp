#pragma once

#include <filesystem>

#include "Canvas.hpp"

namespace assets {

// Writes the canvas as an 8-bit RGBA PNG without time or text chunks, so the same pixels
// always give the same bytes. False with one error line on failure.
bool writePng(const std::filesystem::path& file, const Canvas& canvas);

}  // namespace assets
