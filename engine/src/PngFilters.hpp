#pragma once

#include <cstdint>

namespace engine {

// Undoes PNG's row filters (none, sub, up, average, Paeth) on 8-bit RGBA rows as zlib gave
// them: `data` holds `height` rows of a filter byte and width * 4 filtered bytes. The rows
// come out packed from data's start, width * 4 bytes each, over the filtered ones, so that
// the buffer the data was inflated into is the picture's. False at a filter type that PNG
// does not have; the rows are then of no use.
bool unfilterRgbaRows(std::uint8_t* data, int width, int height);

}  // namespace engine
