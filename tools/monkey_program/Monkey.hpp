#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace monkey {

struct MonkeyOptions {
    std::string program;             // picture-match
    std::vector<std::string> extra;  // more options for it (--assets DIR)
    int windowWidth = 640;
    int windowHeight = 1136;
    std::int64_t frames = 10000;  // the run ends once the game has run this many
    std::uint64_t seed = 0;
    std::filesystem::path scratch;  // empty: a new folder under the temporary directory
    long rssLimitMegabytes = 1024;
    double replySeconds = 60;  // the longest wait for any one reply
    int history = 40;          // commands shown when a check fails
};

// Plays picture-match --headless with the options' seed until the frame count is reached,
// checking what it sees; prints the outcome. 0 when every check held, 1 when one failed.
int runMonkey(const MonkeyOptions& options);

}  // namespace monkey
