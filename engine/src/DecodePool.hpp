#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class FileTexture;

// A few worker threads for picture decoding and other work on pictures. The largest work
// goes first (by its count of pixels; equal ones in the order they came), so that the
// picture a screen waits for longest starts first. The queue holds its textures weakly: a
// texture that nothing else holds by the time a worker reaches it is dropped undecoded, so
// the pictures of a screen that has already gone cost neither a decode nor their file's
// memory. The destructor does what is still queued (and, for textures, held), then joins.
class DecodePool {
public:
    explicit DecodePool(unsigned threadCount);
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    void post(const std::shared_ptr<const FileTexture>& texture);
    // Runs `job` on a worker; `pixels` ranks it among the decodes.
    void post(std::function<void()> job, std::uint64_t pixels);

    // min(hardware threads, 8), at least one.
    static unsigned defaultThreadCount();

private:
    struct Work {
        std::uint64_t pixels;
        std::uint64_t order;
        std::weak_ptr<const FileTexture> texture;  // or else
        std::function<void()> job;
    };
    static bool comesLater(const Work& a, const Work& b);
    void push(Work work);
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Work> queue_;  // a heap: the next work on top
    std::uint64_t posted_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
