#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/TestClock.hpp"
#include "support/LogCapture.hpp"

namespace enginetest {

// A fresh engine per test, a clock of 1/60 s and a running scene to put nodes on.
class EngineTest : public ::testing::Test {
protected:
    explicit EngineTest(engine::Size window = {640, 1136}) : engine(window), clock(engine) {}

    // Runs `root` as the running scene (taking effect in one frame of delta 0).
    engine::Scene* stage() {
        auto scene = engine::Scene::create();
        engine::Scene* raw = scene.get();
        engine.runFirstScene(std::move(scene));
        clock.step();
        return raw;
    }

    // A picture of the given pixel size, made without a file.
    static std::unique_ptr<engine::Picture> picture(int width, int height,
                                                    const std::string& name = "fixture") {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 255);
        return std::make_unique<engine::Picture>(
            engine::Texture::fromPixels(name, width, height, pixels.data()));
    }

    engine::Engine engine;
    engine::TestClock clock;
};

// Counts destructions of the nodes of a test.
struct Tracked : engine::Node {
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }
    int* destroyed_;
};

}  // namespace enginetest
