#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

using RandomSource = std::function<std::uint32_t()>;

// The next value of the random source: the C library's arc4random() unless a test pointed
// the source elsewhere.
std::uint32_t random32();

// Makes random32() return source's values; an empty function restores arc4random().
// Returns the previous source. Not for use while another thread draws.
RandomSource setRandomSource(RandomSource source);

// For tests: random32() returns the values in order for the helper's lifetime, starting
// over after the last one; the previous source comes back afterwards. Throws
// std::invalid_argument for an empty list.
class ScriptedRandom {
public:
    explicit ScriptedRandom(std::vector<std::uint32_t> values);
    ~ScriptedRandom();

    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    // How many values random32() has returned so far.
    std::size_t drawCount() const { return drawn; }

private:
    std::vector<std::uint32_t> script;
    std::size_t drawn = 0;
    RandomSource previous;
};

}  // namespace platform
