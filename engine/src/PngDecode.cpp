/*
 * Checks PNG files held in memory and turns them into RGBA8 rows with one of three libraries.
 * readPngHeader inspects the structure and yields a size; decodePng expects that size, and the
 * chosen decoder compares it with its own reading of the header. Each decoder moves its result
 * into pixels as its last step, so a failure hands over no half-filled buffer. The stb_image route
 * first tries a faster way for plain 8-bit RGBA, while the libpng route is shaped by errors that
 * leave through longjmp.
 */
#include "PngDecode.hpp"

#include <png.h>
#include <spng.h>

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

#include "PngFilters.hpp"

namespace engine {

namespace {

constexpr std::uint8_t Signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

std::uint32_t readBigEndian(const std::uint8_t* bytes) {
    // Each byte is widened before the shift, since a byte of 128 or more moved 24 places would not
    // fit a signed int. Bytes 0, 0, 1, 4 give 256 + 4 = 260.
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
           std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
}

bool isValidFormat(unsigned bitDepth, unsigned colourType) {
    switch (colourType) {
        case 0:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8 ||
                   bitDepth == 16;
        case 3:
            return bitDepth == 1 || bitDepth == 2 || bitDepth == 4 || bitDepth == 8;
        case 2:
        case 4:
        case 6:
            return bitDepth == 8 || bitDepth == 16;
        default:
            return false;
    }
}

// Fits the longest message: two 10-digit sizes and an 11-character limit make 71 characters, plus
// the terminator. A longer wording needs this raised, or snprintf cuts it.
constexpr std::size_t TooLargeReasonSize = 80;

// Into a buffer, not a string: libpng's error path leaves by longjmp.
bool formatTooLarge(std::uint32_t width, std::uint32_t height, char (&reason)[TooLargeReasonSize]) {
    if (width <= MaxPictureSide && height <= MaxPictureSide) return false;
    std::snprintf(reason, sizeof reason, "too large: %u x %u pixels, more than %d a side",
                  static_cast<unsigned>(width), static_cast<unsigned>(height), MaxPictureSide);
    return true;
}

std::size_t pictureBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// The common case of the game's pictures, 8-bit RGBA, inflated by stb_image's zlib straight
// into the buffer that becomes the picture's, and unfiltered there four channels at a time:
// stb_image's own reader inflates into one buffer, unfilters a byte at a time into another.
// Only files whose chunks stb_image reads the same way take this path (IHDR, IDAT, IEND and
// ancillary chunks other than tRNS, which it refuses beside alpha), and only when the data
// is exactly the rows; anything else, it declines and stb_image reads the whole file, so
// that results and errors are stb_image's.
bool decodeRgbaWithStbInflate(std::span<const std::uint8_t> file, int width, int height,
                              PixelBuffer& pixels) {
    // The signature, then IHDR: length, type, width, height, depth, colour type, compression,
    // filter method, interlace, CRC.
    constexpr std::size_t HeaderEnd = 8 + 8 + 13 + 4;
    // The length test comes first because the later ones index up to file[28]. Only depth 8,
    // colour type 6 and no interlacing go on, at exactly the size the caller gave.
    if (file.size() < HeaderEnd || std::memcmp(file.data(), Signature, sizeof Signature) != 0 ||
        readBigEndian(&file[8]) != 13 || std::memcmp(&file[12], "IHDR", 4) != 0 ||
        readBigEndian(&file[16]) != static_cast<std::uint32_t>(width) ||
        readBigEndian(&file[20]) != static_cast<std::uint32_t>(height) || width <= 0 ||
        height <= 0 || width > MaxPictureSide || height > MaxPictureSide || file[24] != 8 ||
        file[25] != 6 || file[26] != 0 || file[27] != 0 || file[28] != 0) {
        return false;
    }
    std::vector<std::uint8_t> compressed;
    for (std::size_t offset = HeaderEnd;;) {
        // 12 is a chunk's length, type and CRC. offset never passes the file's end, so the
        // subtraction cannot wrap, and testing length against what remains avoids an overflowing
        // sum.
        if (file.size() - offset < 12) return false;
        const std::uint32_t length = readBigEndian(&file[offset]);
        if (length > file.size() - offset - 12) return false;
        const std::uint8_t* type = &file[offset + 4];
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            // A PNG's data is one zlib stream that may be split over several IDAT chunks, so the
            // pieces are joined before inflating.
            compressed.insert(compressed.end(), type + 4, type + 4 + length);
        } else if ((type[0] & 0x20) == 0 || std::memcmp(type, "tRNS", 4) == 0) {
            return false;  // another critical chunk, or tRNS, which stb_image refuses here
        }
        offset += 12 + std::size_t{length};
    }
    // Each row carries a filter byte before its pixels: 2 x 2 pixels inflate to (2 * 4 + 1) * 2 =
    // 18 bytes, of which the picture keeps 16.
    const std::size_t inflated =
        (static_cast<std::size_t>(width) * 4 + 1) * static_cast<std::size_t>(height);
    if (compressed.empty() || compressed.size() > INT_MAX || inflated > INT_MAX) return false;
    // The rows end packed, a byte per row short of the buffer's end: not worth a copy.
    PixelBuffer buffer(static_cast<std::uint8_t*>(std::malloc(inflated)));
    if (!buffer) return false;
    const int made = stbi_zlib_decode_buffer(
        reinterpret_cast<char*>(buffer.get()), static_cast<int>(inflated),
        reinterpret_cast<const char*>(compressed.data()), static_cast<int>(compressed.size()));
    // A failed inflate returns -1 and a short one fewer bytes; both differ from the expected
    // count. Rows are unfiltered in place, so a bad filter type leaves buffer spoiled, and it is
    // freed here with pixels untouched.
    if (made != static_cast<int>(inflated) || !unfilterRgbaRows(buffer.get(), width, height)) {
        return false;
    }
    pixels = std::move(buffer);
    return true;
}

bool decodeWithStb(std::span<const std::uint8_t> file, int width, int height, PixelBuffer& pixels,
                   std::string& error) {
    if (file.size() > INT_MAX) {
        error = "file too large";
        return false;
    }
    if (decodeRgbaWithStbInflate(file, width, height, pixels)) return true;
    const auto* bytes = file.data();
    const auto length = static_cast<int>(file.size());
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
        error = stbi_failure_reason();
        return false;
    }
    error = tooLargeReason(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
    if (!error.empty()) return false;
    if (w != width || h != height) {
        error = "size differs from the header";
        return false;
    }
    PixelBuffer decoded(stbi_load_from_memory(bytes, length, &w, &h, &channels, 4));
    if (!decoded) {
        error = stbi_failure_reason();
        return false;
    }
    pixels = std::move(decoded);
    return true;
}

// Serves libpng as both read source and error sink. It lives in decodeWithLibpng's frame, which
// the longjmp does not leave, so message can still be read after a failure.
struct LibpngInput {
    std::span<const std::uint8_t> file;
    std::size_t offset = 0;
    char message[200] = "";
};

void readLibpngInput(png_structp png, png_bytep out, std::size_t length) {
    auto* input = static_cast<LibpngInput*>(png_get_io_ptr(png));
    // png_error does not return, so the copy never runs past the file. offset stays at most
    // file.size(), which keeps the subtraction from wrapping.
    if (length > input->file.size() - input->offset) png_error(png, "unexpected end of data");
    std::memcpy(out, input->file.data() + input->offset, length);
    input->offset += length;
}

[[noreturn]] void failLibpng(png_structp png, png_const_charp message) {
    auto* input = static_cast<LibpngInput*>(png_get_error_ptr(png));
    // Copied, because the text may sit in readLibpngRows's frame, as tooLarge does, and that is
    // gone when decodeWithLibpng reads it. Longer texts are cut to 199 characters.
    std::snprintf(input->message, sizeof input->message, "%s", message);
    png_longjmp(png, 1);
}

void ignoreLibpngWarning(png_structp, png_const_charp) {}

// png_error leaves through longjmp, so nothing in this frame may need a destructor; rows
// belongs to the caller, which frees it whatever happens.
bool readLibpngRows(png_structp png, png_infop info, int width, int height, std::uint8_t** rows) {
    // Zero on the first pass; a later png_error lands here again with 1, and the caller takes the
    // text from LibpngInput's message.
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    const png_uint_32 fileWidth = png_get_image_width(png, info);
    const png_uint_32 fileHeight = png_get_image_height(png, info);
    char tooLarge[TooLargeReasonSize];
    if (formatTooLarge(fileWidth, fileHeight, tooLarge)) png_error(png, tooLarge);
    if (fileWidth != static_cast<png_uint_32>(width) ||
        fileHeight != static_cast<png_uint_32>(height)) {
        png_error(png, "size differs from the header");
    }
    // The same output as the other two decoders: no gamma, 16 bits cut to their high byte.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha only where there is none, after png_set_expand has turned a tRNS chunk
    // into alpha.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    // Must follow the png_set_ calls: only then does png_get_rowbytes report the converted rows,
    // width * 4 bytes when the conversions took effect.
    png_read_update_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");

    *rows = static_cast<std::uint8_t*>(std::malloc(pictureBytes(width, height)));
    if (*rows == nullptr) png_error(png, "out of memory");
    // An interlaced picture takes seven passes, each adding pixels to the rows of the one before;
    // other pictures take one. *rows already belongs to the caller, so a png_error in mid-picture
    // leaks nothing.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            png_read_row(png, *rows + static_cast<std::size_t>(y) * stride, nullptr);
        }
    }
    // Reads on to IEND, so an error after the last row still fails the picture.
    png_read_end(png, nullptr);
    return true;
}

