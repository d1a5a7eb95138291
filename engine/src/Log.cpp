#include "engine/Log.hpp"

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

namespace engine {

namespace {

// One lock for the sink and its calls: lines from worker threads never interleave, and once
// setLogSink returns the old sink is no longer running. A sink must not log itself.
std::mutex& sinkMutex() {
    static std::mutex mutex;
    return mutex;
}

LogSink& currentSink() {
    static LogSink sink;  // empty: the default sink
    return sink;
}

void writeToStandardError(LogPriority priority, std::string_view tag, std::string_view text) {
    std::string line;
    line.reserve(tag.size() + text.size() + 4);
    line += logPriorityLetter(priority);
    line += '/';
    line += tag;
    line += ": ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void log(LogPriority priority, std::string_view tag, std::string_view text) {
    std::lock_guard lock(sinkMutex());
    const LogSink& sink = currentSink();
    if (sink) {
        sink(priority, tag, text);
    } else {
        writeToStandardError(priority, tag, text);
    }
}

void logError(std::string_view tag, std::string_view text) { log(LogPriority::Error, tag, text); }

void logWarning(std::string_view tag, std::string_view text) { log(LogPriority::Warn, tag, text); }

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    return std::exchange(currentSink(), std::move(sink));
}

char logPriorityLetter(LogPriority priority) {
    switch (priority) {
        case LogPriority::Verbose:
            return 'V';
        case LogPriority::Debug:
            return 'D';
        case LogPriority::Info:
            return 'I';
        case LogPriority::Warn:
            return 'W';
        case LogPriority::Error:
            return 'E';
    }
    return '?';
}

}  // namespace engine
