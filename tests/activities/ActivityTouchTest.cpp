// The way in for touches on an activity screen: which touch of a delivery counts, the two
// touch points, the intro that drops every touch, and the order in which TouchOnSprite tests
// the side buttons and the slots when their boxes overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/ActivityFixture.hpp"

namespace {

using engine::AudioCall;
using engine::Size;
using engine::TouchPhase;
using engine::Vec2;
using gametest::ActivityTest;
using gametest::ClickSound;
using gametest::effect;
using gametest::framesFor;
using gametest::RightTapSounds;
using gametest::StopAllEffects;
using gametest::WrongTapSounds;

// Slot pictures, the board and the column at 960 x 568: scaleX 1.5, scaleY 0.5, so the board
// stands at (480.5, 302.5) with scale 0.465 and spot 0 of the column at (892.5, 546.5).
class ActivityTouchWideTest : public ActivityTest {
protected:
    ActivityTouchWideTest() : ActivityTest({960, 568}) {}
};

TEST_F(ActivityTouchWideTest, StoresTheTouchInScreenAndBoardSpaceFromOneWorldPoint) {
    PosRandom = 1;
    scriptRandom({0, 1});
    ActivityScene* screen = openAndStart(1);
    ASSERT_EQ(screen->board->position(), (Vec2{480.5f, 302.5f}));

    // Board point (260, 487.5): 100 and 200 board pixels right of and above the board's
    // centre (160, 287.5), each board pixel 0.465 of a screen pixel. It hits nothing.
    tap({527.0f, 395.5f});
    EXPECT_EQ(screen->touchPoint, (Vec2{527.0f, 395.5f}));
    EXPECT_NEAR(screen->touchPointOnBoard.x, 260.0f, 1e-3f);
    EXPECT_NEAR(screen->touchPointOnBoard.y, 487.5f, 1e-3f);
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_TRUE(screen->touchListener->isEnabled());
}

TEST_F(ActivityTouchWideTest, TestsTheSlotsInBoardSpaceAndTheButtonsInScreenSpace) {
    PosRandom = 1;  // row 1: slot 3 at (326, 512) board space
    scriptRandom({0, 3});
    ActivityScene* screen = openAndStart(1);

    // The board coordinates of slot 3 taken as a screen point: nothing there on screen.
    tap({326.0f, 512.0f});
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_EQ(screen->matchedCount, 0);

    // Slot 3 on screen: (480.5 + (326 - 160) * 0.465, 302.5 + (512 - 287.5) * 0.465).
    tap({557.69f, 406.8925f});
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    EXPECT_EQ(screen->matchedCount, 1);
    EXPECT_FALSE(screen->pinkBoxes[2]->isVisible());
    clock.step(framesFor(1.0f) + 1);
    takeAudioCalls();

    // Spot 0 of the column, per axis: (595 * 1.5, 1093 * 0.5).
    tap({892.5f, 546.5f});
    EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{StopAllEffects, ClickSound}));
    EXPECT_EQ(screen->menuOpen, 1);
}

TEST_F(ActivityTest, OnlyTheFirstTouchOfADeliveryCounts) {
    PosRandom = 1;
    scriptRandom({0, 2});  // target 2
    ActivityScene* screen = openAndStart(1);
    const Vec2 target = centreOf(*screen->smallPictures[1]);
    const Vec2 other = centreOf(*screen->smallPictures[4]);

    engine.handleTouches(TouchPhase::Began, {{0, toView(other)}, {1, toView(target)}});
    EXPECT_EQ(screen->touchPoint, other);
    EXPECT_EQ(takeAudioCalls(), WrongTapSounds) << "the second finger is not tested";
    EXPECT_EQ(screen->pinkBoxes[4]->pictureName(), "Wrong_Box.png");
    EXPECT_EQ(screen->pinkBoxes[1]->pictureName(), "Pink_Box.png");
    EXPECT_EQ(screen->matchedCount, 0);
    engine.handleTouches(TouchPhase::Ended, {{0, toView(other)}, {1, toView(target)}});
    clock.step(framesFor(0.5f) + 1);

    engine.handleTouches(TouchPhase::Began, {{3, toView(target)}, {2, toView(other)}});
    EXPECT_EQ(screen->touchPoint, target);
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    EXPECT_EQ(screen->matchedCount, 1);
    EXPECT_EQ(screen->pinkBoxes[4]->pictureName(), "Pink_Box.png");
}

