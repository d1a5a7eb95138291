#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DecodePool.hpp"
#include "FileTexture.hpp"
#include "engine/Log.hpp"

namespace {

// Not a PNG: its decode fails with one error line naming it, which is how a test sees that a
// texture was decoded.
std::shared_ptr<engine::FileTexture> undecodable(const std::string& name, int width = 1,
                                                 int height = 1) {
    return std::make_shared<engine::FileTexture>(
        name, width, height, std::vector<std::uint8_t>(16, 0x55), engine::PngDecoder::Stb);
}

// Keeps every log line, and holds the thread that logs the line naming `gate` until opened:
// a worker stopped in the middle of a decode, so that what is posted after it stays queued.
// Nothing else may log while the worker is held (the log's lock is taken).
class GatedLog {
public:
    explicit GatedLog(std::string gate)
        : gate_('"' + std::move(gate) + '"'),
          previous_(engine::setLogSink(
              [this](engine::LogPriority, std::string_view, std::string_view text) {
                  std::unique_lock lock(mutex_);
                  lines_.emplace_back(text);
                  if (text.find(gate_) == std::string_view::npos) return;
                  held_ = true;
                  changed_.notify_all();
                  changed_.wait(lock, [this] { return open_; });
              })) {}
    ~GatedLog() {
        open();
        engine::setLogSink(std::move(previous_));
    }
    GatedLog(const GatedLog&) = delete;
    GatedLog& operator=(const GatedLog&) = delete;

    void waitUntilHeld() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    // The names in quotes of the lines so far, in the order they came.
    std::vector<std::string> namesInOrder() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (const std::string& line : lines_) {
            const auto open = line.find('"');
            const auto close = line.find('"', open + 1);
            if (open != std::string::npos && close != std::string::npos)
                names.push_back(line.substr(open + 1, close - open - 1));
        }
        return names;
    }
    bool hasLineNaming(const std::string& name) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) {
            return line.find('"' + name + '"') != std::string::npos;
        });
    }

private:
    const std::string gate_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool held_ = false;
    bool open_ = false;
    engine::LogSink previous_;  // last: the sink above may run as soon as it is installed
};

// A screen's pictures queued behind a busy worker, the screen gone before the worker gets to
// them: the queue must neither keep them alive nor decode them. What is still held is
// decoded, by the latest when the pool goes.
TEST(DecodePoolTest, ATextureNothingElseHoldsIsFreedAtOnceAndNeverDecoded) {
    GatedLog log("busy.png");
    const auto kept = undecodable("kept.png");
    std::vector<std::weak_ptr<engine::FileTexture>> dropped;
    {
        engine::DecodePool pool(1);
        const auto busy = undecodable("busy.png");
        pool.post(busy);
        log.waitUntilHeld();
        std::vector<std::shared_ptr<engine::FileTexture>> screen;
        for (const char* name : {"gone-1.png", "gone-2.png", "gone-3.png"}) {
            screen.push_back(undecodable(name));
            pool.post(screen.back());
        }
        pool.post(kept);
        dropped.assign(screen.begin(), screen.end());
        screen.clear();
        for (const auto& texture : dropped) {
            EXPECT_TRUE(texture.expired()) << "the queue keeps a texture alive";
        }
        log.open();
    }
    EXPECT_TRUE(log.hasLineNaming("busy.png"));
    EXPECT_TRUE(log.hasLineNaming("kept.png")) << "a held texture is decoded by the pool";
    for (const char* name : {"gone-1.png", "gone-2.png", "gone-3.png"}) {
        EXPECT_FALSE(log.hasLineNaming(name)) << name << " was decoded with nothing holding it";
    }
}

// Work queued behind a busy worker goes largest first, by its pixels, and equal work in the
// order it came: a screen's full-window picture is not left waiting behind its buttons.
TEST(DecodePoolTest, TheLargestQueuedWorkGoesFirst) {
    GatedLog log("busy.png");
    const std::vector<std::shared_ptr<engine::FileTexture>> queued{
        undecodable("button.png", 100, 100), undecodable("background.png", 640, 1136),
        undecodable("card-1.png", 290, 330), undecodable("card-2.png", 290, 330)};
    {
        engine::DecodePool pool(1);
        const auto busy = undecodable("busy.png");
        pool.post(busy);
        log.waitUntilHeld();
        for (const auto& texture : queued) pool.post(texture);
        pool.post([] { engine::logError("test", "job \"stretch.png\""); }, 300 * 300);
        log.open();
    }
    EXPECT_EQ(log.namesInOrder(),
              (std::vector<std::string>{"busy.png", "background.png", "card-1.png", "card-2.png",
                                        "stretch.png", "button.png"}));
}

}  // namespace
