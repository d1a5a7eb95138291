#include "sdl/PngWriter.hpp"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

namespace host {

namespace {

struct WriteState {
    std::FILE* file = nullptr;
    char message[256] = {};
};

void onPngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    std::snprintf(state->message, sizeof state->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Everything that a longjmp may skip lives outside this function's C++ objects: the caller
// owns the row buffer, the state and the file.
bool encode(WriteState& state, int width, int height, const std::uint32_t* pixels, int pitch,
            png_bytep row, PngEffort effort) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, onPngError, onPngWarning);
    if (png == nullptr) {
        std::snprintf(state.message, sizeof state.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, state.file);
    if (effort == PngEffort::Fast) {
        // Level 1 with the Sub filter: a frame of gradients and flat areas still shrinks to
        // a few hundred kilobytes, at a quarter of the default's time.
        png_set_compression_level(png, 1);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_strategy(png, Z_DEFAULT_STRATEGY);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(bytes + static_cast<std::ptrdiff_t>(y) * pitch);
        png_bytep out = row;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = source[x];
            out[0] = static_cast<png_byte>(argb >> 16);
            out[1] = static_cast<png_byte>(argb >> 8);
            out[2] = static_cast<png_byte>(argb);
            out += 3;
        }
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// A new file beside `file`, named after it, opened for writing; -1 with errno when none can
// be made. O_EXCL refuses a name that exists, even as a link, so that the write can only
// ever land in a file of its own; a taken name moves on to the next.
int createTemporaryBeside(const std::filesystem::path& file, std::filesystem::path& temporary) {
    constexpr int Attempts = 100;
    const std::string stem = ".tmp" + std::to_string(::getpid());
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        temporary = file;
        temporary += attempt == 0 ? stem : stem + "-" + std::to_string(attempt);
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

}  // namespace

bool writePng(const std::filesystem::path& file, int width, int height, const std::uint32_t* pixels,
              int pitch, std::string& error, PngEffort effort) {
    if (width <= 0 || height <= 0 || pixels == nullptr) {
        error = "nothing to write";
        return false;
    }
    // The system sees a name only up to a NUL: the temporary and the rename would both act
    // on the shorter name, some other file.
    if (file.native().find('\0') != std::string::npos) {
        error = "cannot write \"" + file.string() + "\": the name holds a NUL byte";
        return false;
    }
    std::filesystem::path temporary;
    const int descriptor = createTemporaryBeside(file, temporary);
    WriteState state;
    if (descriptor >= 0) {
        state.file = ::fdopen(descriptor, "wb");
        if (state.file == nullptr) {
            const int openError = errno;
            ::close(descriptor);
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            errno = openError;
        }
    }
    if (state.file == nullptr) {
        error = "cannot write \"" + file.string() + "\": " + std::strerror(errno);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    bool written = encode(state, width, height, pixels, pitch, row.data(), effort);
    std::string reason = state.message;
    if (written && (std::fflush(state.file) != 0 || std::ferror(state.file) != 0)) {
        written = false;
        reason = std::strerror(errno);
    }
    if (std::fclose(state.file) != 0 && written) {
        written = false;
        reason = std::strerror(errno);
    }
    std::error_code renameError;
    if (written) std::filesystem::rename(temporary, file, renameError);
    if (!written || renameError) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        error = "cannot write \"" + file.string() +
                "\": " + (renameError ? renameError.message() : reason);
        return false;
    }
    return true;
}

}  // namespace host
