#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// A picture loaded from a file. Its size comes from the file's header at load time; its
// pixels (RGBA, 8 bits a channel, rows top to bottom, straight alpha) are decoded on a
// worker thread and are ready at the latest when pixels() returns.
class Texture {
public:
    virtual ~Texture() = default;

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    // An empty texture (missing or undecodable file) has size 0 x 0 and no pixels.
    bool isEmpty() const { return width_ == 0 || height_ == 0; }

    // Waits for the decode if needed; nullptr for an empty texture or a failed decode.
    virtual const std::uint8_t* pixels() const = 0;

    // Any change of the pixels (or of a drawer's copy of them) bumps this.
    std::uint64_t id() const { return id_; }

    // A texture that shows nothing, for a missing picture.
    [[nodiscard]] static std::shared_ptr<Texture> makeEmpty(std::string name);
    // A texture over pixels already in memory (tests, generated pictures).
    [[nodiscard]] static std::shared_ptr<Texture> fromPixels(std::string name, int width,
                                                             int height, const std::uint8_t* rgba);

protected:
    Texture(std::string name, int width, int height);

private:
    std::string name_;
    int width_;
    int height_;
    std::uint64_t id_;
};

}  // namespace engine