bool decodeWithLibpng(std::span<const std::uint8_t> file, int width, int height,
                      PixelBuffer& pixels, std::string& error) {
    LibpngInput input{file};
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, failLibpng, ignoreLibpngWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory";
        return false;
    }
    png_set_read_fn(png, &input, readLibpngInput);
    std::uint8_t* rows = nullptr;
    const bool ok = readLibpngRows(png, info, width, height, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    // Takes ownership before ok is looked at, so that a partly read picture is freed too; rows is
    // null if the failure came before the malloc.
    PixelBuffer decoded(rows);
    if (!ok) {
        error = input.message;
        return false;
    }
    pixels = std::move(decoded);
    return true;
}

bool decodeWithSpng(std::span<const std::uint8_t> file, int width, int height, PixelBuffer& pixels,
                    std::string& error) {
    std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> context(spng_ctx_new(0), spng_ctx_free);
    if (!context) {
        error = "out of memory";
        return false;
    }
    spng_ihdr header{};
    std::size_t size = 0;
    // Each spng step below runs only while result is 0, so the first error falls through to the
    // end, where spng_strerror names it.
    int result = spng_set_png_buffer(context.get(), file.data(), file.size());
    if (result == 0) result = spng_get_ihdr(context.get(), &header);
    if (result == 0) error = tooLargeReason(header.width, header.height);
    if (!error.empty()) return false;
    if (result == 0 && (header.width != static_cast<std::uint32_t>(width) ||
                        header.height != static_cast<std::uint32_t>(height))) {
        error = "size differs from the header";
        return false;
    }
    if (result == 0) result = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size);
    if (result == 0 && size != pictureBytes(width, height)) {
        error = "unexpected image size";
        return false;
    }
    PixelBuffer decoded;
    if (result == 0) {
        decoded.reset(static_cast<std::uint8_t*>(std::malloc(size)));
        if (!decoded) {
            error = "out of memory";
            return false;
        }
        // SPNG_DECODE_TRNS puts a tRNS chunk's transparency into alpha, as the other two decoders
        // do.
        result =
            spng_decode_image(context.get(), decoded.get(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    }
    if (result != 0) {
        error = spng_strerror(result);
        return false;
    }
    pixels = std::move(decoded);
    return true;
}

}  // namespace

