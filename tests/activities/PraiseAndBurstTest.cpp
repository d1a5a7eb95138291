// What answers a right tap besides the reveal: the praise cycle's thirteen steps and its edge
// cases, and the particle bursts with their place, scale, z order and life.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ParticleSystem.hpp"
#include "support/ActivityFixture.hpp"

namespace {

using engine::AudioCall;
using engine::ParticleSystem;
using engine::Size;
using engine::Vec2;
using gametest::ActivityTest;
using gametest::effect;
using gametest::framesFor;
using gametest::RightTapSounds;

// Collects the bursts among the screen's direct children, in child order. One attached deeper, for
// instance to the board, would not be found. The pointers don't own the bursts, so use them before
// the clock steps again.
std::vector<const ParticleSystem*> burstsOn(const ActivityScene& screen) {
    std::vector<const ParticleSystem*> bursts;
    for (const auto& child : screen.children()) {
        if (const auto* burst = dynamic_cast<const ParticleSystem*>(child.get())) {
            bursts.push_back(burst);
        }
    }
    return bursts;
}

// Calls RandomSound directly for each step. Steps 1 to 13 form a ring, with 13 leading back to 1;
// the values 0, 14 and -1 outside it play nothing and stay as they are.
TEST_F(ActivityTest, EachPraiseStepPlaysItsSoundAndMovesOn) {
    const struct {
        std::int32_t step;
        // Empty means that the step must be silent.
        std::optional<const char*> sound;
        std::int32_t next;
    } steps[] = {
        {1, "Excellent.mp3", 2},    {2, "thatsGreat.mp3", 3},     {3, "awesome1.mp3", 4},
        {4, "excellent_01.mp3", 5}, {5, "fantastic.mp3", 6},      {6, "good_job_01.mp3", 7},
        {7, "nice.mp3", 8},         {8, "Awesome.mp3", 9},        {9, "perfect-04.mp3", 10},
        {10, "Superb.mp3", 11},     {11, "excellent_01.mp3", 12}, {12, "well_done_01.mp3", 13},
        {13, "woow_01.mp3", 1},     {0, std::nullopt, 0},         {14, std::nullopt, 14},
        {-1, std::nullopt, -1},
    };
    ActivityScene* screen = openAndStart(1);
    for (const auto& s : steps) {
        SCOPED_TRACE("step " + std::to_string(s.step));
        // Set by hand for each row, so a wrong step fails its own row without upsetting the next.
        screen->praiseIndex = s.step;
        screen->RandomSound();
        EXPECT_EQ(screen->praiseIndex, s.next);
        if (s.sound) {
            EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{effect(*s.sound)}));
        } else {
            EXPECT_TRUE(takeAudioCalls().empty());
        }
    }
}

// Starts near the end of the ring, so that eight taps cross the wrap: steps 11, 12 and 13, then 1
// to 5, which leaves 6 as the next.
TEST_F(ActivityTest, AScreenStartingAtElevenPraisesItsEightTapsInTurn) {
    PosRandom = 1;
    // The first value picks the praise step, 10 % 11 + 1 = 11, the highest a screen can start
    // with. The others serve the draws of the targets.
    scriptRandom({10, 1, 2, 3, 4, 5, 6, 7, 0});
    ActivityScene* screen = openAndStart(1);
    ASSERT_EQ(screen->praiseIndex, 11);
    const char* const praises[8] = {"excellent_01.mp3", "well_done_01.mp3", "woow_01.mp3",
                                    "Excellent.mp3",    "thatsGreat.mp3",   "awesome1.mp3",
                                    "excellent_01.mp3", "fantastic.mp3"};
    for (int turn = 0; turn < 8; ++turn) {
        SCOPED_TRACE("turn " + std::to_string(turn + 1));
        // The slot is looked up anew in each turn, because the target changes after a right tap.
        tapSlot(*screen, targetSlot(*screen));
        EXPECT_EQ(takeAudioCalls(), RightTapSounds);
        // The praise starts at the next frame and stops nothing: the click sounds on.
        clock.step();
        EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{effect(praises[turn])}));
        clock.step(framesFor(1.0f));
        // For a second after the praise nothing else may sound, so a praise played twice would
        // fail here.
        EXPECT_TRUE(takeAudioCalls().empty());
    }
    EXPECT_EQ(screen->praiseIndex, 6);
    // The level end comes about 3 s after the last right tap; this covers the remaining 2 s and
    // one frame more.
    clock.step(framesFor(2.0f) + 1);
    ASSERT_NE(screen->popupMenu, nullptr);
    EXPECT_EQ(screen->praiseIndex, 6) << "the level end leaves the cycle alone";
}

TEST_F(ActivityTest, PraiseClickAndCheerSoundWithTheMusicOff) {
    // Set before the screen opens, so that the switch starts on its off picture. The sounds below
    // are effects, which the choice about the music must not silence.
    engine.settings().setBool("SoundOn", false);
    PosRandom = 1;
    scriptRandom({3, 1, 2, 3, 4, 5, 6, 7, 0});  // praise step 4
    ActivityScene* screen = openAndStart(1);
    ASSERT_EQ(screen->musicButton->pictureName(), "BT_Off_Music.png");
    tapSlot(*screen, 1);
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    clock.step();
    EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{effect("excellent_01.mp3")}));
    clock.step(framesFor(1.0f));

    for (int turn = 2; turn <= 8; ++turn) {
        tapSlot(*screen, targetSlot(*screen));
        clock.step(framesFor(1.0f) + 1);
    }
    // Drops the clicks and praises of turns 2 to 8, leaving the cheer as the one sound still
    // expected.
    takeAudioCalls();
    clock.step(framesFor(2.0f) + 1);
    ASSERT_NE(screen->popupMenu, nullptr);
    EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{effect("cheer_star.mp3")}));
}

