// Judging a picture tap, frame by frame: the right tap's reveal in each kind of activity,
// the wrong tap's box, the sounds in their order, the times at which input comes back, and
// taps accepted while the next target still grows in.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/ActivityFixture.hpp"

namespace {

using engine::AudioCall;
using gametest::ActivityTest;
using gametest::effect;
using gametest::RightTapSounds;
using gametest::WrongTapSounds;

struct RevealCase {
    const char* name;
    int level;
    std::optional<float> revealScale;  // none: the picture bounce runs on over the reveal
    const char* target6;               // bigPicture for target 6
    const char* reveal6;               // the small picture of slot 6 after its right tap
    const char* small1;                // the small picture of slot 1
    const char* target2;               // bigPicture for target 2
};

void PrintTo(const RevealCase& c, std::ostream* os) { *os << c.name; }

const RevealCase Reveals[] = {
    {"PlayArea", 1, std::nullopt, "Big_Friute_6.png", "Big_Friute_6.png", "Small_Friute_1.png",
     "Big_Friute_2.png"},
    {"Alphabets", 2, 0.8f, "Big_Alphbt_6.png", "Big_Alphbt_6.png", "Small_Alphbt_1.png",
     "Big_Alphbt_2.png"},
    {"SmallBig", 17, 1.0f, "Big_SmlBig_6.png", "Big_SmlBig_6.png", "Small_SmlBig_1.png",
     "Big_SmlBig_2.png"},
    {"FaceAnimals", 18, 1.0f, "Big_FaceAnimal_6.png", "Full_FaceAnimal_6.png",
     "Small_FaceAnimal_1.png", "Big_FaceAnimal_2.png"},
};

class PictureTapTest : public ActivityTest, public testing::WithParamInterface<RevealCase> {
protected:
    // Praise step 1, targets 6 and then 2, row 1.
    ActivityScene* start() {
        PosRandom = 1;
        scriptRandom({0, 6, 2});
        ActivityScene* screen = openAndStart(GetParam().level);
        EXPECT_EQ(screen->bigPicture->pictureName(), GetParam().target6);
        EXPECT_EQ(screen->bigPicture->scaleX(), 1.0f);
        return screen;
    }
};

INSTANTIATE_TEST_SUITE_P(Activities, PictureTapTest, testing::ValuesIn(Reveals),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_P(PictureTapTest, ARightTapRevealsThePictureStepByStep) {
    const RevealCase& c = GetParam();
    ActivityScene* screen = start();
    engine::Picture& picture = *screen->smallPictures[5];

    tapSlot(*screen, 6);
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    EXPECT_FALSE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->matchedCount, 1);
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.0f);
    EXPECT_EQ(screen->bigPicture->scaleY(), 0.0f);
    EXPECT_EQ(picture.pictureName(), c.reveal6);
    if (c.revealScale) {
        EXPECT_EQ(picture.scaleX(), *c.revealScale);
        EXPECT_EQ(picture.scaleY(), *c.revealScale);
        EXPECT_EQ(picture.runningActionCount(), 0u) << "the picture bounce is stopped";
    } else {
        EXPECT_EQ(picture.scaleX(), 1.0f);
        EXPECT_EQ(picture.runningActionCount(), 1u) << "the picture bounce";
    }
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(screen->pinkBoxes[k - 1]->isVisible(), k != 6) << "slot " << k;
        EXPECT_EQ(screen->rightBoxes[k - 1]->isVisible(), k == 6) << "slot " << k;
        EXPECT_EQ(screen->pinkBoxes[k - 1]->pictureName(), "Pink_Box.png");
    }
    EXPECT_FALSE(screen->particle) << "the burst comes with the next frame";

    // The burst and the praise at the next frame, without stopping the click.
    clock.step();
    EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{effect("Excellent.mp3")}));
    EXPECT_TRUE(screen->particle);

    float lowest = picture.scaleX();
    for (int frame = 2; frame <= 64; ++frame) {
        clock.step();
        SCOPED_TRACE("frame " + std::to_string(frame) + " after the tap");
        ASSERT_FALSE(screen->touchListener->isEnabled());
        ASSERT_EQ(screen->bigPicture->scaleX(), 0.0f);
        lowest = std::min(lowest, picture.scaleX());
        if (c.revealScale) {
            ASSERT_EQ(picture.scaleX(), *c.revealScale);
        } else if (frame == 26) {
            EXPECT_LT(picture.scaleX(), 1.0f) << "0.4 s less a frame";
        } else if (frame == 27) {
            EXPECT_EQ(picture.scaleX(), 1.0f) << "0.4 s and a frame";
            EXPECT_EQ(picture.runningActionCount(), 0u);
        }
    }
    if (!c.revealScale) {
        EXPECT_NEAR(lowest, 0.9f, 0.008f) << "the bounce went down to 0.9";
    }
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_EQ(screen->shownNumbers, (std::vector<std::int32_t>{6}));

    // 1.0 s after the sequence's first step: the next target, and input on.
    clock.step();
    EXPECT_TRUE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->shownNumbers, (std::vector<std::int32_t>{6, 2}));
    EXPECT_EQ(screen->bigPicture->pictureName(), c.target2);
    EXPECT_EQ(picture.pictureName(), c.reveal6);
    EXPECT_EQ(picture.scaleX(), c.revealScale.value_or(1.0f));
    EXPECT_TRUE(takeAudioCalls().empty());
}

