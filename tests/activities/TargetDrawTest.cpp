// The draw of targets without repetition, with the random source scripted: the order of a
// screen's eight targets, the three low bits of each draw, repeated draws, the first target
// and the target picture of every activity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "support/ActivityFixture.hpp"

namespace {

using gametest::ActivityTest;
using gametest::framesFor;

// Frames from a right tap to the frame in which the next target has been drawn: one second of
// feedback and one frame more.
const int RightFeedbackEnd = framesFor(1.0f) + 1;

// Drives whole turns, so that a test can look at the screen in the very frame of each draw.
class TargetDrawTest : public ActivityTest {
protected:
    // A right tap and the frames up to the next draw.
    void nextTurn(ActivityScene& screen) {
        // A fatal assertion leaves only this helper, not the test that called it. A loop that must
        // stop on failure has to ask HasFatalFailure afterwards.
        ASSERT_TRUE(screen.touchListener->isEnabled());
        const int matched = screen.matchedCount;
        tapSlot(screen, targetSlot(screen));
        ASSERT_EQ(screen.matchedCount, matched + 1);
        clock.step(RightFeedbackEnd);
    }
};

TEST_F(TargetDrawTest, DrawsTheScriptedOrderAndSkipsNumbersShownAlready) {
    // After the praise step, each try takes one value; only its three low bits count.
    scriptRandom({0, 3, 3, 11, 0xFFFFFFF8u, 13, 8, 6, 6, 2, 7, 1, 1, 3, 4});
    const struct {
        std::int32_t number;
        std::int32_t tag;
        const char* picture;
        // A running total over the whole screen, with the praise step's value included: 2 after
        // the first draw, 5 after the second.
        std::size_t valuesTaken;
    } turns[8] = {
        {3, 3, "Big_Friute_3.png", 2},  {8, 0, "Big_Friute_8.png", 5},
        {5, 5, "Big_Friute_5.png", 6},  {6, 6, "Big_Friute_6.png", 8},
        {2, 2, "Big_Friute_2.png", 10}, {7, 7, "Big_Friute_7.png", 11},
        {1, 1, "Big_Friute_1.png", 12}, {4, 4, "Big_Friute_4.png", 15},
    };
    const std::vector<std::int32_t> order{3, 8, 5, 6, 2, 7, 1, 4};
    PosRandom = 1;
    ActivityScene* screen = open(1);
    runUntil(1.0);
    for (int turn = 1; turn <= 8; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn));
        const auto& t = turns[turn - 1];
        EXPECT_EQ(screen->targetNumber, t.number);
        EXPECT_EQ(screen->targetTag, t.tag);
        EXPECT_EQ(screen->bigPicture->pictureName(), t.picture);
        EXPECT_EQ(random->drawCount(), t.valuesTaken);
        // The list must be the first turn entries of the order, so a skipped repeat may not be
        // added to it.
        EXPECT_EQ(screen->shownNumbers,
                  std::vector<std::int32_t>(order.begin(), order.begin() + turn));
        // A repeated value must not start an action of its own; with two grow-ins on the picture
        // the count would be 2.
        EXPECT_EQ(screen->bigPicture->runningActionCount(), 1u) << "one grow-in";
        EXPECT_EQ(screen->bigPicture->scaleX(), 0.0f);
        // The first turn is timed from the start of the screen. Later turns have no fixed start
        // time, so they count the 0.5 s grow-in from the draw, plus one frame.
        if (turn == 1) {
            runUntil(1.5);
            clock.step();
        } else {
            clock.step(framesFor(0.5f) + 1);
        }
        nextTurn(*screen);
    }
    // The ninth call ends the level: no draw.
    EXPECT_EQ(random->drawCount(), 15u);
    EXPECT_EQ(screen->shownNumbers, order);
    // After the eighth match no grow-in is started, so the big picture stays at scale 0.
    EXPECT_EQ(screen->bigPicture->runningActionCount(), 0u);
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.0f);
}

