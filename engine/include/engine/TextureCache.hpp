#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Texture.hpp"

namespace engine {

enum class PngDecoder { Stb, Libpng, Spng };

// On the game's own pictures (smooth fills, large flat areas) stb_image decodes a full-screen
// layer about 2.4 times as fast as the other two, which makes a change of screen fit in a
// frame; on grainy pictures with the decode pool the three are about even
// (bench/PictureLoadBench.cpp, bench/HostDrawBench.cpp).
inline constexpr PngDecoder DefaultPngDecoder = PngDecoder::Stb;

// The longest side of a picture the cache takes. It is what a phone's graphics can be relied
// on to hold as one texture (OpenGL ES 3.0 promises 2048, phones of the last decade take
// 4096 or more), and it keeps one picture to 64 MiB of pixels: a small PNG file that claims
// more would otherwise ask for gigabytes at its first draw. The game's largest pictures,
// the full-screen layers, are 640 x 1150.
inline constexpr int MaxPictureSide = 4096;

class DecodePool;

// Loads each picture file once, by its plain name under one asset root. Pixels are decoded
// on a few worker threads that the cache starts on first need and joins when it goes, the
// largest pictures first; a texture that nothing holds any more when its turn comes (the
// cache emptied, its screen gone) is dropped from their queue undecoded.
class TextureCache {
public:
    TextureCache();
    ~TextureCache();

    void setAssetRoot(std::filesystem::path root);
    const std::filesystem::path& assetRoot() const { return root_; }

    // The picture of that name, loaded on first use. A missing or undecodable file, or a
    // picture of more than MaxPictureSide a side, gives one error line naming it and an
    // empty texture (never null); it is not cached, so a later call tries again. A name
    // with ".." parts or an absolute one counts as missing.
    // A file whose chunks are whole but whose pixel data is broken fails only in the decode:
    // that texture keeps its size, its pixels() is nullptr, and the decode logs the line.
    std::shared_ptr<Texture> load(const std::string& name);

    // Drops every cached texture; nodes keep the textures they show.
    void clear();
    bool contains(const std::string& name) const;
    std::vector<std::string> names() const;  // sorted

    // Runs `job` on one of the decode threads, ranked by `pixels` among the decodes (the
    // largest first), or at once on the calling thread when there are none. For work on
    // pictures that a drawer would otherwise do on the main thread.
    void runInBackground(std::function<void()> job, std::uint64_t pixels);

    // Which decoder new loads use; for measurements.
    void setDecoder(PngDecoder decoder) { decoder_ = decoder; }
    PngDecoder decoder() const { return decoder_; }
    // Off: pixels are decoded on the calling thread inside load().
    void setDecodeInBackground(bool on) { background_ = on; }

private:
    DecodePool* decodePool();  // nullptr when no thread could be started

    std::filesystem::path root_;
    std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
    PngDecoder decoder_ = DefaultPngDecoder;
    bool background_ = true;
    std::unique_ptr<DecodePool> pool_;  // started by the first background load
};

}  // namespace engine
