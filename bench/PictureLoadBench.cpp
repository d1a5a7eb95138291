// How long one screen's pictures take from files to pixels, per decoder, with the decode
// pool and on the calling thread alone. Target: the whole set ready within one 60 Hz frame.

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/TextureCache.hpp"

namespace {

namespace fs = std::filesystem;
using engine::PngDecoder;

// Small fixed-seed generator, so every run measures the same bytes.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    float unit() { return static_cast<float>(next() & 0xffff) / 65535.0f; }

private:
    std::uint32_t state_;
};

struct Disc {
    float x, y, radius;
    float r, g, b;
};

std::uint8_t toByte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// A gradient ground, a few discs with edges softened over a few pixels, and grain of +-4 on
// grainPercent of the pixels. A background is opaque; a piece is transparent outside its discs.
std::vector<std::uint8_t> makePicture(int width, int height, bool opaque, int grainPercent,
                                      std::uint32_t seed) {
    Lcg random(seed);
    std::vector<Disc> discs(3 + random.next() % 4);
    const float side = static_cast<float>(std::min(width, height));
    for (Disc& d : discs) {
        d = {random.unit() * static_cast<float>(width),
             random.unit() * static_cast<float>(height),
             side * (0.15f + 0.3f * random.unit()),
             255 * random.unit(),
             255 * random.unit(),
             255 * random.unit()};
    }
    const float softness = 3.0f;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            float r = 255 * fx / static_cast<float>(width);
            float g = 255 * fy / static_cast<float>(height);
            float b = 128 + 100 * std::sin(0.02f * (fx + fy));
            float coverage = 0;
            for (const Disc& d : discs) {
                const float distance = std::hypot(fx - d.x, fy - d.y);
                const float inside = std::clamp((d.radius - distance) / softness, 0.0f, 1.0f);
                r += (d.r - r) * inside;
                g += (d.g - g) * inside;
                b += (d.b - b) * inside;
                coverage = std::max(coverage, inside);
            }
            const bool grainy = static_cast<int>(random.next() % 100) < grainPercent;
            const float noise = grainy ? static_cast<float>(random.next() % 9) - 4 : 0.0f;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = toByte(r + noise);
            p[1] = toByte(g + noise);
            p[2] = toByte(b + noise);
            p[3] = opaque ? 255 : toByte(255 * coverage);
        }
    }
    return rgba;
}

bool writePng(const fs::path& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

// Three full-screen backgrounds and 37 pieces from 100 x 100 to 260 x 260, written once.
// Grain costs the decoders most: it leaves the compressor few repeats to find.
struct PictureSet {
    fs::path root;
    std::vector<std::string> names;
    double megapixels = 0;
    double fileMegabytes = 0;

    explicit PictureSet(int grainPercent) {
        root = fs::temp_directory_path() / ("picture-load-bench-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(grainPercent));
        fs::create_directories(root);
        const auto add = [this, grainPercent](int width, int height, bool opaque) {
            const std::string name = "picture" + std::to_string(names.size()) + ".png";
            const auto seed = static_cast<std::uint32_t>(names.size() * 7919 + 1);
            const auto rgba = makePicture(width, height, opaque, grainPercent, seed);
            if (!writePng(root / name, width, height, rgba)) {
                throw std::runtime_error("cannot write " + name);
            }
            names.push_back(name);
            fileMegabytes += static_cast<double>(fs::file_size(root / name)) / 1e6;
            megapixels += width * static_cast<double>(height) / 1e6;
        };
        for (int i = 0; i < 3; ++i) add(640, 1136, true);
        for (int i = 0; i < 37; ++i) {
            const int side = 100 + (160 * i) / 36;
            add(side, side, false);
        }
    }
    ~PictureSet() { fs::remove_all(root); }
};

const PictureSet& pictureSet(int grainPercent) {
    static std::map<int, std::unique_ptr<PictureSet>> sets;
    auto& set = sets[grainPercent];
    if (!set) set = std::make_unique<PictureSet>(grainPercent);
    return *set;
}

void loadWholeSet(benchmark::State& state, PngDecoder decoder, bool background) {
    const PictureSet& set = pictureSet(static_cast<int>(state.range(0)));
    engine::TextureCache cache;
    cache.setAssetRoot(set.root);
    cache.setDecoder(decoder);
    cache.setDecodeInBackground(background);
    std::vector<std::shared_ptr<engine::Texture>> textures;
    textures.reserve(set.names.size());
    for (auto _ : state) {
        for (const std::string& name : set.names) textures.push_back(cache.load(name));
        for (const auto& texture : textures) {
            if (texture->pixels() == nullptr) state.SkipWithError("a picture did not decode");
        }
        // Letting go of the last screen's pictures is not part of loading this one.
        state.PauseTiming();
        cache.clear();
        textures.clear();
        state.ResumeTiming();
    }
    using benchmark::Counter;
    state.counters["pictures"] = static_cast<double>(set.names.size());
    state.counters["MPix"] = set.megapixels;
    state.counters["file_MB"] = set.fileMegabytes;
    // An inverted rate of megapixels: seconds of wall time per megapixel.
    state.counters["per_MPix"] =
        Counter(set.megapixels, Counter::kIsIterationInvariantRate | Counter::kInvert);
}

void withPool(benchmark::State& state, PngDecoder decoder) { loadWholeSet(state, decoder, true); }

void onOneThread(benchmark::State& state, PngDecoder decoder) {
    loadWholeSet(state, decoder, false);
}

// With repetitions: on a shared machine the quickest run is the steadiest figure.
double fastestRun(const std::vector<double>& runs) {
    return runs.empty() ? 0.0 : *std::min_element(runs.begin(), runs.end());
}

}  // namespace

// Argument: the share of grainy pixels in percent; 10 for drawn pictures, 100 for the worst.
#define PICTURE_BENCHMARK(function, name, decoder) \
    BENCHMARK_CAPTURE(function, name, decoder)     \
        ->ArgName("grain_pct")                     \
        ->Arg(10)                                  \
        ->Arg(100)                                 \
        ->UseRealTime()                            \
        ->ComputeStatistics("min", fastestRun)     \
        ->Unit(benchmark::kMillisecond)

PICTURE_BENCHMARK(withPool, stb, PngDecoder::Stb);
PICTURE_BENCHMARK(withPool, libpng, PngDecoder::Libpng);
PICTURE_BENCHMARK(withPool, spng, PngDecoder::Spng);
PICTURE_BENCHMARK(onOneThread, stb, PngDecoder::Stb);
PICTURE_BENCHMARK(onOneThread, libpng, PngDecoder::Libpng);
PICTURE_BENCHMARK(onOneThread, spng, PngDecoder::Spng);

BENCHMARK_MAIN();
