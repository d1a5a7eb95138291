#pragma once

#include "engine/Log.hpp"

namespace platform {

// The Android log layer. Off Android a line goes to the engine's log, whose default sink
// prints "D/main: text" on standard error; tests read it through engine::setLogSink.
// A null tag or text counts as empty.
void androidLog(engine::LogPriority priority, const char* tag, const char* text);

}  // namespace platform
