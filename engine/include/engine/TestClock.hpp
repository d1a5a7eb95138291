#pragma once

#include "engine/Engine.hpp"

namespace engine {

// Steps an engine's frames with a fixed delta, for tests and benchmarks.
class TestClock {
public:
    explicit TestClock(Engine& engine, float delta = 1.0f / 60.0f)
        : engine_(engine), delta_(delta) {}

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_.frameStep(delta_);
    }
    // Runs frames until `seconds` of engine time have passed; stops early when the frame
    // loop is stopped, since no time passes then.
    void runFor(double seconds) {
        runFramesFor(engine_, seconds, [this] { return engine_.frameStep(delta_); });
    }

private:
    Engine& engine_;
    float delta_;
};

}  // namespace engine
