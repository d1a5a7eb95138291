#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace host {

// How hard zlib works on a screenshot: Fast keeps a 1080 x 1920 frame well under the 60 ms
// budget (bench/HostDrawBench.cpp); Default is libpng's own setting, for comparison.
enum class PngEffort { Fast, Default };

// Writes 32-bit pixels (0xAARRGGBB in native order, `pitch` bytes a row, top row first) as
// an 8-bit RGB PNG; alpha is dropped, a screenshot is opaque. The file is written beside its
// place under a new name of its own and renamed over it, so a failed write leaves an old file
// as it was and no other file is ever written. A name with a NUL in it is refused. On
// failure returns false and says why in `error`.
[[nodiscard]] bool writePng(const std::filesystem::path& file, int width, int height,
                            const std::uint32_t* pixels, int pitch, std::string& error,
                            PngEffort effort = PngEffort::Fast);

}  // namespace host