TEST_F(TargetDrawTest, LowBitsZeroGiveTargetEightWithTagZero) {
    // Each of these values is a multiple of 8, the last one close to the top of the 32-bit range,
    // so their three low bits are all 0.
    for (const std::uint32_t r : {0u, 8u, 16u, 0xFFFFFFF8u}) {
        SCOPED_TRACE("r = " + std::to_string(r));
        PosRandom = 1;
        scriptRandom({0, r});
        ActivityScene* screen = open(1);
        runUntil(1.0);
        EXPECT_EQ(screen->targetNumber, 8);
        EXPECT_EQ(screen->targetTag, 0);
        EXPECT_EQ(screen->bigPicture->pictureName(), "Big_Friute_8.png");
        EXPECT_EQ(screen->shownNumbers, (std::vector<std::int32_t>{8}));
        runUntil(1.5);
        // Number and tag differ only here: 8 % 8 is 0. The tap shows that the slot is matched by
        // the same rule as the target.
        tapSlot(*screen, 8);
        EXPECT_EQ(screen->matchedCount, 1) << "slot 8, tag 0, is the target";
        // The boxes are indexed from 0, so slot 8 is entry 7.
        EXPECT_FALSE(screen->pinkBoxes[7]->isVisible());
    }
}

TEST_F(TargetDrawTest, ARepeatedDrawLeavesNoTrace) {
    PosRandom = 1;
    // Praise step 0 and first target 3 take two values. The next draw passes over three 3s and
    // ends at 0, which means 8, after six values; the 5 has to stay in the script.
    scriptRandom({0, 3, 3, 3, 3, 0, 5});
    ActivityScene* screen = openAndStart(1);
    ASSERT_EQ(screen->targetNumber, 3);
    tapSlot(*screen, 3);
    clock.step(RightFeedbackEnd);

    EXPECT_EQ(random->drawCount(), 6u) << "three repeats, then 8";
    EXPECT_EQ(screen->targetNumber, 8);
    EXPECT_EQ(screen->targetTag, 0);
    EXPECT_EQ(screen->shownNumbers, (std::vector<std::int32_t>{3, 8}));
    EXPECT_EQ(screen->bigPicture->pictureName(), "Big_Friute_8.png");
    EXPECT_EQ(screen->bigPicture->runningActionCount(), 1u) << "one grow-in";
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.0f);
    // 16 frames are 0.25 s, half of the grow-in. Had the repeats started grow-ins too, the scale
    // would not follow this single straight line.
    clock.step(16);
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.5f);
    clock.step(16);
    EXPECT_EQ(screen->bigPicture->scaleX(), 1.0f);
    EXPECT_EQ(screen->bigPicture->runningActionCount(), 0u);
    EXPECT_TRUE(screen->touchListener->isEnabled());
    // The count has not moved since the draw, so nothing took the 5 while the picture grew.
    EXPECT_EQ(random->drawCount(), 6u);
}

// xorshift32: a fixed script that looks random in every bit.
std::vector<std::uint32_t> scrambledScript(std::uint32_t& state, std::size_t length) {
    // The state is passed by reference and runs on from call to call, which gives each screen
    // other values. It must not start at 0, because shifts and exclusive-ors of 0 stay 0.
    std::vector<std::uint32_t> values;
    for (std::size_t i = 0; i < length; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        values.push_back(state);
    }
    // Every number once more at the end, so that each draw of the script ends.
    for (std::uint32_t r = 0; r < 8; ++r) values.push_back(r);
    return values;
}