std::string tooLargeReason(std::uint32_t width, std::uint32_t height) {
    char reason[TooLargeReasonSize];
    return formatTooLarge(width, height, reason) ? std::string(reason) : std::string();
}

PngHeader readPngHeader(std::span<const std::uint8_t> file) {
    PngHeader header;
    if (file.size() < sizeof Signature || std::memcmp(file.data(), Signature, sizeof Signature)) {
        return header;  // NotPng
    }
    // Stands for the early returns from here on; width and height stay 0 in them.
    header.check = PngCheck::TruncatedOrCorrupt;
    // Signature, then IHDR: length, type, 13 bytes of data, CRC.
    constexpr std::size_t HeaderEnd = 8 + 8 + 13 + 4;
    if (file.size() < HeaderEnd || readBigEndian(&file[8]) != 13 ||
        std::memcmp(&file[12], "IHDR", 4) != 0) {
        return header;
    }
    const std::uint32_t width = readBigEndian(&file[16]);
    const std::uint32_t height = readBigEndian(&file[20]);
    const unsigned bitDepth = file[24], colourType = file[25];
    const unsigned compression = file[26], filter = file[27], interlace = file[28];
    // Both sides are held to 31 bits here, which makes the casts to int below exact.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu ||
        !isValidFormat(bitDepth, colourType) || compression != 0 || filter != 0 || interlace > 1) {
        return header;
    }

    bool hasData = false;
    // Starts at IHDR again, so that it passes through the same walk: its 13 + 12 = 25 bytes lead
    // to offset 33.
    std::size_t offset = 8;
    for (;;) {
        if (file.size() - offset < 12) return header;
        const std::uint32_t length = readBigEndian(&file[offset]);
        if (length > 0x7fffffffu) return header;
        if (file.size() - offset - 12 < length) return header;
        const std::uint8_t* type = &file[offset + 4];
        if (std::memcmp(type, "IDAT", 4) == 0) hasData = true;
        // Bytes after IEND are not looked at. Running out of file before it returns
        // TruncatedOrCorrupt.
        if (std::memcmp(type, "IEND", 4) == 0) break;
        offset += 12 + std::size_t{length};
    }
    if (!hasData) return header;

    header.check =
        width > MaxPictureSide || height > MaxPictureSide ? PngCheck::TooLarge : PngCheck::Ok;
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    return header;
}

bool decodePng(PngDecoder decoder, std::span<const std::uint8_t> file, int width, int height,
               PixelBuffer& pixels, std::string& error) {
    // Drops an earlier picture, so that pixels is empty after a failure: the decoders assign it
    // only on success.
    pixels.reset();
    switch (decoder) {
        case PngDecoder::Stb:
            return decodeWithStb(file, width, height, pixels, error);
        case PngDecoder::Libpng:
            return decodeWithLibpng(file, width, height, pixels, error);
        case PngDecoder::Spng:
            return decodeWithSpng(file, width, height, pixels, error);
    }
    error = "unknown decoder";
    return false;
}

}  // namespace engine
