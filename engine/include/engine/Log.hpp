#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Priorities as the Android log numbers them.
enum class LogPriority { Verbose = 2, Debug = 3, Info = 4, Warn = 5, Error = 6 };

// Receives every log line; the default sink writes "P/tag: text" to standard error.
using LogSink = std::function<void(LogPriority, std::string_view tag, std::string_view text)>;

void log(LogPriority priority, std::string_view tag, std::string_view text);
void logError(std::string_view tag, std::string_view text);
void logWarning(std::string_view tag, std::string_view text);

// Replaces the sink; an empty function restores the default. Returns the previous sink.
LogSink setLogSink(LogSink sink);

// The letter Android's log uses for a priority: 'D', 'E', ...
char logPriorityLetter(LogPriority priority);

}  // namespace engine
