#include "platform/Random.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <utility>

namespace platform {

namespace {

// A function-local static, so that load-time initialisers of other files may draw.
RandomSource& currentSource() {
    static RandomSource source;
    return source;
}

}  // namespace

std::uint32_t random32() {
    const RandomSource& source = currentSource();
    return source ? source() : arc4random();
}

RandomSource setRandomSource(RandomSource source) {
    return std::exchange(currentSource(), std::move(source));
}

ScriptedRandom::ScriptedRandom(std::vector<std::uint32_t> values) : script(std::move(values)) {
    if (script.empty()) {
        throw std::invalid_argument("ScriptedRandom needs at least one value");
    }
    previous = setRandomSource([this] { return script[drawn++ % script.size()]; });
}

ScriptedRandom::~ScriptedRandom() { setRandomSource(std::move(previous)); }

}  // namespace platform
