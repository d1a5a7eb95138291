/*
 * Carries out parsed commands on the session and reports their outcome through its events. A text
 * line is parsed first, and only one that yields a command reaches execute, which picks the action
 * by kind. Frames, waits and touches go through virtual methods, so a subclass can change how they
 * run while dispatch and reporting stay the same.
 */
#include "desktop/CommandRunner.hpp"

#include <string>

#include "desktop/EventWriter.hpp"
#include "desktop/Session.hpp"
#include "engine/Engine.hpp"

namespace host {

bool CommandRunner::execute(const Command& command) {
    bool goOn = true;
    switch (command.kind) {
        case Command::Kind::Frames:
            runFrames(command.frames);
            break;
        case Command::Kind::Wait:
            runWait(command.seconds);
            break;
        case Command::Kind::Touches:
            sendTouches(command.phase, command.touches);
            break;
        case Command::Kind::Tap:
            sendTap(command.touches);
            break;
        case Command::Kind::Background:
            session_.enterBackground();
            break;
        case Command::Kind::Foreground:
            session_.enterForeground();
            break;
        case Command::Kind::Tree:
            session_.printTree();
            break;
        case Command::Kind::Screenshot: {
            std::string error;
            if (!session_.screenshot(command.file, error)) {
                // A failure leaves goOn true, so the commands after it can still run.
                session_.events().error("screenshot: " + error);
            }
            break;
        }
        case Command::Kind::Quit:
            goOn = false;
            break;
    }
    // Quit gets its done too, before the caller sees false. The typed word tells apart commands of
    // one kind, such as down and up.
    session_.events().done(command.word);
    return goOn;
}

bool CommandRunner::executeLine(std::string_view line) {
    const ParsedLine parsed = parseCommandLine(line);
    switch (parsed.status) {
        case ParsedLine::Status::Empty:
            return true;
        case ParsedLine::Status::Error:
            // No done follows here, since only execute writes it.
            session_.events().error(parsed.error);
            return true;
        case ParsedLine::Status::Command:
            return execute(parsed.command);
    }
    return true;
}

void CommandRunner::runFrames(std::int64_t count) {
    for (std::int64_t i = 0; i < count; ++i) {
        // A step that returns false drops the remaining frames, yet execute still writes done.
        if (!session_.step(session_.frameInterval())) break;
    }
}

void CommandRunner::runWait(double seconds) {
    engine::runFramesFor(session_.engine(), seconds,
                         [this] { return session_.step(session_.frameInterval()); });
}

void CommandRunner::sendTouches(engine::TouchPhase phase,
                                const std::vector<engine::Touch>& touches) {
    session_.touches(phase, touches);
}

void CommandRunner::sendTap(const std::vector<engine::Touch>& touches) {
    // No frame is stepped between the two calls, and the shared list gives both the same id and
    // point.
    session_.touches(engine::TouchPhase::Began, touches);
    session_.touches(engine::TouchPhase::Ended, touches);
}

}  // namespace host
