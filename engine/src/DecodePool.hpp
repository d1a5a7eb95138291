#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class FileTexture;

// A few worker threads for picture decoding. The queue holds its textures weakly: a texture
// that nothing else holds by the time a worker reaches it is dropped undecoded, so the
// pictures of a screen that has already gone cost neither a decode nor their file's memory.
// The destructor decodes what is still queued and held, then joins.
class DecodePool {
public:
    explicit DecodePool(unsigned threadCount);
    ~DecodePool();
    DecodePool(const DecodePool&) = delete;
    DecodePool& operator=(const DecodePool&) = delete;

    void post(const std::shared_ptr<const FileTexture>& texture);

    // min(hardware threads, 8), at least one.
    static unsigned defaultThreadCount();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::weak_ptr<const FileTexture>> queue_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

}  // namespace engine
