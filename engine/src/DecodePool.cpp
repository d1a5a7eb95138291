#include "DecodePool.hpp"

#include <algorithm>
#include <utility>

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

void DecodePool::post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

unsigned DecodePool::defaultThreadCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void DecodePool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace engine
