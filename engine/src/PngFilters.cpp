/*
 * Turns inflated PNG rows of 8-bit RGBA back into pixels inside the one buffer. unfilterRgbaRows
 * goes from the top row down, because a row may be predicted from the finished one above it, and
 * picks a helper by the row's filter byte. The helpers add the prediction to each filtered byte
 * modulo 256; those that use the left neighbour must run from left to right. Paeth has an SSE2
 * form and a plain one that give the same bytes.
 */
#include "PngFilters.hpp"

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

constexpr int Channels = 4;

// Each loop reads from[i] before it writes to[i], and `to` lies before `from` in the same
// buffer: a row written packed overwrites only filtered bytes already read.

void unfilterSub(std::uint8_t* to, const std::uint8_t* from, std::size_t bytes) {
    // The first pixel has no left neighbour, which counts as 0.
    for (std::size_t i = 0; i < Channels; ++i) to[i] = from[i];
    for (std::size_t i = Channels; i < bytes; ++i) {
        // The cast wraps modulo 256, as PNG wants: 200 + 100 = 300 becomes 44.
        to[i] = static_cast<std::uint8_t>(from[i] + to[i - Channels]);
    }
}

void unfilterUp(std::uint8_t* to, const std::uint8_t* from, const std::uint8_t* above,
                std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) to[i] = static_cast<std::uint8_t>(from[i] + above[i]);
}

void unfilterAverage(std::uint8_t* to, const std::uint8_t* from, const std::uint8_t* above,
                     std::size_t bytes) {
    for (std::size_t i = 0; i < Channels; ++i) {
        to[i] = static_cast<std::uint8_t>(from[i] + (above[i] >> 1));
    }
    for (std::size_t i = Channels; i < bytes; ++i) {
        // Summed as int, so the ninth bit survives until the halving: (255 + 253) >> 1 is 254.
        to[i] = static_cast<std::uint8_t>(from[i] + ((to[i - Channels] + above[i]) >> 1));
    }
}

#if defined(__SSE2__)

// One pixel's four bytes in 16-bit lanes.
__m128i loadPixel(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), _mm_setzero_si128());
}

void storePixel(std::uint8_t* p, __m128i v) {
    // The lanes hold 0 to 255 by now, so the saturating pack changes nothing.
    const std::int32_t packed = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
    std::memcpy(p, &packed, sizeof packed);
}

__m128i absolute(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

__m128i choose(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// A pixel's four channels at once: each depends on the pixel to its left, so this is as wide
// as the filter allows.
void unfilterPaeth(std::uint8_t* to, const std::uint8_t* from, const std::uint8_t* above,
                   std::size_t bytes) {
    __m128i left = _mm_setzero_si128();
    __m128i aboveLeft = _mm_setzero_si128();
    for (std::size_t i = 0; i < bytes; i += Channels) {
        const __m128i up = loadPixel(above + i);
        const __m128i filtered = loadPixel(from + i);
        const __m128i upMinusCorner = _mm_sub_epi16(up, aboveLeft);      // p - a
        const __m128i leftMinusCorner = _mm_sub_epi16(left, aboveLeft);  // p - b
        const __m128i pa = absolute(upMinusCorner);
        const __m128i pb = absolute(leftMinusCorner);
        // Reaches 510, which is why the lanes are 16 bits wide.
        const __m128i pc = absolute(_mm_add_epi16(upMinusCorner, leftMinusCorner));
        // a where pa <= pb and pa <= pc, else b where pb <= pc, else c.
        const __m128i takeCorner = _mm_and_si128(_mm_cmpgt_epi16(pa, pc), _mm_cmpgt_epi16(pb, pc));
        const __m128i takeUp = _mm_cmpgt_epi16(pa, pb);
        // The corner wins only if strictly nearest, and up beats left only if strictly nearer, so
        // ties go left, up, corner. With left 10, up 20, corner 12: pa 8, pb 2, pc 6, so up is
        // taken.
        const __m128i predicted = choose(takeCorner, aboveLeft, choose(takeUp, up, left));
        // Masking wraps the sum modulo 256 and leaves left ready as the next pixel's neighbour.
        left = _mm_and_si128(_mm_add_epi16(predicted, filtered), _mm_set1_epi16(0xff));
        aboveLeft = up;
        storePixel(to + i, left);
    }
}

#else

void unfilterPaeth(std::uint8_t* to, const std::uint8_t* from, const std::uint8_t* above,
                   std::size_t bytes) {
    for (std::size_t i = 0; i < bytes; ++i) {
        const int a = i < Channels ? 0 : to[i - Channels];
        const int b = above[i];
        const int c = i < Channels ? 0 : above[i - Channels];
        const int pa = std::abs(b - c);
        const int pb = std::abs(a - c);
        const int pc = std::abs(a + b - 2 * c);
        const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        to[i] = static_cast<std::uint8_t>(from[i] + predicted);
    }
}

#endif

}  // namespace

bool unfilterRgbaRows(std::uint8_t* data, int width, int height) {
    const std::size_t bytes = static_cast<std::size_t>(width) * Channels;
    const std::vector<std::uint8_t> none(bytes, 0);  // above the first row
    for (int y = 0; y < height; ++y) {
        // Filtered row y starts y bytes past the packed one, and its pixels one more: at width 2,
        // row 1 is read from byte 10 and written from byte 8.
        const std::uint8_t* filtered = data + static_cast<std::size_t>(y) * (bytes + 1);
        std::uint8_t* row = data + static_cast<std::size_t>(y) * bytes;
        const std::uint8_t* above = y == 0 ? none.data() : row - bytes;
        // Read before any helper runs: in row 0 the output starts on this very byte.
        const std::uint8_t type = filtered[0];
        const std::uint8_t* from = filtered + 1;
        switch (type) {
            case 0:
                // memmove, as the two ranges can overlap.
                std::memmove(row, from, bytes);
                break;
            case 1:
                unfilterSub(row, from, bytes);
                break;
            case 2:
                unfilterUp(row, from, above, bytes);
                break;
            case 3:
                unfilterAverage(row, from, above, bytes);
                break;
            case 4:
                unfilterPaeth(row, from, above, bytes);
                break;
            default:
                return false;
        }
    }
    return true;
}

}  // namespace engine
