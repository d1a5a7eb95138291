#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "desktop/Command.hpp"
#include "engine/Touch.hpp"

namespace host {

class Session;

// Runs protocol commands on a session: the one place that knows what each command does, for
// every mode that takes commands. As it stands it runs them headless: frames and waits to
// their end at the frame interval, touches straight into the engine. A window overrides those
// four to let its own loop run the frames and its input queue carry the touches.
class CommandRunner {
public:
    explicit CommandRunner(Session& session) : session_(session) {}
    virtual ~CommandRunner() = default;
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Runs one command, then writes done (an error first when it failed). False after quit.
    bool execute(const Command& command);
    // Parses and runs one protocol line; a bad line gets an error and changes nothing.
    bool executeLine(std::string_view line);

protected:
    virtual void runFrames(std::int64_t count);
    virtual void runWait(double seconds);  // engine seconds
    virtual void sendTouches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches);
    // Down, then up, at one point.
    virtual void sendTap(const std::vector<engine::Touch>& touches);

    Session& session() { return session_; }

private:
    Session& session_;
};

}  // namespace host
