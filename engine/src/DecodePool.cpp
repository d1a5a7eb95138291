#include "DecodePool.hpp"

#include <algorithm>
#include <utility>

#include "FileTexture.hpp"

namespace engine {

DecodePool::DecodePool(unsigned threadCount) {
    threadCount = std::max(threadCount, 1u);
    threads_.reserve(threadCount);
    try {
        for (unsigned i = 0; i < threadCount; ++i) threads_.emplace_back([this] { work(); });
    } catch (...) {
        // Fewer threads than asked for still drain the queue; with none there is no pool.
        if (threads_.empty()) throw;
    }
}

DecodePool::~DecodePool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

void DecodePool::post(const std::shared_ptr<const FileTexture>& texture) {
    {
        std::lock_guard lock(mutex_);
        queue_.emplace_back(texture);
    }
    wake_.notify_one();
}

unsigned DecodePool::defaultThreadCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void DecodePool::work() {
    for (;;) {
        std::weak_ptr<const FileTexture> queued;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to decode
            queued = std::move(queue_.front());
            queue_.pop_front();
        }
        // Held for the length of the decode, so that a holder letting go meanwhile is safe.
        if (const auto texture = queued.lock()) texture->decode();
    }
}

}  // namespace engine
