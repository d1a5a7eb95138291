/*
 * Runs a session without a window, feeding it command lines from the script or standard input
 * until the input ends or a command stops the loop. A failure during setup returns 2 and is told
 * twice, as an error event and as plain text on standard error. Once commands run, the result is 0
 * even if some of them fail.
 */
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "desktop/Command.hpp"
#include "desktop/CommandRunner.hpp"
#include "desktop/EventWriter.hpp"
#include "desktop/Runners.hpp"

namespace host {

int runHeadless(const HostOptions& options, const GameLoader& loadGame) {
    EventWriter events(EventWriter::Style::Json, stdout, stderr);
    std::ifstream script;
    if (options.script) {
        script.open(*options.script);
        if (!script) {
            const std::string message = "cannot read script \"" + options.script->string() + "\"";
            events.error(message);
            std::fprintf(stderr, "picture-match: %s\n", message.c_str());
            return 2;
        }
    }
    Session session(options, events);
    std::string error;
    if (!session.start(loadGame, error)) {
        events.error(error);
        std::fprintf(stderr, "picture-match: %s\n", error.c_str());
        return 2;
    }
    CommandRunner commands(session);
    std::istream& in = options.script ? static_cast<std::istream&>(script) : std::cin;
    std::string line;
    LineRead read = LineRead::End;
    while ((read = readProtocolLine(in, line)) == LineRead::Line) {
        if (!commands.executeLine(line)) break;
    }
    // After a break, read is still Line, so this reports only input that ended in the middle of a
    // line.
    if (read == LineRead::Incomplete) events.error(incompleteLineError(line));
    return 0;
}

}  // namespace host
