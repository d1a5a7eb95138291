#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tools {

// A started program and this side's ends of pipes on its standard streams, which the caller
// closes. The ends are blocking and closed on exec.
struct PipedChild {
    pid_t pid = -1;
    int in = -1;   // its standard input
    int out = -1;  // its standard output
    int err = -1;  // its standard error
};

struct SpawnOptions {
    std::vector<std::string> environment;  // "NAME=value" entries added to this process's own
    // A process group of its own, so that a kill of the group reaches what it starts too.
    bool ownGroup = false;
};

// Starts `arguments` (the program looked up on the path) with pipes on its three standard
// streams; throws std::runtime_error when it cannot be started.
PipedChild spawnWithPipes(const std::vector<std::string>& arguments,
                          const SpawnOptions& options = {});

}  // namespace tools
