#include "FileTexture.hpp"

#include <utility>

#include "engine/Log.hpp"

namespace engine {

FileTexture::FileTexture(std::string name, int width, int height, std::vector<std::uint8_t> file,
                         PngDecoder decoder)
    : Texture(std::move(name), width, height), decoder_(decoder), file_(std::move(file)) {}

const std::uint8_t* FileTexture::pixels() const {
    if (!ready_.load(std::memory_order_acquire)) {
        decode();
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return state_ == State::Done; });
    }
    return pixels_.get();
}

void FileTexture::decode() const {
    {
        std::lock_guard lock(mutex_);
        if (state_ != State::Waiting) return;
        state_ = State::Decoding;
    }
    // Only the thread that moved the state to Decoding touches file_ and pixels_ until Done.
    PixelBuffer decoded;
    try {
        std::string error;
        if (!decodePng(decoder_, file_, width(), height(), decoded, error)) {
            logError("textures", "cannot decode picture \"" + name() + "\": " + error);
        }
    } catch (...) {
        decoded.reset();  // out of memory for a message: the picture shows nothing
    }
    {
        std::lock_guard lock(mutex_);
        pixels_ = std::move(decoded);
        std::vector<std::uint8_t>().swap(file_);
        state_ = State::Done;
        ready_.store(true, std::memory_order_release);
    }
    done_.notify_all();
}

}  // namespace engine