TEST_F(TargetDrawTest, EightDrawsShowEachPictureOnceOnEveryScreen) {
    std::uint32_t state = 2463534242u;
    // A set keeps equal orders only once, so its size is the number of different orders seen.
    std::set<std::vector<std::int32_t>> orders;
    for (int screenIndex = 0; screenIndex < 24; ++screenIndex) {
        SCOPED_TRACE("screen " + std::to_string(screenIndex));
        scriptRandom(scrambledScript(state, 40));
        // 24 screens over 18 levels: levels 1 to 6 are opened twice, with different scripts.
        ActivityScene* screen = open(1 + screenIndex % 18);
        runUntil(1.5);
        clock.step();
        std::size_t taken = random->drawCount();
        for (int turn = 1; turn <= 8; ++turn) {
            ASSERT_EQ(screen->shownNumbers.size(), static_cast<std::size_t>(turn));
            const std::int32_t n = screen->targetNumber;
            ASSERT_GE(n, 1);
            ASSERT_LE(n, 8);
            EXPECT_EQ(screen->shownNumbers.back(), n);
            EXPECT_EQ(screen->targetTag, n % 8);
            EXPECT_EQ(screen->bigPicture->pictureName(),
                      "Big_" + std::string(screen->content().pictureKey) + "_" + std::to_string(n) +
                          ".png");
            if (turn > 1) {
                // How many repeats a draw skips is not known here, so the check asks only that at
                // least one value was taken.
                EXPECT_GT(random->drawCount(), taken);
                taken = random->drawCount();
            }
            // The next right tap comes in the frame of the draw itself, without waiting for the
            // grow-in. From the second turn on, this needs input to be on at that moment.
            nextTurn(*screen);
            // The helper's fatal failure does not end this loop by itself; going on would only
            // repeat the failure for the remaining turns.
            if (HasFatalFailure()) return;
        }
        orders.insert(screen->shownNumbers);
        // Sorting works on a copy, and equality with 1 to 8 proves both that nothing is missing
        // and that nothing came twice.
        std::vector<std::int32_t> sorted = screen->shownNumbers;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    }
    EXPECT_GT(orders.size(), 20u) << "the orders follow the script";
}

TEST_F(TargetDrawTest, ThePlaceholderIsNeverSeen) {
    const struct {
        int level;
        const char* placeholder;
        const char* target;
    } cases[] = {{1, "Big_Friute_1.png", "Big_Friute_6.png"},
                 {18, "Big_FaceAnimal_1.png", "Big_FaceAnimal_6.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        PosRandom = 1;
        // The scripted target is 6 because the placeholder is picture 1; with a draw of 1 the
        // change of picture could not be seen.
        scriptRandom({0, 6});
        ActivityScene* screen = open(c.level);
        const engine::Picture& target = *screen->bigPicture;
        EXPECT_EQ(target.pictureName(), c.placeholder);
        EXPECT_EQ(target.scaleX(), 0.0f);
        // Every frame is looked at, not just the ends, since a placeholder visible for a single
        // frame would be a flash on the screen.
        while (playTime() < 1.5) {
            clock.step();
            if (playTime() < 1.0) {
                ASSERT_EQ(target.scaleX(), 0.0f) << "at " << playTime();
                ASSERT_EQ(target.pictureName(), c.placeholder);
            } else {
                // From the draw on, in the same step that starts the grow-in.
                ASSERT_EQ(target.pictureName(), c.target) << "at " << playTime();
            }
        }
        EXPECT_EQ(target.scaleX(), 1.0f);
    }
}

TEST_F(TargetDrawTest, EachActivityShowsItsOwnTargetPictures) {
    const struct {
        // The scripted value, whose low bits pick the picture's number; the rows with 0 expect
        // picture 8.
        std::uint32_t r;
        const char* picture;
    } rows[18] = {
        {3, "Big_Friute_3.png"},    {4, "Big_Alphbt_4.png"},   {5, "Big_Animl_5.png"},
        {6, "Big_BirdShape_6.png"}, {7, "Big_CarColor_7.png"}, {0, "Big_Electonc_8.png"},
        {1, "Big_Elephnt_1.png"},   {2, "Big_Vehcl_2.png"},    {3, "Big_Choko_3.png"},
        {4, "Big_SeeAnml_4.png"},   {5, "Big_Numbr_5.png"},    {6, "Big_SeeBird_6.png"},
        {7, "Big_SmilFrut_7.png"},  {0, "Big_Tomto_8.png"},    {1, "Big_Toy_1.png"},
        {2, "Big_Vgtbl_2.png"},     {3, "Big_SmlBig_3.png"},   {4, "Big_FaceAnimal_4.png"},
    };
    for (int level = 1; level <= 18; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        scriptRandom({0, rows[level - 1].r});
        ActivityScene* screen = open(level);
        runUntil(1.0);
        EXPECT_EQ(screen->bigPicture->pictureName(), rows[level - 1].picture);
    }
}

}  // namespace
