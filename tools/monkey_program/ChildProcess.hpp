#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace monkey {

using Clock = std::chrono::steady_clock;

// How a process ended.
struct ExitStatus {
    bool exited = false;  // false: ended by a signal
    int code = 0;         // exit code, or the signal's number
    std::string describe() const;
};

// A program started with pipes on its three standard streams. Nothing here blocks past a
// deadline: input is written and both outputs are drained while waiting, so that neither
// side stalls on a full pipe.
class ChildProcess {
public:
    // Throws std::runtime_error when the program cannot be started.
    explicit ChildProcess(const std::vector<std::string>& arguments);
    // Kills the process when it is still running.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Queued, then written while waiting for output. Dropped once the input pipe broke.
    void send(const std::string& text);
    // The next whole line of standard output, without its newline; nullopt at the
    // deadline or at the end of the output (isOutputOpen() tells which).
    std::optional<std::string> nextLine(Clock::time_point deadline);
    bool isOutputOpen() const { return outFd_ >= 0 || !outBuffer_.empty(); }
    // Closes standard input: the program sees the end of its commands.
    void closeInput();
    // The lines of standard error that arrived since the last call.
    std::vector<std::string> takeErrorLines();

    // Drains both outputs until the process ends; nullopt at the deadline.
    std::optional<ExitStatus> wait(Clock::time_point deadline);
    // Kills the process and every process it started in its group.
    void kill();

    // VmRSS from /proc/PID/status in kilobytes; nullopt once the process is gone.
    std::optional<long> residentKilobytes() const;
    // Whether a file whose path holds `name` is mapped into the process (a library).
    bool maps(std::string_view name) const;

private:
    // One round of poll: writes what is queued, reads what is there. False at the deadline.
    bool pump(Clock::time_point deadline);
    void readFrom(int& fd, std::string& buffer);

    pid_t pid_ = -1;
    int inFd_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string input_;
    std::string outBuffer_;
    std::string errBuffer_;
    std::vector<std::string> errLines_;
    std::optional<ExitStatus> status_;
};

}  // namespace monkey
