/*
 * Starts a program with its standard input, output and error on three pipes, and returns its pid
 * with the parent's ends of them. The pipes come first, then the spawn settings, then the start
 * itself; a failed pipe or start closes the descriptors opened so far and throws.
 */
#include "PipedChild.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

extern char** environ;

namespace tools {

// `arguments` must hold at least the program, which posix_spawnp looks up in PATH when it has no
// slash.
PipedChild spawnWithPipes(const std::vector<std::string>& arguments, const SpawnOptions& options) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps the original descriptors out of the program. If it inherited in[1], it
    // would hold its own input open and never see the end of it.
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw std::runtime_error("pipe failed");
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        for (int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry close-on-exec, so 0, 1 and 2 survive the exec.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group whose id is the child's pid, so one signal can reach it and
        // its descendants in that group.
        posix_spawnattr_setpgroup(&attributes, 0);
    }

    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
    for (const std::string& e : options.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    // The error comes back as the result, not in errno, hence strerror(spawned) below.
    const int spawned =
        ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        ::close(in[1]);
        ::close(out[0]);
        ::close(err[0]);
        throw std::runtime_error("cannot start " + arguments.front() + ": " +
                                 std::strerror(spawned));
    }
    // The parent has closed its copies of the child's ends, so reads here can reach end of file
    // once the writers are gone.
    return {pid, in[1], out[0], err[0]};
}

}  // namespace tools
