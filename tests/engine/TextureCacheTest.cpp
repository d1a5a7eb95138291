/*
 * Builds PNG files in memory together with the RGBA bytes they must decode to, writes them under a
 * temporary asset root, and checks that the texture cache and three decoders return those bytes or
 * fail in the expected way. makeFixture() produces the packed rows and the expected pixels in one
 * pass, encodePng() turns the rows into a file through libpng, and expectPixels() compares a
 * texture with the same fixture. Other helpers patch the header of a finished file so that its
 * size no longer matches its data. The files are shared by the tests of a suite, so a test must
 * not change them, while cache_ is new for each test.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "PngDecode.hpp"
#include "engine/TextureCache.hpp"
#include "support/LogCapture.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PngDecoder;
using Bytes = std::vector<std::uint8_t>;

// A picture as a PNG file holds it, and the RGBA every decoder must turn it into.
struct Fixture {
    int width = 0;
    int height = 0;
    int colourType = PNG_COLOR_TYPE_RGBA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<Bytes> rows;  // packed as in the file
    std::vector<png_color> palette;
    // May be shorter than the palette; entries past its end count as opaque.
    Bytes paletteAlpha;                       // tRNS for a palette
    std::optional<png_color_16> transparent;  // tRNS colour key for grey or RGB
    Bytes expected;                           // RGBA8, top row first
};

// Gives a repeatable pattern, kept modulo 256 by the cast. The different weights for x, y and
// channel make swapped axes or channels show up as wrong bytes. For example sample(3, 2, 1) is 111
// + 182 + 53 + 6 = 352, stored as 96.
std::uint8_t sample(int x, int y, int channel) {
    return static_cast<std::uint8_t>(x * 37 + y * 91 + channel * 53 + (x * y) % 17);
}

// Rgba16 is apart from Rgba because its rows hold two bytes a channel while the expected pixels
// still hold one.
enum class Kind { Rgba, Rgb, Grey, GreyAlpha, Palette, Rgba16 };

// Pixel values chosen per kind; sub-byte depths are packed high bits first. A grey key makes
// that grey value transparent through tRNS.
Fixture makeFixture(Kind kind, int width, int height, int bitDepth = 8, bool interlaced = false,
                    std::optional<png_uint_16> greyKey = std::nullopt) {
    Fixture f;
    // The members are index, red, green, blue and gray in that order; a greyscale key uses just
    // the last.
    if (greyKey) f.transparent = png_color_16{0, 0, 0, 0, *greyKey};
    f.width = width;
    f.height = height;
    f.bitDepth = bitDepth;
    f.interlaced = interlaced;
    f.expected.reserve(static_cast<std::size_t>(width) * height * 4);
    // Capped at 8 bits because the samples are made from single bytes: depth 1 gives 1, depth 4
    // gives 15, and depths 8 and 16 both give 255.
    const int maxValue = (1 << std::min(bitDepth, 8)) - 1;
    if (kind == Kind::Palette) {
        for (int i = 0; i <= maxValue; ++i) {
            f.palette.push_back({static_cast<png_byte>(i * 3), static_cast<png_byte>(255 - i),
                                 static_cast<png_byte>(i * 7)});
            // Stops at 100 entries so that an 8-bit palette has a tRNS list shorter than itself,
            // leaving entries 100 to 255 opaque. The largest value is 99 * 2 = 198, so nothing
            // wraps here, unlike the colours above.
            if (i < 100) f.paletteAlpha.push_back(static_cast<png_byte>(i * 2));
        }
    }
    for (int y = 0; y < height; ++y) {
        Bytes row;
        // Restarts with each row, since a PNG row begins on a byte boundary whatever the bit
        // depth.
        int bitsUsed = 0;
        const auto pushPacked = [&](int value) {
            if (bitDepth >= 8) {
                row.push_back(static_cast<std::uint8_t>(value));
                return;
            }
            // Starts a new byte once the last one is full. The depths 1, 2 and 4 divide 8, so a
            // value never straddles two bytes. At depth 2, the values 3 and 1 are shifted by 6 and
            // 4 and give 0xC0 | 0x10 = 0xD0.
            if (bitsUsed % 8 == 0) row.push_back(0);
            row.back() =
                static_cast<std::uint8_t>(row.back() | value << (8 - bitDepth - bitsUsed % 8));
            bitsUsed += bitDepth;
        };
        for (int x = 0; x < width; ++x) {
            const std::uint8_t r = sample(x, y, 0), g = sample(x, y, 1), b = sample(x, y, 2),
                               a = sample(x, y, 3);
            // Grey and Palette go through pushPacked() and so accept depths below 8. Rgba, Rgb and
            // GreyAlpha push one whole byte a channel and need depth 8, and Rgba16 needs the
            // caller to pass 16; otherwise the rows would not match the header.
            switch (kind) {
                case Kind::Rgba:
                    f.colourType = PNG_COLOR_TYPE_RGBA;
                    row.insert(row.end(), {r, g, b, a});
                    f.expected.insert(f.expected.end(), {r, g, b, a});
                    break;
                case Kind::Rgba16:
                    f.colourType = PNG_COLOR_TYPE_RGBA;
                    // High bytes as the 8-bit picture, low bytes noise that must be dropped.
                    for (std::uint8_t v : {r, g, b, a}) row.insert(row.end(), {v, sample(y, x, v)});
                    f.expected.insert(f.expected.end(), {r, g, b, a});
                    break;
                case Kind::Rgb:
                    f.colourType = PNG_COLOR_TYPE_RGB;
                    row.insert(row.end(), {r, g, b});
                    f.expected.insert(f.expected.end(), {r, g, b, 255});
                    break;
                case Kind::Grey: {
                    f.colourType = PNG_COLOR_TYPE_GRAY;
                    const int v = r & maxValue;
                    pushPacked(v);
                    // Stretches the sample to the full 8-bit range: at depth 1 the value 1 becomes
                    // 255, and at depth 8 the value stays as it is.
                    const auto full = static_cast<std::uint8_t>(v * 255 / maxValue);
                    // Compares the sample before scaling, because tRNS states the key at the bit
                    // depth of the file.
                    const bool clear = f.transparent && v == f.transparent->gray;
                    f.expected.insert(
                        f.expected.end(),
                        {full, full, full, static_cast<std::uint8_t>(clear ? 0 : 255)});
                    break;
                }
                case Kind::GreyAlpha:
                    f.colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
                    row.insert(row.end(), {r, a});
                    f.expected.insert(f.expected.end(), {r, r, r, a});
                    break;
                case Kind::Palette: {
                    f.colourType = PNG_COLOR_TYPE_PALETTE;
                    // The mask keeps the index inside the palette, which has maxValue + 1 entries.
                    const int index = r & maxValue;
                    pushPacked(index);
                    const png_color c = f.palette[index];
                    const std::uint8_t alpha = index < static_cast<int>(f.paletteAlpha.size())
                                                   ? f.paletteAlpha[index]
                                                   : 255;
                    f.expected.insert(f.expected.end(), {c.red, c.green, c.blue, alpha});
                    break;
                }
            }
        }
        f.rows.push_back(std::move(row));
    }
    return f;
}

// png_error leaves by longjmp: nothing here may own memory.
bool writeRows(png_structp png, png_infop info, const Fixture& f, png_bytepp rows) {
    // setjmp gives 0 when first called and non-zero when libpng jumps back here after an error in
    // a call below, which then ends as a false result.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(f.width), static_cast<png_uint_32>(f.height),
                 f.bitDepth, f.colourType, f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty()) {
        png_set_PLTE(png, info, f.palette.data(), static_cast<int>(f.palette.size()));
    }
    // The same chunk carries either palette alpha or a grey key. The part that is absent goes in
    // as null, so the default-made key is not written for a palette picture.
    if (!f.paletteAlpha.empty() || f.transparent) {
        png_color_16 key = f.transparent.value_or(png_color_16{});
        png_set_tRNS(png, info, f.paletteAlpha.empty() ? nullptr : f.paletteAlpha.data(),
                     static_cast<int>(f.paletteAlpha.size()), f.transparent ? &key : nullptr);
    }
    png_write_info(png, info);
    // libpng makes the Adam7 passes itself here, so the rows describe the full picture even when
    // the file is interlaced.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Write call-back for libpng, which may call it many times for one file. The io pointer is the
// Bytes object that encodePng() registered, so each piece is added at its end.
void appendToBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Owns the output and the row pointers here, outside writeRows(), so that their destructors run
// normally even if libpng leaves writeRows() by a jump.
Bytes encodePng(const Fixture& f) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, appendToBytes, nullptr);
    std::vector<png_bytep> rows;
    // The pointers borrow the fixture's rows, so the fixture must stay unchanged until writing
    // ends. The cast is there because libpng's row pointer type is not const.
    for (const Bytes& row : f.rows) rows.push_back(const_cast<png_bytep>(row.data()));
    const bool ok = writeRows(png, info, f, rows.data());
    // Runs on success and on failure, and before the check, so the libpng structures are released
    // either way.
    png_destroy_write_struct(&png, &info);
    // This check does not stop the function: after a failed encode the bytes written so far are
    // still returned.
    EXPECT_TRUE(ok);
    return out;
}

// Creates missing parent folders, which is how "sub" comes to exist. The stream is a temporary, so
// the file is flushed and closed before the function returns.
void writeFile(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Computes the checksum that PNG chunks carry, bit by bit and low bit first, starting from all
// ones and inverting at the end.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only for a set bit, without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Writes the most significant byte first, as PNG stores its numbers: 100 becomes 00 00 00 64 in
// hex.
void putBigEndian(std::uint8_t* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// A whole, well-formed file whose header gives another size than its data holds: nothing
// short of decoding can tell.
Bytes withHeaderSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    // The signature takes bytes 0 to 7 and the length of the IHDR chunk bytes 8 to 11. Its type
    // follows at 12, the width at 16, the height at 20 and the checksum at 29, so the input must
    // hold at least 33 bytes.
    putBigEndian(&png[16], width);
    putBigEndian(&png[20], height);
    // Must follow both size changes, since the checksum covers them: 4 type bytes and 13 data
    // bytes make the 17. With the old checksum a decoder could refuse the file for that reason and
    // never reach the case under test.
    putBigEndian(&png[29], crc32(&png[12], 17));
    return png;
}

// Writes the width as 100 whatever the file had, so it suits pictures that are 100 pixels wide.
Bytes withTallerHeader(Bytes png, int height) {
    return withHeaderSize(std::move(png), 100, static_cast<std::uint32_t>(height));
}

// Pixels of a 1 x 1 picture under a header that claims this size: a small file that would
// ask for gigabytes.
Bytes claimingSize(std::uint32_t width, std::uint32_t height) {
    return withHeaderSize(encodePng(makeFixture(Kind::Rgba, 1, 1)), width, height);
}

// Built on the first call and then shared, so the files written from it and the pixels compared
// with it cannot drift apart.
const Fixture& sizeFixture() {
    static const Fixture fixture = makeFixture(Kind::Rgba, 100, 40);
    return fixture;
}

// The name is relative to the asset root. The fixture serves twice, as the source of the file and
// as the expected result of loading it.
struct FormatCase {
    const char* file;
    Fixture fixture;
};

// Built once, so the code that writes the files and the tests that load them by index see the same
// cases in the same order.
const std::vector<FormatCase>& formatCases() {
    static const std::vector<FormatCase> cases = [] {
        std::vector<FormatCase> c;
        // Odd sizes, so that sub-byte rows and interlace passes end part-way.
        c.push_back({"rgba.png", makeFixture(Kind::Rgba, 37, 23)});
        c.push_back({"rgba-interlaced.png", makeFixture(Kind::Rgba, 37, 23, 8, true)});
        c.push_back({"rgb.png", makeFixture(Kind::Rgb, 37, 23)});
        c.push_back({"rgb-interlaced.png", makeFixture(Kind::Rgb, 37, 23, 8, true)});
        c.push_back({"rgba16.png", makeFixture(Kind::Rgba16, 37, 23, 16)});
        c.push_back({"grey.png", makeFixture(Kind::Grey, 37, 23)});
        // A row of 37 one-bit pixels fills four bytes and five bits of a fifth.
        c.push_back({"grey1.png", makeFixture(Kind::Grey, 37, 23, 1)});
        c.push_back({"grey-alpha.png", makeFixture(Kind::GreyAlpha, 37, 23)});
        c.push_back({"palette.png", makeFixture(Kind::Palette, 37, 23)});
        c.push_back({"palette4.png", makeFixture(Kind::Palette, 37, 23, 4)});
        // A full row takes 74 bits here, nine bytes and one more pixel, and the Adam7 passes cut
        // it into shorter rows still.
        c.push_back({"palette2-interlaced.png", makeFixture(Kind::Palette, 37, 23, 2, true)});
        c.push_back({"grey-keyed.png", makeFixture(Kind::Grey, 37, 23, 8, false, 0x40)});
        // The longest sides taken.
        c.push_back({"widest.png", makeFixture(Kind::Rgb, engine::MaxPictureSide, 1)});
        c.push_back({"tallest.png", makeFixture(Kind::Palette, 1, engine::MaxPictureSide, 4)});
        return c;
    }();
    return cases;
}

// The results become part of test names, so they must consist of letters, digits or underscores.
std::string decoderName(PngDecoder decoder) {
    switch (decoder) {
        case PngDecoder::Stb:
            return "Stb";
        case PngDecoder::Libpng:
            return "Libpng";
        case PngDecoder::Spng:
            return "Spng";
    }
    return "?";
}

// The asset root with every fixture, written once per test program.
class TextureCacheTest : public testing::Test {
protected:
    // GoogleTest runs this before the first test of a suite and the matching tear-down after its
    // last, also for the derived decoder suite. The process id in the folder name keeps test
    // programs that run at the same time apart.
    static void SetUpTestSuite() {
        folder_ = fs::temp_directory_path() / ("texture-cache-test-" + std::to_string(::getpid()));
        root_ = folder_ / "assets";
        const Bytes size = encodePng(sizeFixture());
        writeFile(root_ / "picture.png", size);
        writeFile(root_ / "b.png", size);
        writeFile(root_ / "a.png", size);
        writeFile(root_ / "sub" / "c.png", size);
        // A good picture beside the root, not in it, so a failure to load it can come only from
        // where it lies.
        writeFile(folder_ / "outside.png", size);
        writeFile(root_ / "truncated.png", Bytes(size.begin(), size.begin() + size.size() / 2));
        // 33 bytes are the 8 of the signature and the 25 of the whole IHDR chunk, so the size is
        // readable but no pixel data follows.
        writeFile(root_ / "header-only.png", Bytes(size.begin(), size.begin() + 33));
        writeFile(root_ / "signature-only.png", Bytes(size.begin(), size.begin() + 8));
        // The fixed seed gives the same bytes on every run.
        std::mt19937 generator(7);
        Bytes noise(500);
        for (auto& byte : noise) byte = static_cast<std::uint8_t>(generator());
        writeFile(root_ / "noise.png", noise);
        writeFile(root_ / "empty.png", {});
        Fixture half = makeFixture(Kind::Rgba, 100, 20);
        // The data holds 20 rows while the header promises 40.
        writeFile(root_ / "short-data.png", withTallerHeader(encodePng(half), 40));
        // One pixel over the limit on one side, with a matching header and data, so size is the
        // sole reason to refuse it.
        writeFile(root_ / "too-wide.png",
                  encodePng(makeFixture(Kind::Rgba, engine::MaxPictureSide + 1, 1)));
        writeFile(root_ / "too-tall.png",
                  encodePng(makeFixture(Kind::Grey, 1, engine::MaxPictureSide + 1)));
        writeFile(root_ / "claims-16384.png", claimingSize(16384, 16384));
        // 0x7fffffff is the largest side the PNG format allows.
        writeFile(root_ / "claims-most.png", claimingSize(0x7fffffffu, 0x7fffffffu));
        for (const FormatCase& c : formatCases()) writeFile(root_ / c.file, encodePng(c.fixture));
        // Separate names are needed because the cache loads a name once; 24 names make 24 decodes.
        for (int i = 0; i < 24; ++i) {
            writeFile(root_ / ("many" + std::to_string(i) + ".png"), size);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(folder_); }

    // GoogleTest makes a new fixture object for each test, so cache_ starts empty and just needs
    // its root.
    void SetUp() override { cache_.setAssetRoot(root_); }

    // The ASSERT checks leave this function, not the test that called it. They must come before
    // the copy below, which reads width * height * 4 bytes from the texture and relies on the size
    // being right.
    static void expectPixels(const engine::Texture& texture, const Fixture& f) {
        ASSERT_EQ(texture.width(), f.width);
        ASSERT_EQ(texture.height(), f.height);
        const std::uint8_t* pixels = texture.pixels();
        ASSERT_NE(pixels, nullptr);
        const Bytes actual(pixels, pixels + f.expected.size());
        // Past this line the two vectors have equal length and differ somewhere, so the mismatch
        // found below always points at a real byte.
        if (actual == f.expected) return;
        const auto [mismatch, unused] =
            std::mismatch(actual.begin(), actual.end(), f.expected.begin());
        const auto at = static_cast<int>(mismatch - actual.begin());
        // Turns the byte offset into a position. With a width of 100, offset 821 is pixel 205, so
        // x is 5, y is 2 and the channel is 1. The braces with int make the bytes print as numbers
        // and not as characters.
        ADD_FAILURE() << "first differing byte " << at << " (x " << at / 4 % f.width << ", y "
                      << at / 4 / f.width << ", channel " << at % 4 << "): " << int{*mismatch}
                      << " instead of " << int{f.expected[static_cast<std::size_t>(at)]};
    }

    static inline fs::path folder_;
    static inline fs::path root_;
    engine::TextureCache cache_;
};

// Reuses the files and helpers of the base class and runs its tests once for each decoder.
class TextureDecoderTest : public TextureCacheTest,
                           public testing::WithParamInterface<PngDecoder> {};

TEST_P(TextureDecoderTest, EveryFormatDecodesToTheSameRgba) {
    for (const bool background : {true, false}) {
        // A new cache for each mode, so no texture from the earlier pass can be handed back.
        engine::TextureCache cache;
        cache.setAssetRoot(root_);
        cache.setDecoder(GetParam());
        cache.setDecodeInBackground(background);
        enginetest::LogCapture log;
        std::vector<std::shared_ptr<engine::Texture>> textures;
        // Starts all the loads before any pixels are read, so that in background mode several
        // decodes can be outstanding together. The comparison below allows no delay, so pixels()
        // has to wait for its own decode.
        for (const FormatCase& c : formatCases()) textures.push_back(cache.load(c.file));
        for (std::size_t i = 0; i < textures.size(); ++i) {
            SCOPED_TRACE(std::string(formatCases()[i].file) +
                         (background ? " background" : " in place"));
            expectPixels(*textures[i], formatCases()[i].fixture);
        }
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_P(TextureDecoderTest, DataShortOfTheHeaderFailsInTheDecodeAndKeepsTheSize) {
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "background" : "in place");
        engine::TextureCache cache;
        cache.setAssetRoot(root_);
        cache.setDecoder(GetParam());
        cache.setDecodeInBackground(background);
        enginetest::LogCapture log;
        // The header is sound, so load() gives a texture with the promised size; the missing rows
        // come to light in the decode.
        const auto texture = cache.load("short-data.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->width(), 100);
        EXPECT_EQ(texture->height(), 40);
        EXPECT_EQ(texture->pixels(), nullptr);
        // Asked a second time on purpose: the single log line expected below shows that a failed
        // decode is reported once, not on each call.
        EXPECT_EQ(texture->pixels(), nullptr);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].priority, engine::LogPriority::Error);
        EXPECT_EQ(lines[0].tag, "textures");
        EXPECT_NE(lines[0].text.find("\"short-data.png\""), std::string::npos) << lines[0].text;
    }
}

// The decoders on their own, past the cache's header check: each refuses from the header,
// before the pixels, so a file whose data is far shorter than its size fails the same way.
TEST_P(TextureDecoderTest, EachDecoderRefusesAPictureLargerThanTheLimitFromItsHeader) {
    const std::uint32_t over = engine::MaxPictureSide + 1;
    const struct {
        const char* what;
        Bytes file;
        std::uint32_t width, height;
    } cases[] = {
        {"too wide", encodePng(makeFixture(Kind::Rgba, static_cast<int>(over), 1)), over, 1},
        {"too tall", encodePng(makeFixture(Kind::Grey, 1, static_cast<int>(over))), 1, over},
        {"claims 16384 x 16384", claimingSize(16384, 16384), 16384, 16384},
        {"claims 20000 x 3", claimingSize(20000, 3), 20000, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::PixelBuffer pixels;
        std::string error;
        // The size passed in agrees with the header of the file, so a refusal cannot stem from a
        // difference between the two.
        EXPECT_FALSE(engine::decodePng(GetParam(), c.file, static_cast<int>(c.width),
                                       static_cast<int>(c.height), pixels, error));
        EXPECT_EQ(pixels, nullptr);
        // For the first case this reads "too large: 4097 x 1 pixels, more than 4096 a side".
        EXPECT_EQ(error, "too large: " + std::to_string(c.width) + " x " +
                             std::to_string(c.height) + " pixels, more than " +
                             std::to_string(engine::MaxPictureSide) + " a side");
    }
}

// The last argument names the tests after the decoder instead of its index, so a failure shows
// which decoder it was.
INSTANTIATE_TEST_SUITE_P(AllDecoders, TextureDecoderTest,
                         testing::Values(PngDecoder::Stb, PngDecoder::Libpng, PngDecoder::Spng),
                         [](const auto& test) { return decoderName(test.param); });

TEST_F(TextureCacheTest, SizeComesFromTheHeaderBeforeThePixelsAreAskedFor) {
    const auto texture = cache_.load("picture.png");
    EXPECT_EQ(texture->name(), "picture.png");
    EXPECT_EQ(texture->width(), 100);
    EXPECT_EQ(texture->height(), 40);
    EXPECT_FALSE(texture->isEmpty());
    expectPixels(*texture, sizeFixture());
}

TEST_F(TextureCacheTest, LoadsEachFileOnceAndListsNamesSorted) {
    const auto first = cache_.load("b.png");
    // Compares the shared pointers, so the second load must return the same object and not an
    // equal copy.
    EXPECT_EQ(cache_.load("b.png"), first);
    cache_.load("sub/c.png");
    cache_.load("a.png");
    EXPECT_TRUE(cache_.contains("a.png"));
    // The file exists on disk but this cache was never asked for it.
    EXPECT_FALSE(cache_.contains("picture.png"));
    EXPECT_EQ(cache_.names(), (std::vector<std::string>{"a.png", "b.png", "sub/c.png"}));
}

TEST_F(TextureCacheTest, ClearEmptiesTheCacheButAHeldTextureKeepsItsPixels) {
    const auto held = cache_.load("picture.png");
    cache_.clear();
    EXPECT_FALSE(cache_.contains("picture.png"));
    EXPECT_TRUE(cache_.names().empty());
    expectPixels(*held, sizeFixture());
    const auto reloaded = cache_.load("picture.png");
    // The old texture is still held, so its address cannot have been reused and different pointers
    // prove a new object.
    EXPECT_NE(reloaded, held);
    EXPECT_NE(reloaded->id(), held->id());
    expectPixels(*reloaded, sizeFixture());
}

TEST_F(TextureCacheTest, TexturesOutliveTheCacheWithDecodesStillQueued) {
    std::vector<std::shared_ptr<engine::Texture>> textures;
    {
        engine::TextureCache cache;
        cache.setAssetRoot(root_);
        // The cache is destroyed at the end of this scope before any pixels are asked for, so
        // decodes still to be done must not depend on it.
        for (int i = 0; i < 24; ++i)
            textures.push_back(cache.load("many" + std::to_string(i) + ".png"));
    }
    for (const auto& texture : textures) expectPixels(*texture, sizeFixture());
}

// The name is a std::string because one case builds an absolute path at run time. The reason is
// the tail of the expected log line.
struct FailureCase {
    std::string name;
    const char* reason;
};

TEST_F(TextureCacheTest, UnusableFilesGiveOneErrorLineAndAnEmptyTextureNotCached) {
    // The cases that point at outside.png name a good picture: from the root,
    // "sub/../../outside.png" steps into sub, back out, and then above the root. The damaged files
    // here fail in load() itself and get size 0, unlike short-data.png, which keeps its size.
    const FailureCase cases[] = {
        {"absent.png", "file not found"},
        {"sub", "file not found"},
        {"", "file not found"},
        {"../outside.png", "file not found"},
        {"sub/../../outside.png", "file not found"},
        {(folder_ / "outside.png").string(), "file not found"},
        {"noise.png", "not a PNG"},
        {"empty.png", "not a PNG"},
        {"truncated.png", "truncated or corrupt"},
        {"header-only.png", "truncated or corrupt"},
        {"signature-only.png", "truncated or corrupt"},
        {"too-wide.png", "too large: 4097 x 1 pixels, more than 4096 a side"},
        {"too-tall.png", "too large: 1 x 4097 pixels, more than 4096 a side"},
        {"claims-16384.png", "too large: 16384 x 16384 pixels, more than 4096 a side"},
        {"claims-most.png", "too large: 2147483647 x 2147483647 pixels, more than 4096 a side"},
    };
    for (const PngDecoder decoder : {PngDecoder::Stb, PngDecoder::Libpng, PngDecoder::Spng}) {
        // One cache can serve all three decoders because none of these names stays in it.
        cache_.setDecoder(decoder);
        for (const FailureCase& c : cases) {
            SCOPED_TRACE(c.name + " with " + decoderName(decoder));
            for (int attempt = 0; attempt < 2; ++attempt) {  // not cached: the second tries again
                // A new capture for each attempt, so the second load has to log its own line.
                enginetest::LogCapture log;
                const auto texture = cache_.load(c.name);
                ASSERT_NE(texture, nullptr);
                EXPECT_TRUE(texture->isEmpty());
                EXPECT_EQ(texture->width(), 0);
                EXPECT_EQ(texture->height(), 0);
                EXPECT_EQ(texture->pixels(), nullptr);
                EXPECT_FALSE(cache_.contains(c.name));
                const auto lines = log.lines();
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0].priority, engine::LogPriority::Error);
                EXPECT_EQ(lines[0].tag, "textures");
                EXPECT_EQ(lines[0].text, "cannot load picture \"" + c.name + "\": " + c.reason);
            }
        }
    }
    EXPECT_TRUE(cache_.names().empty());
}

TEST(TextureTest, EveryTextureHasItsOwnId) {
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    std::set<std::uint64_t> ids;
    for (int i = 0; i < 3; ++i) {
        // These textures are destroyed at once, so the count of 6 also requires that an id is not
        // used again after its texture is gone.
        ids.insert(engine::Texture::makeEmpty("e")->id());
        ids.insert(engine::Texture::fromPixels("p", 1, 1, pixel)->id());
    }
    EXPECT_EQ(ids.size(), 6u);
}

TEST(TextureTest, FromPixelsKeepsItsOwnCopy) {
    std::vector<std::uint8_t> rgba(3 * 2 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<std::uint8_t>(i * 9);
    const auto texture = engine::Texture::fromPixels("made", 3, 2, rgba.data());
    const std::vector<std::uint8_t> copy = rgba;
    // Wipes the source after the texture was made; a texture that merely pointed at it would now
    // show zeros.
    std::fill(rgba.begin(), rgba.end(), 0);
    EXPECT_EQ(texture->name(), "made");
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    ASSERT_NE(texture->pixels(), nullptr);
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), texture->pixels()));
}

TEST(TextureTest, EmptyTexturesHaveNoSizeAndNoPixels) {
    const std::uint8_t pixel[4] = {};
    // A zero width or null pixels give the same result as makeEmpty(): the height of 5 and the 2 x
    // 2 size asked for are both reported as 0.
    for (const auto& texture :
         {engine::Texture::makeEmpty("gone.png"), engine::Texture::fromPixels("z", 0, 5, pixel),
          engine::Texture::fromPixels("n", 2, 2, nullptr)}) {
        EXPECT_TRUE(texture->isEmpty());
        EXPECT_EQ(texture->width(), 0);
        EXPECT_EQ(texture->height(), 0);
        EXPECT_EQ(texture->pixels(), nullptr);
    }
}

}  // namespace