TEST_P(PictureTapTest, AWrongTapShowsTheWrongBoxForHalfASecond) {
    const RevealCase& c = GetParam();
    ActivityScene* screen = start();
    tapSlot(*screen, 6);
    clock.step(65 + 32 + 1);  // the next target has grown in
    ASSERT_EQ(screen->targetNumber, 2);
    ASSERT_EQ(screen->bigPicture->scaleX(), 1.0f);
    takeAudioCalls();
    engine::Picture& picture = *screen->smallPictures[0];

    tapSlot(*screen, 1);
    EXPECT_EQ(takeAudioCalls(), WrongTapSounds);
    EXPECT_FALSE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->pinkBoxes[0]->pictureName(), "Wrong_Box.png");
    EXPECT_TRUE(screen->pinkBoxes[0]->isVisible());
    EXPECT_EQ(picture.pictureName(), c.small1);
    EXPECT_EQ(picture.runningActionCount(), 1u) << "the full picture bounce in every activity";
    EXPECT_EQ(screen->matchedCount, 1);
    EXPECT_EQ(screen->targetTag, 2);

    float lowest = picture.scaleX();
    for (int frame = 1; frame <= 32; ++frame) {
        clock.step();
        SCOPED_TRACE("frame " + std::to_string(frame) + " after the tap");
        ASSERT_FALSE(screen->touchListener->isEnabled());
        ASSERT_EQ(screen->pinkBoxes[0]->pictureName(), "Wrong_Box.png");
        ASSERT_EQ(screen->bigPicture->scaleX(), 1.0f);
        lowest = std::min(lowest, picture.scaleX());
        if (frame == 26) {
            EXPECT_LT(picture.scaleX(), 1.0f);
        } else if (frame == 27) {
            EXPECT_EQ(picture.scaleX(), 1.0f);
        }
    }
    EXPECT_NEAR(lowest, 0.9f, 0.008f);

    // 0.5 s after the sequence's first step: every box pink again, the solved one hidden.
    clock.step();
    EXPECT_TRUE(screen->touchListener->isEnabled());
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(screen->pinkBoxes[k - 1]->pictureName(), "Pink_Box.png") << "slot " << k;
        EXPECT_EQ(screen->pinkBoxes[k - 1]->isVisible(), k != 6) << "slot " << k;
    }
    EXPECT_EQ(picture.pictureName(), c.small1);
    EXPECT_EQ(picture.runningActionCount(), 0u);
    EXPECT_EQ(screen->matchedCount, 1);
    EXPECT_EQ(screen->targetTag, 2);
    EXPECT_EQ(screen->bigPicture->pictureName(), c.target2);
    EXPECT_TRUE(takeAudioCalls().empty());
}

// Slot k = level % 8 + 1 of each activity: its revealed picture and how it settles.
TEST_F(ActivityTest, EveryActivityRevealsItsOwnPictureAndSettlesItsOwnWay) {
    const struct {
        const char* reveal;
        std::optional<float> scale;  // none: bounces and ends at 1.0
    } rows[18] = {
        {"Big_Friute_2.png", std::nullopt},
        {"Big_Alphbt_3.png", 0.8f},
        {"Big_Animl_4.png", 0.8f},
        {"Big_BirdShape_5.png", 0.8f},
        {"Big_CarColor_6.png", 0.8f},
        {"Big_Electonc_7.png", 0.8f},
        {"Big_Elephnt_8.png", 0.8f},
        {"Big_Vehcl_1.png", 0.8f},
        {"Big_Choko_2.png", 0.8f},
        {"Big_SeeAnml_3.png", 0.8f},
        {"Big_Numbr_4.png", 0.8f},
        {"Big_SeeBird_5.png", 0.8f},
        {"Big_SmilFrut_6.png", 0.8f},
        {"Big_Tomto_7.png", 0.8f},
        {"Big_Toy_8.png", 0.8f},
        {"Big_Vgtbl_1.png", 0.8f},
        {"Big_SmlBig_2.png", 1.0f},
        {"Full_FaceAnimal_3.png", 1.0f},
    };
    for (int level = 1; level <= 18; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const int k = level % 8 + 1;
        PosRandom = 1;
        scriptRandom({0, static_cast<std::uint32_t>(k % 8)});
        ActivityScene* screen = openAndStart(level);
        const engine::Picture& picture = *screen->smallPictures[k - 1];
        tapSlot(*screen, k);
        ASSERT_EQ(screen->matchedCount, 1);
        EXPECT_EQ(picture.pictureName(), rows[level - 1].reveal);
        float lowest = picture.scaleX();
        for (int frame = 1; frame <= 27; ++frame) {
            clock.step();
            lowest = std::min(lowest, picture.scaleX());
        }
        if (rows[level - 1].scale) {
            EXPECT_EQ(lowest, *rows[level - 1].scale) << "no bounce";
        } else {
            EXPECT_NEAR(lowest, 0.9f, 0.008f);
        }
        EXPECT_EQ(picture.scaleX(), rows[level - 1].scale.value_or(1.0f));
        EXPECT_EQ(picture.runningActionCount(), 0u);
    }
}

