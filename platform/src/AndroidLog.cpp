/*
 * Passes a line on to the engine's log, never with null strings.
 */
#include "platform/AndroidLog.hpp"

namespace platform {

void androidLog(engine::LogPriority priority, const char* tag, const char* text) {
    engine::log(priority, tag != nullptr ? tag : "", text != nullptr ? text : "");
}

}  // namespace platform
