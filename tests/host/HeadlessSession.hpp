#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HostProgram.hpp"

namespace hosttest {

// What one command line brought: its events, the command's `done` last.
struct Reply : EventList {
    bool isDone = false;  // false: the program ended, or the time ran out, before the done
};

// picture-match --headless as a child process that a test talks to one line at a time, so
// that it can read the tree, decide where to tap, and go on.
class HeadlessSession {
public:
    // How long the test waits for one command's events, in wall-clock time: a guard against a
    // program that hangs, never a measure of it. Sanitizer builds need the headroom.
    static constexpr std::chrono::milliseconds DefaultTimeout{30'000};

    // picture-match --headless with a settings file in `scratch`, the built assets and these
    // options.
    explicit HeadlessSession(const ScratchDir& scratch,
                             const std::vector<std::string>& options = {},
                             std::chrono::milliseconds timeout = DefaultTimeout);
    // Ends the program as finish() does.
    ~HeadlessSession();
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    // Sends one command line and reads events up to its `done`. Send only lines that parse:
    // a bad line gets an `error` and no `done`. Once a reply has come back incomplete, every
    // later one does at once, so that a broken run fails fast.
    Reply send(const std::string& line);
    // The `tree` event (its "scene" is the running scene, null before the first frame); null
    // when none came.
    tools::JsonValue tree();
    // The tree event whose scene satisfies `isReady`, looked at now and after each `wait`
    // of `stepSeconds` until `seconds` of engine time have passed; none if it never did.
    std::optional<tools::JsonValue> awaitTree(
        const std::function<bool(const tools::JsonValue& scene)>& isReady, double seconds,
        double stepSeconds = 0.1);
    // Runs single frames until a `scene` event names `screen`, at most `maxFrames` of them;
    // that event, or none.
    std::optional<tools::JsonValue> awaitScene(const std::string& screen, int maxFrames = 120);
    // A tap on the centre of a tree node's world box.
    Reply tap(const tools::JsonValue& node);

    // Closes the program's input, which ends it as `quit` does, and reads the rest of its
    // output. The exit code; -1 when it did not end normally or in time (it is then killed).
    int finish();

    // Every event so far, oldest first.
    const EventList& log() const { return log_; }
    // Output lines that are no JSON objects.
    const std::vector<std::string>& badLines() const { return badLines_; }
    const std::string& errorOutput() const { return err_; }

private:
    // The next line of standard output; false at its end or at the deadline.
    bool readLine(std::string& line, std::chrono::steady_clock::time_point deadline);
    // Reads whatever is ready on the two outputs, waiting until the deadline; false when
    // standard output has ended or the time ran out.
    bool pump(std::chrono::steady_clock::time_point deadline);
    void closeInput();

    std::chrono::milliseconds timeout_;
    double windowHeight_ = 1136;
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int errFd_ = -1;
    bool isBroken_ = false;
    std::optional<int> exitCode_;
    std::string outBuffer_;
    std::string err_;
    EventList log_;
    std::vector<std::string> badLines_;
};

}  // namespace hosttest
