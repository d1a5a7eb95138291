// The side-button column: its five spots, the moves that open and fold it step by step, the
// input gate around the moves, the press bounce, and a second call while a move still runs.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/Action.hpp"
#include "support/ActivityFixture.hpp"

namespace {

using engine::Picture;
using engine::Size;
using engine::Vec2;
using gametest::ActivityTest;
using gametest::framesAfterTap;
using gametest::framesFor;

// Spot n of the column at (595, 1093 - 100 n).
const std::array<Vec2, 5> DesignSpots{
    {{595, 1093}, {595, 993}, {595, 893}, {595, 793}, {595, 693}}};
// At 720 x 1280: x 595 * 1.125, y (1093 - 100 n) * (1280 / 1136) in single precision, so the
// spots stand about 112.68 apart, not 100 * scaleMin = 112.5. Spot 3's single-precision
// product is one step above the nearest float to the exact value (893.521118).
const std::array<Vec2, 5> PhoneSpots{{{669.375f, 1231.54932f},
                                      {669.375f, 1118.87329f},
                                      {669.375f, 1006.1972f},
                                      {669.375f, 893.521179f},
                                      {669.375f, 780.845093f}}};

// The spot of back, music, like and share at each 0.3 s step after the call.
using StepSpots = std::vector<std::array<int, 4>>;
const StepSpots OpeningSteps{{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 2, 2, 2}, {1, 2, 3, 3}, {1, 2, 3, 4}};
// The first move of each folding button goes to the spot it rests on; share then picks up
// like at spot 3, music at 2 and back at 1.
const StepSpots FoldingSteps{{1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 3},
                             {1, 2, 2, 2}, {1, 1, 1, 1}, {0, 0, 0, 0}};

class ColumnTest : public ActivityTest {
protected:
    explicit ColumnTest(Size window = {640, 1136}) : ActivityTest(window) {}

    ActivityScene* start() { return openAndStartScripted(1); }

    // The side buttons in the order of the spots they take while the column is open.
    static std::array<Picture*, 4> sideButtons(const ActivityScene& screen) {
        return {screen.backButton, screen.musicButton, screen.likeButton, screen.shareButton};
    }

    // Opens the column with the settings button and waits until it is at rest.
    void openColumn(ActivityScene& screen) {
        tapNode(*screen.settingsButton);
        clock.step(framesAfterTap(1.2f));
        ASSERT_EQ(screen.menuOpen, 1);
        ASSERT_TRUE(screen.touchListener->isEnabled());
        takeAudioCalls();
        takeHostCalls();
    }

    // Every frame of the move: menuOpen already has its new value, settings stays on spot 0 and
    // input is off; at each step end the buttons stand on the table's spots, halfway through a
    // step halfway between them. The last step's end puts input back on.
    void expectMoveSteps(const ActivityScene& screen, const StepSpots& steps, int menuOpen) {
        const auto buttons = sideButtons(screen);
        quarterMoves.step();  // the moves' first step
        const int stepCount = static_cast<int>(steps.size()) - 1;
        for (int k = 0; k < stepCount; ++k) {
            for (int quarter = 0; quarter < 4; ++quarter) {
                SCOPED_TRACE("step " + std::to_string(k) + " quarter " + std::to_string(quarter));
                EXPECT_EQ(screen.menuOpen, menuOpen);
                EXPECT_EQ(screen.settingsButton->position(), DesignSpots[0]);
                EXPECT_FALSE(screen.touchListener->isEnabled());
                for (int b = 0; b < 4; ++b) {
                    const Vec2 from = DesignSpots[steps[k][b]];
                    const Vec2 to = DesignSpots[steps[k + 1][b]];
                    const float f = static_cast<float>(quarter) / 4.0f;
                    const Vec2 expected{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
                    EXPECT_NEAR(buttons[b]->position().x, expected.x, 1e-3)
                        << buttons[b]->pictureName();
                    EXPECT_NEAR(buttons[b]->position().y, expected.y, 1e-3)
                        << buttons[b]->pictureName();
                }
                quarterMoves.step();
            }
        }
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(buttons[b]->position(), DesignSpots[steps.back()[b]])
                << buttons[b]->pictureName();
        }
        EXPECT_EQ(screen.menuOpen, menuOpen);
        EXPECT_TRUE(screen.touchListener->isEnabled()) << "the share button's last step";
    }

