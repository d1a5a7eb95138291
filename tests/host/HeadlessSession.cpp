/*
 * Talks to a headless game process over three pipes, one command at a time. send() writes a line
 * and takes events from readLine(), which cuts lines out of a buffer that pump() refills while it
 * also drains standard error. The other commands are built on send(), and all the events go into
 * one log. A command that gets no `done` marks the session broken for good, since its late output
 * could pass for the next reply. finish() closes the input, reads what is left, reaps the process
 * and keeps the exit code.
 */
#include "HeadlessSession.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>

#include "common/PipedChild.hpp"

namespace hosttest {

using tools::JsonValue;

namespace {

using SteadyClock = std::chrono::steady_clock;

// The first word of a command line: what its `done` names.
std::string commandWord(const std::string& line) {
    // "  tap 10 20" gives "tap"; a line of blanks gives an empty word.
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    const std::size_t end = line.find_first_of(" \t\r\n", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The window height of "--window WxH" among the options; the headless default otherwise.
double windowHeightOf(const std::vector<std::string>& options) {
    // Stopping one short of the end means that a last "--window" without a value is passed over. A
    // value that does not parse is passed over as well, and the first good one wins: "540x960"
    // gives 960.
    for (std::size_t i = 0; i + 1 < options.size(); ++i) {
        if (options[i] != "--window") continue;
        int width = 0, height = 0;
        if (std::sscanf(options[i + 1].c_str(), "%dx%d", &width, &height) == 2) return height;
    }
    return 1136;
}

// Writes all of `text`; false when the reader has gone. A program that has ended must not
// take the test down with SIGPIPE, so the signal is held back and taken off again here.
bool writeAll(int fd, const std::string& text) {
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // Blocks the signal for this thread only and remembers the old mask, so that the caller's own
    // setting comes back at the end.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    std::size_t written = 0;
    bool ok = true;
    while (written < text.size()) {
        // A pipe may take only part of the text, so the rest is offered again from `written` on.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            ok = false;
            break;
        }
    }
    if (!ok && errno == EPIPE) {
        // The zero time takes a pending SIGPIPE off without waiting for one. It has to happen
        // before the mask is restored, or the signal would be delivered at that moment.
        const timespec now{};
        sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

}  // namespace

HeadlessSession::HeadlessSession(const ScratchDir& scratch, const std::vector<std::string>& options,
                                 std::chrono::milliseconds timeout)
    : timeout_(timeout), windowHeight_(windowHeightOf(options)) {
    // From here the session owns the process and its three pipe ends. A descriptor is set to -1
    // once closed, and the rest of the code tests for that.
    const tools::PipedChild child = tools::spawnWithPipes(headlessArguments(scratch, options));
    pid_ = child.pid;
    in_ = child.in;
    out_ = child.out;
    errFd_ = child.err;
}

HeadlessSession::~HeadlessSession() { finish(); }

// True means that new bytes of standard output are in the buffer. Standard error is collected on
// the way but does not end the wait, so a program that only writes there still runs into the
// deadline.
bool HeadlessSession::pump(SteadyClock::time_point deadline) {
    while (out_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{out_, POLLIN, 0}, {errFd_, POLLIN, 0}};
        // Standard output is always entry 0, as the loop runs only while it is open; a closed
        // standard error is left out by passing a count of 1.
        const int ready = ::poll(fds, errFd_ >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[65536];
        bool gotOutput = false;
        for (int i = 0; i < 2; ++i) {
            int& fd = i == 0 ? out_ : errFd_;
            // A hang-up is read like data, because bytes may still lie in the pipe. Only a read of
            // 0 or a real error closes the descriptor, and the reference sets the member itself to
            // -1.
            if (fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? outBuffer_ : err_).append(buffer, static_cast<std::size_t>(n));
                gotOutput = gotOutput || i == 0;
            } else if (n == 0 || errno != EINTR) {
                ::close(fd);
                fd = -1;
            }
        }
        if (gotOutput) return true;
    }
    return false;
}

bool HeadlessSession::readLine(std::string& line, SteadyClock::time_point deadline) {
    for (;;) {
        // Lines already in the buffer are handed out first, even past the deadline. From "a\nb"
        // the caller gets "a", and "b" stays until its newline comes.
        const std::size_t end = outBuffer_.find('\n');
        if (end != std::string::npos) {
            line = outBuffer_.substr(0, end);
            outBuffer_.erase(0, end + 1);
            return true;
        }
        if (!pump(deadline)) {
            // A last line without its newline still counts once the output has ended.
            if (out_ >= 0 || outBuffer_.empty()) return false;
            line = std::move(outBuffer_);
            outBuffer_.clear();
            return true;
        }
    }
}

Reply HeadlessSession::send(const std::string& line) {
    Reply reply;
    if (isBroken_ || in_ < 0 || !writeAll(in_, line + "\n")) {
        isBroken_ = true;
        return reply;
    }
    const std::string word = commandWord(line);
    // One deadline covers the whole reply, so a steady stream of events cannot put it off.
    const auto deadline = SteadyClock::now() + timeout_;
    std::string text;
    while (readLine(text, deadline)) {
        if (text.empty()) continue;
        auto value = JsonValue::parse(text);
        if (!value || !value->isObject()) {
            badLines_.push_back(text);
            continue;
        }
        log_.events.push_back(*value);
        reply.events.push_back(*value);
        // The name must match too, so a `done` for some other command does not end this reply.
        if (value->text("event") == "done" && value->text("command") == word) {
            reply.isDone = true;
            return reply;
        }
    }
    isBroken_ = true;
    return reply;
}

JsonValue HeadlessSession::tree() {
    const Reply reply = send("tree");
    const auto found = reply.find([](const JsonValue& e) { return e.text("event") == "tree"; });
    return found ? reply.events[*found] : JsonValue();
}

std::optional<JsonValue> HeadlessSession::awaitTree(
    const std::function<bool(const JsonValue& scene)>& isReady, double seconds,
    double stepSeconds) {
    // Rounds up, so 0.25 seconds in steps of 0.1 are 3 waits and up to 4 looks. The small amount
    // taken off keeps a rounding error just above a whole number from adding a wait.
    const int steps = static_cast<int>(std::ceil(seconds / stepSeconds - 1e-9));
    char waitLine[64];
    std::snprintf(waitLine, sizeof waitLine, "wait %.6f", stepSeconds);
    for (int step = 0;; ++step) {
        JsonValue event = tree();
        if (event.isNull()) return std::nullopt;
        if (isReady(event["scene"])) return event;
        if (step == steps || !send(waitLine).isDone) return std::nullopt;
    }
}

std::optional<JsonValue> HeadlessSession::awaitScene(const std::string& screen, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        const Reply reply = send("frames 1");
        if (!reply.isDone) return std::nullopt;
        // Only the events of this one frame are searched, so a `scene` event from before the call
        // is not found.
        const auto found = reply.find([&](const JsonValue& e) {
            return e.text("event") == "scene" && e.text("screen") == screen;
        });
        if (found) return reply.events[*found];
    }
    return std::nullopt;
}

Reply HeadlessSession::tap(const JsonValue& node) {
    const JsonValue& box = node["box"];
    // A node without a usable box gives a reply that is not done; nothing is sent and the session
    // stays usable.
    if (!box.isArray() || box.asArray().size() != 4) return {};
    const auto& b = box.asArray();
    const double x = (b[0].asNumber() + b[2].asNumber()) / 2;
    // The box counts upwards from the bottom and the tap downwards from the top. With a window
    // height of 1136, the box [100, 200, 140, 260] is tapped at 120, 906.
    const double y = windowHeight_ - (b[1].asNumber() + b[3].asNumber()) / 2;
    char line[96];
    std::snprintf(line, sizeof line, "tap %.3f %.3f", x, y);
    return send(line);
}

void HeadlessSession::closeInput() {
    if (in_ >= 0) ::close(in_);
    in_ = -1;
}

int HeadlessSession::finish() {
    // A second call, such as the destructor's, must not wait for a process already reaped, so the
    // first result is handed back.
    if (exitCode_) return *exitCode_;
    closeInput();
    const auto deadline = SteadyClock::now() + timeout_;
    std::string text;
    while (readLine(text, deadline)) {
        auto value = JsonValue::parse(text);
        if (value && value->isObject()) {
            log_.events.push_back(*value);
        } else if (!text.empty()) {
            badLines_.push_back(text);
        }
    }
    // Output still open at the deadline: the program hangs, and it is stopped below.
    const bool hangs = out_ >= 0;
    // What a sanitizer says at the exit comes on standard error after the last event.
    while (!hangs && errFd_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        pollfd fd{errFd_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(errFd_, buffer, sizeof buffer);
        if (n > 0) {
            err_.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    if (out_ >= 0) ::close(out_);
    if (errFd_ >= 0) ::close(errFd_);
    out_ = errFd_ = -1;
    int status = 0;
    bool ended = false;
    while (!hangs && !ended && SteadyClock::now() < deadline) {
        // waitpid has no time limit, so it is asked without blocking about every 10 ms until the
        // deadline.
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        ended = done == pid_ || (done < 0 && errno != EINTR);
        if (!ended) ::poll(nullptr, 0, 10);
    }
    if (!ended) {
        ::kill(pid_, SIGKILL);
        // After SIGKILL this wait may block; it reaps the process so that no zombie stays behind.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    exitCode_ = ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    isBroken_ = true;
    return *exitCode_;
}

}  // namespace hosttest