TEST_F(ActivityTest, ASecondFingerDownIsATouchOfItsOwn) {
    PosRandom = 1;
    scriptRandom({0, 2});
    ActivityScene* screen = openAndStart(1);
    const Vec2 nothing{20.0f, 20.0f};
    const Vec2 target = centreOf(*screen->smallPictures[1]);

    engine.handleTouches(TouchPhase::Began, {{0, toView(nothing)}});
    EXPECT_TRUE(takeAudioCalls().empty());
    engine.handleTouches(TouchPhase::Began, {{1, toView(target)}});
    EXPECT_EQ(screen->touchPoint, target);
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    EXPECT_EQ(screen->matchedCount, 1);
}

TEST_F(ActivityTest, MovesEndsAndCancelsDoNothing) {
    PosRandom = 1;
    scriptRandom({0, 2});
    ActivityScene* screen = openAndStart(1);
    const Vec2 target = centreOf(*screen->smallPictures[1]);
    const Vec2 settings = centreOf(*screen->settingsButton);

    for (const TouchPhase phase : {TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) {
        for (const Vec2 point : {target, settings}) {
            engine.handleTouches(phase, {{0, toView(point)}});
        }
    }
    EXPECT_EQ(screen->touchPoint, (Vec2{0, 0}));
    EXPECT_EQ(screen->touchPointOnBoard, (Vec2{0, 0}));
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_TRUE(takeHostCalls().empty());
    EXPECT_TRUE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->matchedCount, 0);
    EXPECT_EQ(screen->menuOpen, 0);
    EXPECT_EQ(screen->smallPictures[1]->runningActionCount(), 0u) << "no picture bounce";
    EXPECT_EQ(screen->settingsButton->runningActionCount(), 0u) << "no press bounce";
}

TEST_F(ActivityTest, TouchesDuringTheIntroAreLost) {
    PosRandom = 1;
    scriptRandom({0, 2});
    ActivityScene* screen = open(1);
    const double times[] = {0.0, 0.25, 0.5, 1.0, 1.25, 1.5 - 1.0 / 64};
    // A finger that came down during the intro and stays down.
    const Vec2 held = centreOf(*screen->smallPictures[1]);
    for (const double t : times) {
        runUntil(t);
        SCOPED_TRACE("t = " + std::to_string(t));
        ASSERT_FALSE(screen->touchListener->isEnabled());
        tapNode(*screen->settingsButton);
        tapSlot(*screen, 1);
        tapSlot(*screen, 2);
        EXPECT_EQ(screen->touchPoint, (Vec2{0, 0}));
        EXPECT_EQ(screen->touchPointOnBoard, (Vec2{0, 0}));
        EXPECT_EQ(screen->menuOpen, 0);
        EXPECT_EQ(screen->matchedCount, 0);
    }
    engine.handleTouches(TouchPhase::Began, {{7, toView(held)}});

    runUntil(1.5);
    EXPECT_TRUE(screen->touchListener->isEnabled());
    engine.handleTouches(TouchPhase::Moved, {{7, toView(held)}});
    engine.handleTouches(TouchPhase::Ended, {{7, toView(held)}});
    clock.step(framesFor(1.0f));
    // Nothing was held back for later.
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_TRUE(takeHostCalls().empty());
    EXPECT_EQ(screen->touchPoint, (Vec2{0, 0}));
    EXPECT_EQ(screen->matchedCount, 0);
    EXPECT_EQ(screen->menuOpen, 0);
    for (const engine::Picture* box : screen->pinkBoxes) {
        EXPECT_EQ(box->pictureName(), "Pink_Box.png");
        EXPECT_TRUE(box->isVisible());
    }
}

