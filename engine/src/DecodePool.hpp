#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

// A few worker threads for picture decoding. The destructor runs what is still queued, then
// joins, so every job posted is run exactly once.
class DecodePool {
public:
    explicit DecodePool(unsigned threadCount);
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    // A job must not throw.
    void post(std::function<void()> job);

    // min(hardware threads, 8), at least one.
    static unsigned defaultThreadCount();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
