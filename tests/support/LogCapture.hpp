#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Log.hpp"

namespace enginetest {

struct LogLine {
    engine::LogPriority priority;
    std::string tag;
    std::string text;
};

// Collects every log line while it lives, from any thread, then puts the previous sink back.
class LogCapture {
public:
    LogCapture()
        : previous_(engine::setLogSink(
              [this](engine::LogPriority priority, std::string_view tag, std::string_view text) {
                  std::lock_guard lock(mutex_);
                  lines_.push_back({priority, std::string(tag), std::string(text)});
              })) {}
    ~LogCapture() { engine::setLogSink(std::move(previous_)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // The lines whose text holds `part`.
    std::vector<LogLine> linesContaining(std::string_view part) const {
        std::lock_guard lock(mutex_);
        std::vector<LogLine> found;
        for (const LogLine& line : lines_) {
            if (line.text.find(part) != std::string::npos) found.push_back(line);
        }
        return found;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    engine::LogSink previous_;  // last: the sink above may run as soon as it is installed
};

}  // namespace enginetest
