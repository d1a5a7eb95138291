/*
 * Runs a child process and exchanges text with it through three pipes without blocking on them.
 * Data moves only inside pump, which sends queued input and collects both output streams; nextLine
 * and wait call it repeatedly until they have their answer or the deadline passes. A descriptor of
 * -1 marks a finished stream, and a filled status_ means the child has been reaped and its pid
 * must no longer be used. Callers therefore have to keep calling nextLine, wait or pump for queued
 * input to go out.
 */
#include "ChildProcess.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "common/PipedChild.hpp"

namespace monkey {

std::string ExitStatus::describe() const {
    // code holds an exit code or a signal number, depending on exited.
    if (exited) return "exit code " + std::to_string(code);
    const char* name = ::strsignal(code);
    return "signal " + std::to_string(code) +
           (name != nullptr ? std::string(" (") + name + ")" : "");
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
    tools::SpawnOptions options;
    options.ownGroup = true;  // a kill reaches what it started too (a wrapper's pipeline)
    const tools::PipedChild child = tools::spawnWithPipes(arguments, options);
    pid_ = child.pid;
    inFd_ = child.in;
    outFd_ = child.out;
    errFd_ = child.err;
    // Needed by pump: readFrom reads until nothing is left, and a large write may find the pipe
    // full. With blocking descriptors either could hang past the deadline.
    for (int fd : {inFd_, outFd_, errFd_}) ::fcntl(fd, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess() {
    // Killing first keeps the blocking wait short, and the wait prevents a zombie. A child already
    // reaped is left alone.
    if (pid_ > 0 && !status_) {
        kill();
        int ignored = 0;
        ::waitpid(pid_, &ignored, 0);
    }
    closeInput();
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

void ChildProcess::send(const std::string& text) {
    // Only queues the text; pump writes it. After the input is closed the text is dropped.
    if (inFd_ >= 0) input_ += text;
}

void ChildProcess::closeInput() {
    // Also drops queued text that has not been written yet. The -1 makes a second call harmless.
    if (inFd_ >= 0) ::close(inFd_);
    inFd_ = -1;
    input_.clear();
}

void ChildProcess::readFrom(int& fd, std::string& buffer) {
    char chunk[65536];
    // Empties the pipe completely. fd is a reference, so setting it to -1 at the end of the stream
    // tells the other methods too.
    while (fd >= 0) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
            buffer.append(chunk, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        ::close(fd);  // the end of the stream, or an error that ends it just as well
        fd = -1;
    }
}

// Does one round of input and output. False means the deadline has passed; true does not promise
// that data arrived, so callers check their buffers and call again.
bool ChildProcess::pump(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[3];
    nfds_t count = 0;
    if (outFd_ >= 0) fds[count++] = {outFd_, POLLIN, 0};
    if (errFd_ >= 0) fds[count++] = {errFd_, POLLIN, 0};
    // Watched only while text is waiting: an idle pipe is nearly always writable and would make
    // poll return at once, over and over.
    if (inFd_ >= 0 && !input_.empty()) fds[count++] = {inFd_, POLLOUT, 0};
    if (count == 0) {
        // Nothing left to watch: a short nap keeps a caller's loop from spinning.
        ::usleep(static_cast<useconds_t>(std::min<long long>(left.count(), 20) * 1000));
        return true;
    }
    // Waits at most 100 ms, so wait can check for the child's exit even while the pipes are
    // silent.
    const int slice = static_cast<int>(std::min<long long>(left.count(), 100));
    if (::poll(fds, count, slice) < 0 && errno != EINTR) {
        throw std::runtime_error(std::string("poll failed: ") + std::strerror(errno));
    }
    for (nfds_t i = 0; i < count; ++i) {
        // A hang-up counts as an event too; the read that follows then finds the end of the
        // stream.
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == outFd_) {
            readFrom(outFd_, outBuffer_);
        } else if (fds[i].fd == errFd_) {
            readFrom(errFd_, errBuffer_);
        } else if (fds[i].fd == inFd_) {
            const ssize_t n = ::write(inFd_, input_.data(), input_.size());
            if (n > 0) {
                // A full pipe may take only part; the rest stays queued for the next round.
                input_.erase(0, static_cast<std::size_t>(n));
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                closeInput();  // the program stopped reading: it ended or closed its input
            }
        }
    }
    // Only complete lines move on; a partial one waits for its newline or, below, for the end of
    // the stream.
    for (std::size_t end; (end = errBuffer_.find('\n')) != std::string::npos;) {
        errLines_.push_back(errBuffer_.substr(0, end));
        errBuffer_.erase(0, end + 1);
    }
    if (errFd_ < 0 && !errBuffer_.empty()) {
        errLines_.push_back(errBuffer_);
        errBuffer_.clear();
    }
    return true;
}

// Looks in the buffer before the clock, so a line already received is returned even after the
// deadline. An empty result means either timeout or end of output; on a timeout a partial line
// stays buffered.
std::optional<std::string> ChildProcess::nextLine(Clock::time_point deadline) {
    while (true) {
        if (const std::size_t end = outBuffer_.find('\n'); end != std::string::npos) {
            std::string line = outBuffer_.substr(0, end);
            outBuffer_.erase(0, end + 1);
            return line;
        }
        if (outFd_ < 0) {
            // The last line may lack a newline and is still returned once.
            if (outBuffer_.empty()) return std::nullopt;
            std::string line = std::move(outBuffer_);
            outBuffer_.clear();
            return line;
        }
        if (!pump(deadline)) return std::nullopt;
    }
}

std::vector<std::string> ChildProcess::takeErrorLines() {
    std::vector<std::string> lines;
    lines.swap(errLines_);
    return lines;
}

std::optional<ExitStatus> ChildProcess::wait(Clock::time_point deadline) {
    while (!status_) {
        int raw = 0;
        // Checks without blocking and pumps in between, because a child stuck on a full output
        // pipe could never exit.
        const pid_t done = ::waitpid(pid_, &raw, WNOHANG);
        if (done == pid_) {
            // Remembering the status lets later calls skip waitpid, which would fail for a child
            // already reaped.
            status_ = WIFEXITED(raw) ? ExitStatus{true, WEXITSTATUS(raw)}
                                     : ExitStatus{false, WIFSIGNALED(raw) ? WTERMSIG(raw) : 0};
            break;
        }
        if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
        if (!pump(deadline)) return std::nullopt;
    }
    // What the process wrote last (a sanitizer's report at exit) is still in the pipes.
    const auto drainUntil = std::min(deadline, Clock::now() + std::chrono::seconds(5));
    while ((outFd_ >= 0 || errFd_ >= 0) && pump(drainUntil)) {
    }
    return status_;
}

void ChildProcess::kill() {
    // The negative pid addresses the whole group, which works because the constructor gave the
    // child its own. After reaping, the number may belong to another process.
    if (pid_ > 0 && !status_) ::kill(-pid_, SIGKILL);
}

std::optional<long> ChildProcess::residentKilobytes() const {
    if (pid_ <= 0 || status_) return std::nullopt;
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) != 0) continue;
        try {
            // Skips the leading blanks and stops at the unit: "VmRSS:   5120 kB" gives 5120.
            return std::stol(line.substr(6));
        } catch (const std::logic_error&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

bool ChildProcess::maps(std::string_view name) const {
    if (pid_ <= 0 || status_) return false;
    std::ifstream mapsFile("/proc/" + std::to_string(pid_) + "/maps");
    std::string line;
    while (std::getline(mapsFile, line)) {
        // Matches any part of the line, so a piece of a library's file name is enough.
        if (line.find(name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace monkey