// A side button's box that reaches over the board: every button is tested before any
// picture, so the tap on the target picture runs the button's branch instead.
TEST_F(ActivityTest, ASideButtonOverAPictureTakesTheTouch) {
    const struct {
        const char* button;
        engine::Picture* ActivityScene::*node;
        std::vector<const char*> pictures;  // the button's pictures, made large
        std::vector<std::string> hostCalls;
    } cases[] = {
        {"settings", &ActivityScene::settingsButton, {"BT_setting.png"}, {}},
        {"like", &ActivityScene::likeButton, {"BT_like.png"}, {"RateGame"}},
        {"share", &ActivityScene::shareButton, {"BT_Share.png"}, {"Share"}},
        {"back", &ActivityScene::backButton, {"BT_Back.png"}, {"BannerHide", "IntertialCall"}},
        {"music", &ActivityScene::musicButton, {"BT_On_Music.png", "BT_Off_Music.png"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // 200 x 600 at 0.9 around spot 0 reaches down over slot 2 of row 1.
        for (const char* picture : c.pictures) writePicture(picture, 200, 600);
        engine.settings().setBool("SoundOn", true);
        PosRandom = 1;
        scriptRandom({0, 2});
        ActivityScene* screen = openAndStart(1);
        ASSERT_TRUE(isHit(screen->*c.node, centreOf(*screen->smallPictures[1])));
        if (std::string(c.button) != "settings") {
            ASSERT_FALSE(isHit(screen->settingsButton, centreOf(*screen->smallPictures[1])));
        }

        tapSlot(*screen, 2);
        EXPECT_EQ(takeHostCalls(), c.hostCalls);
        EXPECT_EQ(screen->matchedCount, 0);
        EXPECT_TRUE(screen->pinkBoxes[1]->isVisible());
        EXPECT_EQ(screen->smallPictures[1]->runningActionCount(), 0u) << "not judged";
        EXPECT_EQ(screen->smallPictures[1]->pictureName(), "Small_Friute_2.png");
        const std::vector<AudioCall> sounds = takeAudioCalls();
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), ClickSound), sounds.end());
        EXPECT_EQ(std::find(sounds.begin(), sounds.end(), effect("Wrong_tap.wav")), sounds.end());
        if (std::string(c.button) == "music") {
            EXPECT_FALSE(engine.settings().getBool("SoundOn", true));
        }
        for (const char* picture : c.pictures) {
            const Size size = gametest::pictureSize(picture);
            writePicture(picture, static_cast<int>(size.width), static_cast<int>(size.height));
        }
    }
}

// A small picture whose box reaches over the settings button: the button still comes first.
TEST_F(ActivityTest, APictureUnderASideButtonDoesNotTakeTheTouch) {
    writePicture("Small_Friute_2.png", 200, 600);
    PosRandom = 1;
    scriptRandom({0, 2});  // slot 2 is the target: a tap that reached it would solve it
    ActivityScene* screen = openAndStart(1);
    const Vec2 settings = centreOf(*screen->settingsButton);
    ASSERT_TRUE(isHit(screen->smallPictures[1], screen->board->convertToNodeSpace(settings)));

    tap(settings);
    EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{StopAllEffects, ClickSound}));
    EXPECT_EQ(screen->menuOpen, 1);
    EXPECT_EQ(screen->matchedCount, 0);
    EXPECT_TRUE(screen->pinkBoxes[1]->isVisible());
}

