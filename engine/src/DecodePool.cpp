/*
 * Runs jobs and texture decodes on worker threads, largest first. Both post() forms go through
 * push(), which numbers the work and puts it on a heap; work() takes the top off and runs it after
 * letting go of the lock, so posting does not wait for a decode. The queue, the counter and the
 * stop flag are shared under mutex_.
 */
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
        // Set under the lock, so that a worker between testing its condition and falling asleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

bool DecodePool::comesLater(const Work& a, const Work& b) {
    // The heap keeps its greatest element on top, so "less" means served later: of (100 pixels,
    // order 0), (400, 1) and (400, 2), the orders leave as 1, 2, 0.
    return a.pixels != b.pixels ? a.pixels < b.pixels : a.order > b.order;
}

void DecodePool::push(Work work) {
    {
        std::lock_guard lock(mutex_);
        work.order = posted_++;
        queue_.push_back(std::move(work));
        std::push_heap(queue_.begin(), queue_.end(), comesLater);
    }
    wake_.notify_one();
}

void DecodePool::post(const std::shared_ptr<const FileTexture>& texture) {
    const auto pixels = static_cast<std::uint64_t>(texture->width()) *
                        static_cast<std::uint64_t>(texture->height());
    push({pixels, 0, texture, {}});
}

void DecodePool::post(std::function<void()> job, std::uint64_t pixels) {
    push({pixels, 0, {}, std::move(job)});
}

unsigned DecodePool::defaultThreadCount() {
    // hardware_concurrency() may return 0 when the count is unknown; the lower bound turns that
    // into 1.
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void DecodePool::work() {
    for (;;) {
        Work next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to do
            std::pop_heap(queue_.begin(), queue_.end(), comesLater);
            next = std::move(queue_.back());
            queue_.pop_back();
        }
        if (next.job) {
            next.job();
            continue;
        }
        // Held for the length of the decode, so that a holder letting go meanwhile is safe.
        if (const auto texture = next.texture.lock()) texture->decode();
    }
}

}  // namespace engine
