/*
 * Starts programs with piped input and outputs, gathers what they print and sorts the lines into
 * JSON events and bad lines. runHeadless() puts together the game's command line and gives it to
 * runProgram(), which feeds the script and drains the outputs in one poll loop before it collects
 * the exit code. The helpers at the end search and flatten the node trees found in such events.
 */
#include "HostProgram.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "common/PipedChild.hpp"

namespace hosttest {

using tools::JsonValue;

ScratchDir::ScratchDir() {
    // mkdtemp writes the final name over the X's in place, so the pattern has to be a string of
    // our own that can be changed.
    std::string pattern = (std::filesystem::path(testing::TempDir()) / "pm-host-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<JsonValue> EventList::named(const std::string& name) const {
    std::vector<JsonValue> result;
    for (const JsonValue& e : events) {
        if (e.text("event") == name) result.push_back(e);
    }
    return result;
}

std::optional<std::size_t> EventList::find(const std::function<bool(const JsonValue&)>& match,
                                           std::size_t from) const {
    for (std::size_t i = from; i < events.size(); ++i) {
        if (match(events[i])) return i;
    }
    return std::nullopt;
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const std::string& input,
                      const std::vector<std::string>& environment) {
    const tools::PipedChild child = tools::spawnWithPipes(arguments, {environment});

    ProgramRun run;
    // Feed the input while draining both outputs, so that no pipe fills up and stalls.
    std::size_t written = 0;
    int inFd = child.in;
    if (input.empty()) {
        ::close(inFd);
        inFd = -1;
    } else {
        ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}, {inFd, POLLOUT, 0}};
        // There is no time limit here: the loop runs until both outputs have ended. The input is
        // the last entry so that it can be left out once it is closed.
        if (::poll(fds, inFd >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        char buffer[65536];
        for (int i = 0; i < 2; ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                (i == 0 ? outOpen : errOpen) = false;
            }
        }
        if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            // The pipe does not block, so this writes what fits and `written` marks where to go
            // on.
            const ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            // A full pipe or an interrupted call is tried again on the next round. Another error
            // gives up the rest by counting it as written, which leads to the close below.
            if (n < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
            if (written == input.size()) {
                ::close(inFd);
                inFd = -1;
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    ::close(child.out);
    ::close(child.err);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A program ended by a signal has no exit code and gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;

    std::size_t start = 0;
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        // A last line without a newline counts too; `start` then lies past the end and stops the
        // loop. "a\n\nb" gives "a" and "b".
        if (end == std::string::npos) end = run.out.size();
        const std::string line = run.out.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        auto value = JsonValue::parse(line);
        if (value && value->isObject()) {
            run.events.push_back(*value);
        } else {
            run.badLines.push_back(line);
        }
    }
    return run;
}

std::string pictureMatchPath() { return PM_PICTURE_MATCH; }
std::filesystem::path assetDir() { return PM_TEST_ASSET_DIR; }

std::vector<std::string> headlessArguments(const ScratchDir& scratch,
                                           const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {pictureMatchPath(), "--headless", "--settings",
                                          (scratch / "settings").string()};
    bool assetsGiven = false;
    // The built assets are only a default: an "--assets" among the options keeps them out, so the
    // argument is not given twice.
    for (const std::string& o : options) assetsGiven = assetsGiven || o == "--assets";
    if (!assetsGiven) {
        arguments.push_back("--assets");
        arguments.push_back(assetDir().string());
    }
    arguments.insert(arguments.end(), options.begin(), options.end());
    return arguments;
}

ProgramRun runHeadless(const ScratchDir& scratch, const std::string& script,
                       const std::vector<std::string>& options) {
    return runProgram(headlessArguments(scratch, options), script);
}

const JsonValue* findPictureNode(const JsonValue& node, const std::string& name) {
    // The node itself is tested before its children, so the first match in depth-first order wins.
    // The result points into the tree that was passed in and must not outlive it.
    if (node.text("picture") == name) return &node;
    if (!node["children"].isArray()) return nullptr;
    for (const JsonValue& child : node["children"].asArray()) {
        if (const JsonValue* found = findPictureNode(child, name)) return found;
    }
    return nullptr;
}

void flattenTree(const JsonValue& node, std::vector<const JsonValue*>& out) {
    // Parents come before their children. The list is added to, not cleared, and its pointers hold
    // only as long as the tree does.
    out.push_back(&node);
    if (!node["children"].isArray()) return;
    for (const JsonValue& child : node["children"].asArray()) flattenTree(child, out);
}

}  // namespace hosttest
