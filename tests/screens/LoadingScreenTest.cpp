/*
 * Tests the loading screen from its node tree to its hand-over to the main menu. Layout tests look
 * at a newly created scene without moving the clock; the timed tests show the screen and step the
 * clock frame by frame, where the first step starts an action or timer and takes no time. Expected
 * scales and positions are compared exactly, not within a tolerance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/LoadingScreen.hpp"
#include "screens/MainMenu.hpp"
#include "support/GameFixture.hpp"

namespace {

using gametest::doubleProduct;
using gametest::floatProduct;
using gametest::GameTest;

class LoadingScreenTest : public GameTest {
protected:
    // The two axes scale differently here, 2.4 across and about 1.803 up, so a position scaled by
    // the wrong axis shows.
    LoadingScreenTest() : GameTest({1536, 2048}) {}
};

TEST_F(LoadingScreenTest, SceneHoldsTheScreenWithThePulsingTitleOverTheBackground) {
    const auto scene = LoadingScreen::createScene();
    ASSERT_EQ(scene->children().size(), 1u);
    const auto* screen = dynamic_cast<const LoadingScreen*>(scene->children().front().get());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->localZOrder(), 0);
    EXPECT_EQ(screen->tag(), engine::NoTag);

    ASSERT_EQ(screen->children().size(), 2u);
    EXPECT_EQ(screen->children()[0].get(), screen->background);
    EXPECT_EQ(screen->children()[1].get(), screen->titleSprite);
    EXPECT_EQ(screen->titleSprite->pictureName(), "Title.png");
    EXPECT_EQ(screen->titleSprite->localZOrder(), 2);
    EXPECT_EQ(screen->titleSprite->scaleX(), screen->scaleMin);
    EXPECT_EQ(screen->titleSprite->scaleY(), screen->scaleMin);
    // Design (320, 568) per axis: 320 * 2.4 and 568 * 2048 / 1136.
    EXPECT_EQ(screen->titleSprite->position(), (engine::Vec2{768, 1024}));
    EXPECT_EQ(screen->timerCount(), 1u);
    EXPECT_TRUE(takeAudioCalls().empty());
}

TEST_F(LoadingScreenTest, FailedSetUpLeavesAnEmptySceneWithOneErrorLine) {
    // Makes one layer set-up fail; the scene must still come back, without the screen in it.
    engine::Layer::failNextInits(1);
    const auto scene = LoadingScreen::createScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->children().empty());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, engine::LogPriority::Error);
}

TEST_F(LoadingScreenTest, TitlePulsesFromItsRestScaleToNinetyPercentAndBackEverySecond) {
    LoadingScreen* screen = showScreen(LoadingScreen::create());
    const float rest = screen->scaleMin;
    const float down = doubleProduct(rest, 0.9);
    // Guards the test itself: if both products were the same float, the exact comparisons below
    // could not tell which one the pulse uses.
    ASSERT_NE(down, floatProduct(rest, 0.9f)) << "this window tells the two products apart";
    const int half = gametest::framesFor(0.5f);

    clock.step();  // the pulse's first step
    EXPECT_EQ(screen->titleSprite->scaleX(), rest);
    for (int second = 1; second <= 2; ++second) {
        clock.step(half);
        EXPECT_EQ(screen->titleSprite->scaleX(), down) << "second " << second;
        EXPECT_EQ(screen->titleSprite->scaleY(), down);
        clock.step(half);
        EXPECT_EQ(screen->titleSprite->scaleX(), rest) << "second " << second;
    }
}

TEST_F(LoadingScreenTest, OpensTheTitleScreenAfter2_5sWhateverTheTaps) {
    engine.runFirstScene(LoadingScreen::createScene());
    clock.step();
    auto* screen = runningScreen<LoadingScreen>();
    ASSERT_NE(screen, nullptr);
    // Drops the calls made while the screen opened, so that the empty lists checked later speak
    // for the taps alone.
    takeHostCalls();
    takeAudioCalls();

    const int waitFrames = gametest::framesFor(2.5f);
    // Stops one frame short of the wait, so that the single step after the loop is the one that
    // changes the screen.
    for (int frame = 1; frame < waitFrames; ++frame) {
        if (frame % 16 == 0) {
            // The frame number serves as x, so the touch point kept by the screen tells which tap
            // came last.
            tap({static_cast<float>(frame), 1000});
        }
        clock.step();
    }
    EXPECT_EQ(runningScreen<LoadingScreen>(), screen);
    // Integer division rounds down to the last multiple of 16 that the loop reached: with 160 wait
    // frames, 159 / 16 * 16 is 144.
    const auto lastTapFrame = static_cast<float>((waitFrames - 1) / 16 * 16);
    EXPECT_EQ(screen->touchPoint, (engine::Vec2{lastTapFrame, 1000}));
    EXPECT_TRUE(takeAudioCalls().empty()) << "a tap changes nothing";
    EXPECT_TRUE(takeHostCalls().empty());

    clock.step();
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
    EXPECT_EQ(shownScreens, (std::vector<std::string>{"LoadingScreen", "MainMenu"}));
}

}  // namespace