// Row 1 puts slot 4 at (124, 634) and slot 5 at (133, 385) in board space. A 20 x 600 picture
// of slot 4 reaches over the centre of slot 5, and its revealed picture as well.
TEST_F(ActivityTest, OverlappingSlotsGoToTheLowerUnsolvedOne) {
    writePicture("Small_Friute_4.png", 20, 600);
    writePicture("Big_Friute_4.png", 20, 600);
    PosRandom = 1;
    scriptRandom({0, 4, 5});  // targets 4, then 5
    ActivityScene* screen = openAndStart(1);
    const Vec2 slot5 = centreOf(*screen->smallPictures[4]);
    ASSERT_EQ(slot5, screen->board->convertToWorldSpace({133.0f, 385.0f}));
    ASSERT_TRUE(isHit(screen->smallPictures[3], screen->board->convertToNodeSpace(slot5)));

    // Both unsolved: slot 4 is tested first, though slot 5 is drawn above it.
    tap(slot5);
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    EXPECT_FALSE(screen->pinkBoxes[3]->isVisible()) << "slot 4 solved";
    EXPECT_TRUE(screen->pinkBoxes[4]->isVisible());
    EXPECT_EQ(screen->matchedCount, 1);
    clock.step(framesFor(1.0f) + 1);
    ASSERT_EQ(screen->targetNumber, 5);
    ASSERT_TRUE(isHit(screen->smallPictures[3], screen->board->convertToNodeSpace(slot5)));
    takeAudioCalls();

    // Slot 4 solved: the touch goes through to slot 5.
    tap(slot5);
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    EXPECT_FALSE(screen->pinkBoxes[4]->isVisible()) << "slot 5 solved";
    EXPECT_EQ(screen->matchedCount, 2);
    clock.step(framesFor(1.0f) + 1);
    ASSERT_TRUE(screen->touchListener->isEnabled());
    takeAudioCalls();

    // Both solved: nothing at all, and input stays on.
    tap(slot5);
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_TRUE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->matchedCount, 2);
    EXPECT_EQ(screen->smallPictures[3]->runningActionCount(), 0u);
    EXPECT_EQ(screen->smallPictures[4]->runningActionCount(), 0u);
}

// The pink box (76 x 70) is larger than the small picture (60 x 50) on it; only the picture's
// box is tested.
TEST_F(ActivityTest, OnlyTheSmallPictureOfASlotIsTested) {
    PosRandom = 1;  // row 1: slot 3 at (326, 512) board space
    scriptRandom({0, 3});
    ActivityScene* screen = openAndStart(1);
    const engine::Node& board = *screen->board;
    for (const Vec2 offset : {Vec2{34, 0}, Vec2{-34, 0}, Vec2{0, 32}, Vec2{0, -32}}) {
        const Vec2 onBoard{326.0f + offset.x, 512.0f + offset.y};
        ASSERT_TRUE(isHit(screen->pinkBoxes[2], onBoard));
        tap(board.convertToWorldSpace(onBoard));
        EXPECT_TRUE(takeAudioCalls().empty()) << offset.x << ", " << offset.y;
        EXPECT_EQ(screen->matchedCount, 0);
    }
    tap(board.convertToWorldSpace({326.0f + 28, 512.0f - 23}));
    EXPECT_EQ(takeAudioCalls(), RightTapSounds) << "inside the picture, near its corner";
    EXPECT_EQ(screen->matchedCount, 1);
}

TEST_F(ActivityTest, ATouchOnNothingDoesNothing) {
    PosRandom = 1;
    scriptRandom({0, 2});
    ActivityScene* screen = openAndStart(1);
    const std::size_t screenActions = screen->runningActionCount();
    for (const Vec2 point : {Vec2{0, 0}, Vec2{20, 1100}, Vec2{639, 0}, Vec2{320, 1135}}) {
        tap(point);
        EXPECT_EQ(screen->touchPoint, point);
        EXPECT_TRUE(takeAudioCalls().empty());
        EXPECT_TRUE(takeHostCalls().empty());
        EXPECT_TRUE(screen->touchListener->isEnabled());
        EXPECT_EQ(screen->runningActionCount(), screenActions);
        EXPECT_EQ(screen->menuOpen, 0);
        EXPECT_EQ(screen->matchedCount, 0);
    }
}

}  // namespace