    // Four frames a column move, so that every 0.3 s step of the column ends on a frame.
    engine::TestClock quarterMoves{engine, 0.075f};
};

struct SpotCase {
    const char* name;
    Size window;
    const std::array<Vec2, 5>* spots;
};

void PrintTo(const SpotCase& c, std::ostream* os) { *os << c.name; }

class ColumnSpotTest : public ColumnTest, public testing::WithParamInterface<SpotCase> {
protected:
    ColumnSpotTest() : ColumnTest(GetParam().window) {}
};

INSTANTIATE_TEST_SUITE_P(Windows, ColumnSpotTest,
                         testing::Values(SpotCase{"Design", {640, 1136}, &DesignSpots},
                                         SpotCase{"Phone720", {720, 1280}, &PhoneSpots}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_P(ColumnSpotTest, OpenColumnStandsOnTheFiveSpotsAndFoldsBackOnSpotZero) {
    const std::array<Vec2, 5>& spots = *GetParam().spots;
    ActivityScene* screen = start();
    for (Picture* button : sideButtons(*screen)) EXPECT_EQ(button->position(), spots[0]);

    openColumn(*screen);
    EXPECT_EQ(screen->settingsButton->position(), spots[0]);
    const auto buttons = sideButtons(*screen);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(buttons[n - 1]->position(), spots[n]) << buttons[n - 1]->pictureName();
    }

    tapNode(*screen->settingsButton);
    clock.step(framesAfterTap(1.5f));
    EXPECT_EQ(screen->menuOpen, 0);
    EXPECT_TRUE(screen->touchListener->isEnabled());
    for (Picture* button : sideButtons(*screen)) {
        EXPECT_EQ(button->position(), spots[0]) << button->pictureName();
        EXPECT_EQ(button->runningActionCount(), 0u);
    }
    EXPECT_EQ(screen->settingsButton->position(), spots[0]);
}

TEST_F(ColumnTest, OpensStepByStepAndOneButtonStaysBehindAtEachSpot) {
    ActivityScene* screen = start();
    tapNode(*screen->settingsButton);
    EXPECT_EQ(screen->menuOpen, 1) << "changes when the move starts";
    EXPECT_FALSE(screen->touchListener->isEnabled());
    expectMoveSteps(*screen, OpeningSteps, 1);
}

TEST_F(ColumnTest, FoldsStepByStepClosingUpFromTheBottom) {
    ActivityScene* screen = start();
    openColumn(*screen);
    tapNode(*screen->settingsButton);
    EXPECT_EQ(screen->menuOpen, 0) << "changes when the move starts";
    EXPECT_FALSE(screen->touchListener->isEnabled());
    expectMoveSteps(*screen, FoldingSteps, 0);
}

struct GateCase {
    const char* name;
    bool startOpen;
    Picture* ActivityScene::*button;
    float seconds;  // until input is back
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class ColumnGateTest : public ColumnTest, public testing::WithParamInterface<GateCase> {};

INSTANTIATE_TEST_SUITE_P(
    Buttons, ColumnGateTest,
    testing::Values(GateCase{"SettingsOpens", false, &ActivityScene::settingsButton, 1.2f},
                    GateCase{"SettingsFolds", true, &ActivityScene::settingsButton, 1.5f},
                    GateCase{"LikeFolds", true, &ActivityScene::likeButton, 1.5f},
                    GateCase{"ShareFolds", true, &ActivityScene::shareButton, 1.5f},
                    GateCase{"MusicFolds", true, &ActivityScene::musicButton, 1.5f}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_P(ColumnGateTest, InputComesBackWhenTheShareButtonArrivesAndNotAFrameBefore) {
    const GateCase& c = GetParam();
    ActivityScene* screen = start();
    if (c.startOpen) openColumn(*screen);
    const int menuOpen = c.startOpen ? 0 : 1;

    tapNode(*(screen->*c.button));
    takeAudioCalls();
    takeHostCalls();
    const int frames = framesAfterTap(c.seconds);
    for (int frame = 1; frame < frames; ++frame) {
        clock.step();
        ASSERT_FALSE(screen->touchListener->isEnabled()) << "frame " << frame;
        ASSERT_EQ(screen->menuOpen, menuOpen) << "frame " << frame;
        if (frame == frames / 2) {
            // A tap while the column moves is lost.
            tapNode(*screen->settingsButton);
            tapNode(*screen->shareButton);
            EXPECT_TRUE(takeAudioCalls().empty());
            EXPECT_TRUE(takeHostCalls().empty());
        }
    }
    clock.step();
    EXPECT_TRUE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->menuOpen, menuOpen);
    EXPECT_EQ(screen->shareButton->position(), DesignSpots[c.startOpen ? 0 : 4]);
}

class ColumnBounceTest : public ColumnTest {
protected:
    // 720 x 1280 tells the double-precision products of scaleMin (1.125) from the single ones.
    ColumnBounceTest() : ColumnTest({720, 1280}) {}

    static constexpr float Pressed = 0.9f;  // 1.125 * 0.8
    static constexpr float Rest = 1.0125f;  // 1.125 * 0.9

    // The bounce of a button pressed just before: 0.15 s down, 0.15 s back to rest.
    void expectBounce(const Picture& button) {
        quarterMoves.step(1 + 2);
        EXPECT_EQ(button.scaleX(), Pressed) << button.pictureName();
        EXPECT_EQ(button.scaleY(), Pressed) << button.pictureName();
        quarterMoves.step(2);
        EXPECT_EQ(button.scaleX(), Rest) << button.pictureName();
        EXPECT_EQ(button.scaleY(), Rest) << button.pictureName();
    }
};

TEST(ColumnBounceWindow, TellsTheProductsApart) {
    EXPECT_NE(gametest::floatProduct(1.125f, 0.8f), 0.9f);
    EXPECT_NE(gametest::floatProduct(1.125f, 0.9f), 1.0125f);
}

TEST_F(ColumnBounceTest, OpeningFromAFoldedTapRunsTwoIdenticalBouncesThatEndAtRest) {
    ActivityScene* screen = start();
    tapNode(*screen->settingsButton);
    const auto runs = screen->settingsButton->runningActions();
    ASSERT_EQ(runs.size(), 2u) << "the press's bounce and the opening's";
    for (const engine::Action* run : runs) {
        EXPECT_EQ(run->name(), "Sequence");
        EXPECT_EQ(run->duration(), 0.3f);
    }
    quarterMoves.step();
    EXPECT_EQ(screen->settingsButton->scaleX(), Rest);
    quarterMoves.step();
    const float halfway = screen->settingsButton->scaleX();
    EXPECT_GT(halfway, Pressed);
    EXPECT_LT(halfway, Rest);
    quarterMoves.step();
    EXPECT_EQ(screen->settingsButton->scaleX(), Pressed);
    EXPECT_EQ(screen->settingsButton->scaleY(), Pressed);
    quarterMoves.step(2);
    EXPECT_EQ(screen->settingsButton->scaleX(), Rest);
    EXPECT_EQ(screen->settingsButton->scaleY(), Rest);
    EXPECT_EQ(screen->settingsButton->runningActionCount(), 0u);
    quarterMoves.step(16);
    EXPECT_EQ(screen->settingsButton->scaleX(), Rest);
    EXPECT_EQ(screen->settingsButton->position(), PhoneSpots[0]);
}

TEST_F(ColumnBounceTest, EveryPressedButtonOfTheOpenColumnBouncesOnceBesideItsMove) {
    const struct {
        const char* name;
        Picture* ActivityScene::*button;
        std::size_t runs;  // the bounce, and the folding move of a side button
    } cases[] = {{"settings", &ActivityScene::settingsButton, 1},
                 {"like", &ActivityScene::likeButton, 2},
                 {"share", &ActivityScene::shareButton, 2},
                 {"music", &ActivityScene::musicButton, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ActivityScene* screen = start();
        openColumn(*screen);
        Picture& button = *(screen->*c.button);
        tapNode(button);
        EXPECT_EQ(button.runningActionCount(), c.runs);
        expectBounce(button);
    }
}

// Input can come back while the column moves (a new target's grow-in ends): a second call
// then runs the other branch beside the first one's moves, and each share sequence ends
// with its own TouchEnable.
TEST_F(ColumnTest, ASecondCallDuringAMoveRunsBesideTheFirst) {
    ActivityScene* screen = start();
    tapSlot(*screen, targetSlot(*screen));
    clock.step(framesAfterTap(1.0f));
    ASSERT_TRUE(screen->touchListener->isEnabled()) << "the right feedback's end";
    ASSERT_EQ(screen->bigPicture->runningActionCount(), 1u) << "the next target grows in";

    tapNode(*screen->settingsButton);
    ASSERT_EQ(screen->menuOpen, 1);
    const int growInFrames = framesFor(0.5f);  // its first step was the frame before the tap
    clock.step(growInFrames - 1);
    EXPECT_FALSE(screen->touchListener->isEnabled());
    clock.step();
    ASSERT_TRUE(screen->touchListener->isEnabled()) << "the grow-in's end, while the column opens";
    EXPECT_NE(screen->shareButton->position(), DesignSpots[4]);

    takeAudioCalls();
    tapNode(*screen->settingsButton);
    EXPECT_EQ(takeAudioCalls(),
              (std::vector<engine::AudioCall>{gametest::StopAllEffects, gametest::ClickSound}));
    EXPECT_EQ(screen->menuOpen, 0) << "flipped again";
    EXPECT_FALSE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->backButton->runningActionCount(), 1u) << "its opening move has ended";
    EXPECT_EQ(screen->musicButton->runningActionCount(), 2u) << "nothing running was stopped";
    EXPECT_EQ(screen->likeButton->runningActionCount(), 2u);
    EXPECT_EQ(screen->shareButton->runningActionCount(), 2u);

    // The first call's share sequence ends 1.2 s after the first tap.
    const int toFirstEnd = framesAfterTap(1.2f) - growInFrames;
    clock.step(toFirstEnd - 1);
    EXPECT_FALSE(screen->touchListener->isEnabled());
    clock.step();
    EXPECT_TRUE(screen->touchListener->isEnabled()) << "the first call's own TouchEnable";
    EXPECT_EQ(screen->shareButton->runningActionCount(), 1u);

    // Cleared by hand, so that the second call's own TouchEnable shows.
    screen->touchListener->setEnabled(false);
    clock.step(framesAfterTap(1.5f) - toFirstEnd - 1);
    EXPECT_FALSE(screen->touchListener->isEnabled());
    EXPECT_EQ(screen->shareButton->runningActionCount(), 1u);
    clock.step();
    EXPECT_TRUE(screen->touchListener->isEnabled()) << "the second call's own TouchEnable";
    for (Picture* button : sideButtons(*screen)) {
        EXPECT_EQ(button->position(), DesignSpots[0]) << button->pictureName();
        EXPECT_EQ(button->runningActionCount(), 0u) << button->pictureName();
    }
    EXPECT_EQ(screen->settingsButton->position(), DesignSpots[0]);
    EXPECT_EQ(screen->menuOpen, 0);
}

}  // namespace
