/*
 * Drives node timers with a simulated clock and checks when they fire. Most steps go through
 * clock.runFor(), while direct calls to engine.frameStep() feed in single long frames. Expected
 * times allow one frame of 1/60 second, since a timer can fire only on a frame.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"

using namespace engine;
using enginetest::EngineTest;

using TimerTest = EngineTest;

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalAtMostOnceAFrame) {
    Scene* scene = stage();
    Node* n = scene->addChild(std::make_unique<Node>());
    std::vector<double> firedAt;
    n->schedule([&](float) { firedAt.push_back(engine.time()); }, 2.5f);
    const double start = engine.time();
    clock.runFor(2.45);
    EXPECT_TRUE(firedAt.empty());
    // The total is now 7.55 seconds, just past the firings due at 2.5, 5.0 and 7.5.
    clock.runFor(5.1);
    ASSERT_EQ(firedAt.size(), 3u);
    EXPECT_NEAR(firedAt[0] - start, 2.5, 1.0 / 60);
    EXPECT_NEAR(firedAt[1] - firedAt[0], 2.5, 1.0 / 60);

    int fast = 0;
    n->schedule([&](float) { ++fast; }, 0.001f);
    engine.frameStep(1.0f);
    EXPECT_EQ(fast, 1) << "one firing a frame, however long the frame";
    engine.frameStep(1.0f);
    EXPECT_EQ(fast, 2);
}

TEST_F(TimerTest, OneShotTimerFiresOnceWithTheElapsedTime) {
    Scene* scene = stage();
    Node* n = scene->addChild(std::make_unique<Node>());
    std::vector<float> calls;
    n->scheduleOnce([&](float dt) { calls.push_back(dt); }, 2.0f);
    clock.runFor(1.9);
    EXPECT_TRUE(calls.empty());
    clock.runFor(3.0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 2.0f, 1.0f / 60);
    // A one-shot timer removes itself after firing.
    EXPECT_EQ(n->timerCount(), 0u);
}

TEST_F(TimerTest, TimersCountOnlyOnStageAndEndWithTheNode) {
    Scene* scene = stage();
    auto owned = std::make_unique<Node>();
    int fired = 0;
    owned->schedule([&](float) { ++fired; }, 1.0f);
    clock.runFor(5.0);
    EXPECT_EQ(fired, 0) << "off stage";
    Node* n = scene->addChild(std::move(owned));
    // Had the 5 seconds off stage counted, the timer would not need this full second to fire.
    clock.runFor(1.5);
    EXPECT_EQ(fired, 1);
    n->removeFromParent();
    clock.runFor(3.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, BackgroundTimeDoesNotCount) {
    Scene* scene = stage();
    Node* n = scene->addChild(std::make_unique<Node>());
    int fired = 0;
    n->schedule([&](float) { ++fired; }, 2.5f);
    clock.runFor(2.0);
    engine.stopFrameLoop();
    clock.runFor(10.0);  // nothing runs
    engine.startFrameLoop();
    engine.frameStep(10.0f);  // the first frame after a start counts for nothing
    // The counted time is 2.0 + 0.45 = 2.45 seconds, just short of 2.5; the next 0.1 passes it.
    clock.runFor(0.45);
    EXPECT_EQ(fired, 0);
    clock.runFor(0.1);
    EXPECT_EQ(fired, 1);
}
