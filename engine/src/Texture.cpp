/*
 * Gives textures their name, size and unique id, and builds the two plain kinds: an empty one
 * without pixels and one that owns a copy of RGBA pixels in memory.
 */
#include "engine/Texture.hpp"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

namespace engine {

namespace {

// Relaxed order is enough, since the atomic step alone keeps ids distinct across threads. The
// first texture gets 1.
std::atomic<std::uint64_t> nextTextureId{1};

class EmptyTexture final : public Texture {
public:
    explicit EmptyTexture(std::string name) : Texture(std::move(name), 0, 0) {}
    const std::uint8_t* pixels() const override { return nullptr; }
};

class MemoryTexture final : public Texture {
public:
    // Copies four bytes a pixel, 24 for a 2 by 3 picture. The cast comes first so that the product
    // is not computed in int.
    MemoryTexture(std::string name, int width, int height, const std::uint8_t* rgba)
        : Texture(std::move(name), width, height),
          pixels_(rgba, rgba + static_cast<std::size_t>(width) * height * 4) {}
    const std::uint8_t* pixels() const override { return pixels_.data(); }

private:
    std::vector<std::uint8_t> pixels_;
};

}  // namespace

Texture::Texture(std::string name, int width, int height)
    : name_(std::move(name)),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      id_(nextTextureId.fetch_add(1, std::memory_order_relaxed)) {}

std::shared_ptr<Texture> Texture::makeEmpty(std::string name) {
    return std::make_shared<EmptyTexture>(std::move(name));
}

std::shared_ptr<Texture> Texture::fromPixels(std::string name, int width, int height,
                                             const std::uint8_t* rgba) {
    // Unusable input gives an empty texture, not a null pointer. This test also keeps negative
    // sizes out of the byte count in MemoryTexture.
    if (width <= 0 || height <= 0 || rgba == nullptr) return makeEmpty(std::move(name));
    return std::make_shared<MemoryTexture>(std::move(name), width, height, rgba);
}

}  // namespace engine
