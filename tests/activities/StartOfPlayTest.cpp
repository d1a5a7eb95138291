// The start of an activity screen: the pop-in, the first target one second later, input on
// when it has grown in, and the character's eye blink.
#include <gtest/gtest.h>

#include <string>

#include "support/ActivityFixture.hpp"

namespace {

using engine::Size;
using engine::Vec2;
using gametest::ActivityTest;
using gametest::framesFor;

// One row per screen. The layout goes into PosRandom before the screen opens, and name becomes the
// suffix of the test's name, so it must be unique and hold only letters, digits or underscores.
struct StartCase {
    const char* name;
    Size window;
    int level;
    std::int32_t layout;
};

class StartOfPlayTest : public ActivityTest, public testing::WithParamInterface<StartCase> {
protected:
    // The parameter can already be read in the constructor, so each row picks the window the base
    // fixture is built with.
    StartOfPlayTest() : ActivityTest(GetParam().window) {}
};

// The timing is the same in every activity, layout and window.
INSTANTIATE_TEST_SUITE_P(Screens, StartOfPlayTest,
                         testing::Values(StartCase{"PlayAreaDesign", {640, 1136}, 1, 0},
                                         StartCase{"SeeBirdsWider", {960, 568}, 12, 13},
                                         StartCase{"FaceAnimalsTaller", {320, 852}, 18, 25}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_P(StartOfPlayTest, PopsInThenDrawsTheFirstTargetAndSwitchesInputOn) {
    PosRandom = GetParam().layout;
    scriptRandom({0, 3});  // praise step 1; target 3
    ActivityScene* screen = open(GetParam().level);
    const std::string key(screen->content().pictureKey);
    auto smallScales = [&] {
        std::vector<float> scales;
        for (const engine::Picture* p : screen->smallPictures) scales.push_back(p->scaleX());
        return scales;
    };
    // The round brackets build eight elements of one value; braces would make a list of the two
    // numbers instead.
    EXPECT_EQ(smallScales(), std::vector<float>(8, 0.0f)) << "on stage, before its first action";

    // A frame lasts 1/64 s, so this is 16 frames into a pop-in of 0.5 s. Such times and scales are
    // exact in binary, which is why the checks compare without a tolerance.
    runUntil(0.25);
    EXPECT_EQ(smallScales(), std::vector<float>(8, 0.5f)) << "half-way through the pop-in";
    runUntil(0.5);
    EXPECT_EQ(smallScales(), std::vector<float>(8, 1.0f));
    for (const engine::Picture* p : screen->smallPictures) EXPECT_EQ(p->scaleY(), 1.0f);

    // Stopping one frame short of 1.0 s and then taking a single step pins the draw to exactly one
    // frame.
    runUntil(1.0 - 1.0 / 64);
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.0f);
    EXPECT_TRUE(screen->shownNumbers.empty()) << "no target before 1.0 s";
    clock.step();
    EXPECT_EQ(screen->shownNumbers, std::vector<std::int32_t>{3});
    EXPECT_EQ(screen->targetNumber, 3);
    EXPECT_EQ(screen->targetTag, 3);
    EXPECT_EQ(screen->bigPicture->pictureName(), "Big_" + key + "_3.png")
        << "the placeholder is never seen";
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.0f) << "the grow-in starts from 0";

    // The grow-in runs from 1.0 s to 1.5 s, so 0.25 s after the draw both scales are at half.
    runUntil(1.25);
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.5f);
    EXPECT_EQ(screen->bigPicture->scaleY(), 0.5f);
    runUntil(1.5 - 1.0 / 64);
    EXPECT_FALSE(screen->touchListener->isEnabled()) << "input stays off through the intro";
    clock.step();
    EXPECT_EQ(screen->bigPicture->scaleX(), 1.0f);
    EXPECT_TRUE(screen->touchListener->isEnabled()) << "on when the first target has grown in";
    EXPECT_FALSE(screen->touchListener->isPaused());
}

TEST_F(ActivityTest, TapsDuringTheIntroAreLost) {
    scriptRandom({0, 2});
    ActivityScene* screen = open(5);
    takeAudioCalls();
    // One time lies in the pop-in, one in the wait before the draw and two in the grow-in. The
    // last is 1.46875 s, two frames before input comes on.
    const double times[] = {0.1, 0.6, 1.2, 1.5 - 2.0 / 64};
    for (double t : times) {
        runUntil(t);
        tapNode(*screen->settingsButton);
        // With the scripted 2, slot 2 is the target and slot 5 is wrong, so a tap that got through
        // could show up as a match or as a mistake.
        tapSlot(*screen, 2);
        tapSlot(*screen, 5);
    }
    EXPECT_EQ(screen->touchPoint, (Vec2{0, 0}));
    EXPECT_EQ(screen->touchPointOnBoard, (Vec2{0, 0}));
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_EQ(screen->menuOpen, 0);
    // Input is on from 1.5 s, so a tap that had been kept back would have been judged by now.
    runUntil(1.6);
    EXPECT_EQ(screen->matchedCount, 0) << "none of them is judged later";
    EXPECT_TRUE(screen->pinkBoxes[4]->isVisible());
    EXPECT_EQ(screen->pinkBoxes[4]->pictureName(), "Pink_Box.png");
}

TEST_F(ActivityTest, TheEyeClosesInTheLastTenthOfEachCycle) {
    ActivityScene* screen = open(7);
    // Open for 1.5 s, closed for 0.3 s, from the first frame on stage.
    const struct {
        // Counted in cycles of 1.8 s: 3.3 is 1.8 + 1.5, the second closing; 3.6 is two full
        // cycles; 19.55 is ten cycles plus 1.55, which would reveal a drift that adds up.
        double t;
        const char* picture;
    } timeline[] = {{0.0, "CloseEyeDummy.png"},
                    {1.0, "CloseEyeDummy.png"},
                    {1.5 - 1.0 / 64, "CloseEyeDummy.png"},
                    {1.5, "CloseEye.png"},
                    {1.75, "CloseEye.png"},
                    {1.8, "CloseEyeDummy.png"},
                    {3.2, "CloseEyeDummy.png"},
                    {3.3, "CloseEye.png"},
                    {3.6, "CloseEyeDummy.png"},
                    {18.0 + 1.55, "CloseEye.png"}};
    clock.step();  // the blink's first step
    for (const auto& at : timeline) {
        runUntil(at.t);
        EXPECT_EQ(screen->eyeBlink->pictureName(), at.picture) << "t " << at.t;
    }
}

}  // namespace