// Right taps 65 frames apart: the second burst starts while the first still shows, and each
// goes 3.0 s after its own start.
TEST_F(ActivityTest, BurstsOverlapAndEachGoesThreeSecondsAfterItsStart) {
    PosRandom = 1;
    scriptRandom({0, 1, 2});
    ActivityScene* screen = openAndStart(1);
    // 3.0 s make 192 frames, so a second has 64. The frame counts below rest on this.
    const int life = framesFor(3.0f);  // 192 frames

    tapSlot(*screen, 1);
    // The tap itself makes no burst; it appears with the next frame, just as the praise does.
    EXPECT_TRUE(burstsOn(*screen).empty());
    clock.step();
    ASSERT_TRUE(screen->particle);
    // A handle turns false once its node is gone, so it can be asked later, when a raw pointer
    // would no longer be valid. The screen's own handle moves on to the next burst.
    const engine::NodeHandle<ParticleSystem> first(screen->particle.get());
    EXPECT_EQ(first.get()->parent(), screen) << "on the screen, not on the board";
    EXPECT_EQ(first.get()->localZOrder(), 50);
    EXPECT_EQ(first.get()->position(), (Vec2{232.0f, 913.0f}));
    EXPECT_EQ(first.get()->scaleX(), 1.0f);
    EXPECT_TRUE(first.get()->isVisible());

    // 64 frames here and the one after the tap put the second burst 65 frames behind the first.
    clock.step(framesFor(1.0f));
    tapSlot(*screen, 2);
    clock.step();  // 65 frames after the first burst began
    ASSERT_TRUE(screen->particle);
    const engine::NodeHandle<ParticleSystem> second(screen->particle.get());
    EXPECT_NE(second.get(), first.get());
    EXPECT_EQ(second.get()->position(), (Vec2{232.0f, 913.0f})) << "the same point for every slot";
    EXPECT_EQ(second.get()->localZOrder(), 50);
    EXPECT_EQ(burstsOn(*screen).size(), 2u);

    // 192 - 1 - 65 = 126 more frames bring the first burst to frame 191, its last sure one.
    clock.step(life - 1 - 65);
    EXPECT_TRUE(first) << "3.0 s less a frame after its start";
    EXPECT_EQ(burstsOn(*screen).size(), 2u);
    // The first is now at frame 193 and gone. The second is at 193 - 65 = 128 and must still show.
    clock.step(2);
    EXPECT_FALSE(first) << "3.0 s and a frame after its start";
    ASSERT_TRUE(second);
    EXPECT_EQ(burstsOn(*screen), (std::vector<const ParticleSystem*>{second.get()}));
    EXPECT_EQ(screen->particle.get(), second.get());

    // 63 more frames bring the second burst to 128 + 63 = 191, and the two after that to 193.
    clock.step(65 - 2);
    EXPECT_TRUE(second);
    EXPECT_TRUE(screen->particle);
    clock.step(2);
    EXPECT_FALSE(second);
    EXPECT_FALSE(screen->particle) << "the newest burst has removed itself";
    EXPECT_EQ(screen->particle.get(), nullptr);
    EXPECT_TRUE(burstsOn(*screen).empty());
}

struct BurstWindow {
    const char* name;
    Size window;
    // The smaller of the two ratios of the window to 640 x 1136. For 960 x 568 these are 1.5 and
    // 0.5, so 0.5 is taken.
    float scale;  // scaleMin
    Vec2 point;   // uniform placement of (232, 913)
};

void PrintTo(const BurstWindow& c, std::ostream* os) { *os << c.name; }

// The window size goes to the base class in the constructor, so the fixture has it before SetUp
// runs.
class BurstAtSizeTest : public ActivityTest, public testing::WithParamInterface<BurstWindow> {
protected:
    BurstAtSizeTest() : ActivityTest(GetParam().window) {}
};

// Double gives 232 * 2 = 464 and 913 * 2 = 1826. Wider gives 232 * 0.5 + 320 = 436 across, with
// the height as in Half.
const BurstWindow BurstWindows[] = {
    {"Double", {1280, 2272}, 2.0f, {464.0f, 1826.0f}},
    {"Half", {320, 568}, 0.5f, {116.0f, 456.5f}},
    {"Wider", {960, 568}, 0.5f, {436.0f, 456.5f}},  // shifted by (1.5 - 0.5) * 320
};

INSTANTIATE_TEST_SUITE_P(Windows, BurstAtSizeTest, testing::ValuesIn(BurstWindows),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_P(BurstAtSizeTest, TheBurstTakesScaleMinAtTheBurstPoint) {
    const BurstWindow& c = GetParam();
    PosRandom = 1;
    // 0 starts the praise at step 1, and 5 makes slot 5 the first target, so the tap below is a
    // right one.
    scriptRandom({0, 5});
    ActivityScene* screen = openAndStart(1);
    tapSlot(*screen, 5);
    ASSERT_EQ(screen->matchedCount, 1);
    clock.step();
    ASSERT_TRUE(screen->particle);
    const ParticleSystem& burst = *screen->particle.get();
    EXPECT_EQ(burst.parent(), screen);
    EXPECT_EQ(burst.localZOrder(), 50);
    // Scales of 0.5 and 2 and the points made with them are exact in floating point, so plain
    // equality is enough.
    EXPECT_EQ(burst.scaleX(), c.scale);
    EXPECT_EQ(burst.scaleY(), c.scale);
    EXPECT_EQ(burst.position(), c.point);
    EXPECT_TRUE(burst.isVisible());
}

}  // namespace
