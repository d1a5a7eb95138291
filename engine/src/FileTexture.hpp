#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "PngDecode.hpp"
#include "engine/Texture.hpp"

namespace engine {

// A picture whose size is known from its header and whose pixels are decoded once, by
// whichever comes first: a pool worker running decode() or a caller of pixels().
class FileTexture final : public Texture {
public:
    FileTexture(std::string name, int width, int height, std::vector<std::uint8_t> file,
                PngDecoder decoder);

    const std::uint8_t* pixels() const override;

    // Decodes unless another thread has started already; safe from any thread.
    void decode() const;

private:
    enum class State { Waiting, Decoding, Done };

    PngDecoder decoder_;
    mutable std::mutex mutex_;
    mutable std::condition_variable done_;
    mutable State state_ = State::Waiting;
    mutable std::atomic<bool> ready_{false};  // lets pixels() skip the lock once decoded
    mutable std::vector<std::uint8_t> file_;  // the PNG bytes, dropped after the decode
    mutable PixelBuffer pixels_;
};

}  // namespace engine