// Right feedback ends with the next draw and input on at once, while that target grows in
// for another 0.5 s; the grow-in's own end switches input on again.
TEST_F(ActivityTest, ARightTapWhileTheNextTargetGrowsIn) {
    PosRandom = 1;
    scriptRandom({0, 1, 2, 3});
    ActivityScene* screen = openAndStart(1);
    engine::Picture& target = *screen->bigPicture;
    tapSlot(*screen, 1);
    clock.step(65);
    ASSERT_TRUE(screen->touchListener->isEnabled());
    ASSERT_EQ(target.pictureName(), "Big_Friute_2.png");
    clock.step(8);
    EXPECT_EQ(target.scaleX(), 0.25f);
    takeAudioCalls();

    tapSlot(*screen, 2);
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    EXPECT_EQ(screen->matchedCount, 2);
    EXPECT_EQ(target.scaleX(), 0.0f);
    EXPECT_FALSE(screen->touchListener->isEnabled());
    clock.step();
    EXPECT_EQ(target.scaleX(), 0.28125f) << "the running grow-in takes over at once";
    clock.step(22);
    EXPECT_FALSE(screen->touchListener->isEnabled());

    // 24 frames after the tap the grow-in ends and switches input on, 41 frames before the
    // feedback's own end.
    clock.step();
    EXPECT_EQ(target.scaleX(), 1.0f);
    EXPECT_EQ(target.runningActionCount(), 0u);
    EXPECT_TRUE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->runningActionCount(), 1u) << "the right feedback still runs";
    takeAudioCalls();

    // Judged against the solved target: wrong.
    tapSlot(*screen, 3);
    EXPECT_EQ(takeAudioCalls(), WrongTapSounds);
    EXPECT_EQ(screen->pinkBoxes[2]->pictureName(), "Wrong_Box.png");
    EXPECT_EQ(screen->matchedCount, 2);

    for (int frame = 25; frame <= 64; ++frame) {
        clock.step();
        ASSERT_EQ(target.scaleX(), 1.0f) << "the solved target stays; frame " << frame;
        ASSERT_EQ(target.pictureName(), "Big_Friute_2.png");
    }
    // The feedback's end: the next target at full size at once.
    clock.step();
    EXPECT_EQ(target.pictureName(), "Big_Friute_3.png");
    EXPECT_EQ(target.scaleX(), 1.0f);
    EXPECT_EQ(screen->shownNumbers, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_TRUE(screen->touchListener->isEnabled());
    clock.step();
    EXPECT_EQ(target.scaleX(), 1.0f);
}

TEST_F(ActivityTest, AWrongTapWhileTheNextTargetGrowsIn) {
    PosRandom = 1;
    scriptRandom({0, 1, 2});
    ActivityScene* screen = openAndStart(1);
    tapSlot(*screen, 1);
    clock.step(65 + 4);
    takeAudioCalls();

    tapSlot(*screen, 3);
    EXPECT_EQ(takeAudioCalls(), WrongTapSounds);
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.125f) << "a wrong tap leaves the target alone";
    EXPECT_FALSE(screen->touchListener->isEnabled());
    clock.step(28);
    // The grow-in's end switches input on while the wrong box still shows.
    EXPECT_TRUE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->pinkBoxes[2]->pictureName(), "Wrong_Box.png");

    tapSlot(*screen, 4);
    EXPECT_EQ(takeAudioCalls(), WrongTapSounds);
    EXPECT_EQ(screen->pinkBoxes[2]->pictureName(), "Wrong_Box.png");
    EXPECT_EQ(screen->pinkBoxes[3]->pictureName(), "Wrong_Box.png");
    clock.step(4);
    EXPECT_FALSE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->pinkBoxes[3]->pictureName(), "Wrong_Box.png");

    // The first wrong feedback ends: all eight boxes pink again, and input on although the
    // second one still runs.
    clock.step();
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(screen->pinkBoxes[k - 1]->pictureName(), "Pink_Box.png") << "slot " << k;
        EXPECT_EQ(screen->pinkBoxes[k - 1]->isVisible(), k != 1) << "slot " << k;
    }
    EXPECT_TRUE(screen->touchListener->isEnabled());
    tapSlot(*screen, 2);
    EXPECT_EQ(takeAudioCalls(), RightTapSounds);
    EXPECT_EQ(screen->matchedCount, 2);
}

}  // namespace
