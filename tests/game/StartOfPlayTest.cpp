// The start of play, frame by frame: the pop-in of the eight pictures, the first draw one
// second later and input on when its grow-in ends, the same in every activity, layout and
// window.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/ActivityFixture.hpp"

namespace {

using engine::Size;
using gametest::ActivityTest;

// One start to play: the window, the level to open and the value given to PosRandom for the board
// layout.
struct StartCase {
    const char* name;
    Size window;
    int level;
    std::int32_t layout;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const StartCase Starts[] = {
    {"DesignPlayArea", {640, 1136}, 1, 1},
    {"WiderIceCreme", {960, 568}, 9, 13},
    {"Phone720FaceAnimals", {720, 1280}, 18, 25},
    {"TallerCarScene", {320, 852}, 5, 26},
};

class StartOfPlayTest : public ActivityTest, public testing::WithParamInterface<StartCase> {
protected:
    StartOfPlayTest() : ActivityTest(GetParam().window) {}
};

INSTANTIATE_TEST_SUITE_P(Screens, StartOfPlayTest, testing::ValuesIn(Starts),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_P(StartOfPlayTest, PopsInDrawsAtOneSecondAndTurnsInputOnAtOneAndAHalf) {
    // Set before open(), so that the board is built with this case's layout.
    PosRandom = GetParam().layout;
    // Two scripted values: 0 goes to the praise start and 6 to the first draw, which is why
    // shownNumbers must be {6} and drawCount() 2.
    scriptRandom({0, 6});
    ActivityScene* screen = open(GetParam().level);
    // Drops what opening the screen caused, so the empty lists at the end speak for the frames of
    // play alone.
    takeAudioCalls();
    takeHostCalls();
    // Sixty-four frames a second: the pop-in takes 32 frames, the grow-in another 32.
    for (int frame = 0; frame <= 100; ++frame) {
        clock.step();
        SCOPED_TRACE("frame " + std::to_string(frame) + " of play");
        const float pictures = screen->smallPictures[0]->scaleX();
        for (const engine::Picture* picture : screen->smallPictures) {
            ASSERT_EQ(picture->scaleX(), pictures) << "all eight together";
            ASSERT_EQ(picture->scaleY(), pictures);
        }
        if (frame == 0) {
            EXPECT_EQ(pictures, 0.0f);
        }
        if (frame == 16) {
            // 16 of 32 frames. A step of 1/64 s is exact in binary, so the halfway scale can be
            // compared without a tolerance.
            EXPECT_EQ(pictures, 0.5f) << "t = 0.25 s";
        }
        if (frame >= 32) {
            ASSERT_EQ(pictures, 1.0f) << "from t = 0.5 s";
        }

        const float target = screen->bigPicture->scaleX();
        if (frame < 64) {
            ASSERT_EQ(target, 0.0f);
            ASSERT_TRUE(screen->shownNumbers.empty());
        } else {
            ASSERT_EQ(screen->shownNumbers, (std::vector<std::int32_t>{6})) << "one draw";
        }
        if (frame == 80) {
            // (80 - 64) / 32 = 0.5: the grow-in counts from the draw at frame 64.
            EXPECT_EQ(target, 0.5f) << "t = 1.25 s";
        }
        if (frame >= 96) {
            ASSERT_EQ(target, 1.0f);
        }
        // Compared on every frame, so input that comes on early fails as surely as input that
        // comes on late.
        ASSERT_EQ(screen->touchListener->isEnabled(), frame >= 96) << "on at t = 1.5 s";
    }
    EXPECT_EQ(random->drawCount(), 2u) << "the praise start and one draw";
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_TRUE(takeHostCalls().empty());
}

}  // namespace
