// The level end and the completion popup: the timeline after the eighth right tap, the
// popup's nodes at three window shapes, what reacts under the popup, and Back before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Action.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/MainMenu.hpp"
#include "support/ActivityFixture.hpp"

namespace {

using engine::AudioCall;
using engine::Size;
using engine::Vec2;
using gametest::ActivityTest;
using gametest::framesAfterTap;
using gametest::framesFor;

// Each test plays a level to its eighth right tap, steps the clock by counted frames and reads the
// screen's nodes and flags. Sounds and host calls pile up until a take empties them, so tests
// drain both before the part they judge. Input has two separate switches: enabled, which taps and
// column moves turn off and on, and paused, which the popup sets. The cheer marks the frame on
// which the popup appears, so counting it shows whether the popup came once, late or not at all.
const AudioCall Cheer = gametest::effect("cheer_star.mp3");

class PopupTest : public ActivityTest {
protected:
    // The default is the design size, where scaleX, scaleY and scaleMin are all 1, so tests that
    // don't care about layout can use plain design coordinates as screen points.
    explicit PopupTest(Size window = {640, 1136}) : ActivityTest(window) {}

    ActivityScene* start(int level = 1) { return openAndStartScripted(level); }

    // Seven right taps, each followed by its feedback and the next target's grow-in (whose
    // end would switch input on during the next feedback), then the eighth tap.
    void tapEightRight(ActivityScene& screen) {
        // Counts from 1 so that the loop makes SlotCount - 1 taps. The last tap stays outside
        // because no new target grows in after it, and the caller must get control back right at
        // that tap to time the level end.
        for (int turn = 1; turn < SlotCount; ++turn) {
            tapSlot(screen, targetSlot(screen));
            clock.step(framesAfterTap(1.0f) + framesFor(0.5f));
        }
        // The last tap only counts if input is on again. A wait in the loop that is too short
        // shows up here and not as a puzzling match count below.
        ASSERT_TRUE(screen.touchListener->isEnabled());
        tapSlot(screen, targetSlot(screen));
        ASSERT_EQ(screen.matchedCount, SlotCount);
    }

    static int countOf(const std::vector<AudioCall>& calls, const AudioCall& call) {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    // Nothing at all happened since the last takes: no sound, no host call, no new screen.
    void expectNothingHappened(const std::string& what) {
        // The takes return what came since the previous take, so leftovers from an earlier step
        // would fail here; callers drain both lists first. A screen change is only pending until
        // the next clock step, so it has to be looked for before stepping.
        EXPECT_TRUE(takeAudioCalls().empty()) << what;
        EXPECT_TRUE(takeHostCalls().empty()) << what;
        EXPECT_FALSE(engine.hasPendingScene()) << what;
    }
};

// Walks every frame from the eighth tap to the popup and checks each flag on both sides of its
// change, so a step that comes one frame early or late fails with its frame number.
TEST_F(PopupTest, LevelEndsOneSecondAfterTheEighthTapAndThePopupComesTwoSecondsLater) {
    ActivityScene* screen = start();
    tapEightRight(*screen);
    // A copy, not a reference: it is compared with the screen's own list at the end to show that
    // no further target number was added.
    const std::vector<std::int32_t> shown = screen->shownNumbers;
    const int levelEnd = framesAfterTap(1.0f);
    const int ticksGone = levelEnd + framesFor(0.5f);
    const int popup = levelEnd + framesFor(2.0f);

    for (int frame = 1; frame <= popup; ++frame) {
        clock.step();
        SCOPED_TRACE("frame " + std::to_string(frame));
        const std::vector<AudioCall> calls = takeAudioCalls();
        // The sounds are taken afresh on each frame, so this demands exactly one cheer, on the
        // popup's frame, and none on the frames before it.
        EXPECT_EQ(countOf(calls, Cheer), frame == popup ? 1 : 0);
        EXPECT_EQ(screen->popupMenu != nullptr, frame >= popup);
        // Enabled comes back at the level end and stays on when the popup arrives; it is the pause
        // on the next line that shuts the board off from then on.
        EXPECT_EQ(screen->touchListener->isEnabled(), frame >= levelEnd);
        EXPECT_EQ(screen->touchListener->isPaused(), frame >= popup);
        // The timer that brings the popup exists from the level end and is already gone on the
        // frame it fires, hence the strict upper bound.
        EXPECT_EQ(screen->timerCount(), frame >= levelEnd && frame < popup ? 1u : 0u);
        for (const engine::Picture* tick : screen->rightBoxes) {
            ASSERT_TRUE(tick->isVisible());
            if (frame < levelEnd) {
                ASSERT_EQ(tick->scaleX(), 1.0f);
                ASSERT_EQ(tick->runningActionCount(), 0u);
            } else if (frame < ticksGone) {
                // On the level end's own frame the shrink is attached but may not have moved the
                // scale yet, so only "above zero" is asked here; the check for a scale below 1
                // waits one more frame.
                ASSERT_EQ(tick->runningActionCount(), 1u) << "all eight shrink together";
                ASSERT_GT(tick->scaleX(), 0.0f);
            } else {
                ASSERT_EQ(tick->scaleX(), 0.0f);
                ASSERT_EQ(tick->scaleY(), 0.0f);
            }
        }
        if (frame == levelEnd + 1) {
            for (const engine::Picture* tick : screen->rightBoxes) {
                ASSERT_LT(tick->scaleX(), 1.0f) << "shrinking from the level end on";
            }
        }
    }
    // No target is drawn at the level end.
    EXPECT_EQ(screen->shownNumbers, shown);
    // The big picture stays shrunk to nothing with no action on it, so no grow-in for a ninth
    // target has begun.
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.0f);
    EXPECT_EQ(screen->bigPicture->runningActionCount(), 0u);
    EXPECT_EQ(screen->matchedCount, SlotCount);
}

struct PopupCase {
    const char* name;
    Size window;
    int level;
    Vec2 shade;  // the window's centre
    // Window size over design size, per axis: 960 x 568 gives 960 / 640 = 1.5 and 568 / 1136 =
    // 0.5. The smaller one is scaleMin, here 0.5, which makes the circle 0.5 * 0.8 = 0.4.
    float shadeScaleX, shadeScaleY;
    Vec2 circle;        // (320 scaleX, 635 scaleY)
    float circleScale;  // scaleMin * 0.8 in double precision
    Vec2 panel;         // (320 scaleX, 568 scaleY)
    float panelScale;   // scaleMin
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PopupCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PopupCase& c, std::ostream* os) { *os << c.name; }

// PopupTest already brings in testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class PopupLayoutTest : public PopupTest, public testing::WithParamInterface<PopupCase> {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so GetParam() can already be
    // used here to pick the window.
    PopupLayoutTest() : PopupTest(GetParam().window) {}
};

// 720 x 1280 tells the double-precision product 1.125 * 0.8 (0.9) from the single one.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Windows, PopupLayoutTest,
    testing::Values(PopupCase{"Design", {640, 1136}, 1, {320, 568}, 1.0f, 1.0f, {320, 635}, 0.8f,
                              {320, 568}, 1.0f},
                    PopupCase{"Wide960x568", {960, 568}, 5, {480, 284}, 1.5f, 0.5f, {480, 317.5f},
                              0.4f, {480, 284}, 0.5f},
                    PopupCase{"Phone720", {720, 1280}, 9, {360, 640}, 1.125f, 1.1267606f,
                              {360, 715.492981f}, 0.9f, {360, 640}, 1.125f},
                    PopupCase{"DesignLastActivity", {640, 1136}, 18, {320, 568}, 1.0f, 1.0f,
                              {320, 635}, 0.8f, {320, 568}, 1.0f},
                    PopupCase{"WideLastActivity", {960, 568}, 18, {480, 284}, 1.5f, 0.5f,
                              {480, 317.5f}, 0.4f, {480, 284}, 0.5f}),
    [](const auto& test) { return std::string(test.param.name); });
// clang-format on

TEST(PopupWindows, TellTheCircleProductsApart) {
    // As a float, 0.8 is slightly too large, so the single-precision product rounds to about
    // 0.90000004, while 0.9f is about 0.89999998. If the two were equal, the Phone720 row could
    // not tell which precision the circle's scale was computed in.
    EXPECT_NE(gametest::floatProduct(1.125f, 0.8f), 0.9f);
}

TEST_P(PopupLayoutTest, PlacesEveryNodeOfThePopup) {
    const PopupCase& c = GetParam();
    ActivityScene* screen = start(c.level);
    playToPopup(*screen);
    // Activity 18 is the last one: its popup has no next item, and the two that remain stand
    // further apart.
    const bool hasNext = c.level != 18;

    const auto& onScreen = screen->children();
    // Guards the size() - 3 below, which would wrap round to a huge index with fewer than three
    // children.
    ASSERT_GE(onScreen.size(), 3u);
    EXPECT_EQ(onScreen[onScreen.size() - 3].get(), screen->popupShade);
    EXPECT_EQ(onScreen[onScreen.size() - 2].get(), screen->popupCircle);
    // Circle and panel share z-order 551, so their order among the children decides which is on
    // top.
    EXPECT_EQ(onScreen[onScreen.size() - 1].get(), screen->popupPanel) << "drawn over the circle";

    ASSERT_NE(screen->popupShade, nullptr);
    EXPECT_EQ(screen->popupShade->pictureName(), "BG_CompleteQuestion.png");
    EXPECT_EQ(screen->popupShade->position(), c.shade);
    EXPECT_EQ(screen->popupShade->scaleX(), c.shadeScaleX);
    EXPECT_EQ(screen->popupShade->scaleY(), c.shadeScaleY);
    EXPECT_EQ(screen->popupShade->localZOrder(), 550);
    EXPECT_EQ(screen->popupShade->runningActionCount(), 0u);

    ASSERT_NE(screen->popupCircle, nullptr);
    EXPECT_EQ(screen->popupCircle->pictureName(), "PopupCircle.png");
    EXPECT_EQ(screen->popupCircle->position(), c.circle);
    EXPECT_EQ(screen->popupCircle->scaleX(), c.circleScale);
    EXPECT_EQ(screen->popupCircle->scaleY(), c.circleScale);
    EXPECT_EQ(screen->popupCircle->localZOrder(), 551);

    ASSERT_NE(screen->popupPanel, nullptr);
    EXPECT_EQ(screen->popupPanel->pictureName(), "Alert_Task.png");
    EXPECT_EQ(screen->popupPanel->position(), c.panel);
    EXPECT_EQ(screen->popupPanel->scaleX(), c.panelScale);
    EXPECT_EQ(screen->popupPanel->scaleY(), c.panelScale);
    EXPECT_EQ(screen->popupPanel->localZOrder(), 551);
    EXPECT_EQ(screen->popupPanel->runningActionCount(), 0u);

    // Label and menu hang on the panel, so their positions are in panel space and the panel's
    // scale carries them along. That is why the values below are the same for every window.
    const auto& onPanel = screen->popupPanel->children();
    ASSERT_EQ(onPanel.size(), 2u);
    EXPECT_EQ(onPanel[0].get(), screen->popupLabel);
    EXPECT_EQ(onPanel[1].get(), screen->popupMenu);

    const engine::TextLabel* label = screen->popupLabel;
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Complete..!");
    EXPECT_EQ(label->fontFile(), "Arial Bold.ttf");
    EXPECT_EQ(label->fontSize(), 70.0f);
    EXPECT_EQ(label->dimensions(), (Size{0, 0}));
    EXPECT_EQ(label->hAlign(), engine::TextHAlign::Center);
    EXPECT_EQ(label->vAlign(), engine::TextVAlign::Top);
    EXPECT_EQ(label->color(), (engine::Color3B{255, 255, 255}));
    EXPECT_TRUE(label->hasOutline());
    EXPECT_EQ(label->outlineColor(), (engine::Color4B{255, 255, 255, 255}));
    EXPECT_EQ(label->outlineSize(), 1);
    EXPECT_EQ(label->position(), (Vec2{270, 220}));
    EXPECT_EQ(label->scaleX(), 1.0f);
    EXPECT_EQ(label->scaleY(), 1.0f);
    EXPECT_EQ(label->localZOrder(), 0);

    const engine::Menu* menu = screen->popupMenu;
    EXPECT_EQ(menu->position(), (Vec2{0, 0}));
    EXPECT_EQ(menu->scaleX(), 1.0f);
    EXPECT_EQ(menu->localZOrder(), 0);

    struct Item {
        const engine::ImageMenuItem* item;
        const char* picture;
        Vec2 position;
    };
    // With a next item the row stands at x 170, 272 and 370; without one, home and reset move to
    // 200 and 340.
    std::vector<Item> items{{screen->homeItem, "BT_Home.png", {hasNext ? 170.0f : 200.0f, 100}},
                            {screen->resetItem, "BT_Reset.png", {hasNext ? 272.0f : 340.0f, 100}}};
    if (hasNext) items.push_back({screen->nextItem, "BT_Next.png", {370, 100}});
    EXPECT_EQ(screen->nextItem != nullptr, hasNext);
    ASSERT_EQ(menu->children().size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].picture);
        ASSERT_NE(items[i].item, nullptr);
        EXPECT_EQ(menu->children()[i].get(), items[i].item);
        EXPECT_EQ(items[i].item->pictureName(), items[i].picture);
        EXPECT_EQ(items[i].item->position(), items[i].position);
        EXPECT_EQ(items[i].item->scaleX(), 1.0f);
        // Each item's z-order is its index in the menu: 0 for home, 1 for reset and, where
        // present, 2 for next.
        EXPECT_EQ(items[i].item->localZOrder(), static_cast<int>(i));
    }
}

TEST_F(PopupTest, TheCircleTurnsOnceEveryFiveSeconds) {
    ActivityScene* screen = start();
    tapEightRight(*screen);
    clock.step(framesAfterTap(1.0f) + framesFor(2.0f));
    ASSERT_NE(screen->popupCircle, nullptr);
    // On the popup's own frame the turn has not advanced yet, so the times below count from here:
    // 1.25 s is a quarter of 5 s, or 90 degrees.
    EXPECT_EQ(screen->popupCircle->rotation(), 0.0f);
    clock.step(framesFor(1.25f));
    EXPECT_EQ(screen->popupCircle->rotation(), 90.0f) << "clockwise";
    clock.step(framesFor(3.75f));
    EXPECT_EQ(screen->popupCircle->rotation(), 360.0f);
    clock.step(framesFor(5.0f));
    // The angle keeps adding up and is not wrapped at 360, so two full turns read 720.
    EXPECT_EQ(screen->popupCircle->rotation(), 720.0f) << "again and again";
    EXPECT_EQ(screen->popupCircle->runningActions().front()->name(), "RepeatForever");
}

TEST_F(PopupTest, BackDuringTheLevelEndLeavesNoPopupBehind) {
    ActivityScene* screen = start();
    tapEightRight(*screen);
    clock.step(framesAfterTap(1.0f));
    ASSERT_TRUE(screen->touchListener->isEnabled()) << "the side buttons work at the level end";
    tapNode(*screen->settingsButton);
    // The column needs 1.2 s to open and the popup is 2 s away, so the move ends with the popup's
    // timer still running, which is the state Back must be tested in.
    clock.step(framesAfterTap(1.2f));
    ASSERT_EQ(screen->menuOpen, 1);
    ASSERT_EQ(screen->popupMenu, nullptr);
    takeAudioCalls();
    takeHostCalls();

    tapNode(*screen->backButton);
    EXPECT_EQ(takeHostCalls(), (std::vector<std::string>{"BannerHide", "IntertialCall"}));
    clock.step();
    const LevelScreen* map = runningScreen<LevelScreen>();
    ASSERT_NE(map, nullptr);
    // Well past the moment the popup was due. From the screen change on, only the map is looked
    // at, since the activity screen may no longer exist.
    clock.step(framesFor(3.0f));
    EXPECT_EQ(runningScreen<LevelScreen>(), map);
    EXPECT_EQ(countOf(takeAudioCalls(), Cheer), 0) << "the timer went with the screen";
    EXPECT_EQ(shownScreens.back(), "LevelScreen");
}

// The column is opened during the level end so late that its move ends under the popup.
TEST_F(PopupTest, AColumnMoveEndingUnderThePopupSetsTheFlagButNothingReacts) {
    ActivityScene* screen = start();
    tapEightRight(*screen);
    // Half a second before the popup. The column's 1.2 s move therefore ends about 0.7 s after the
    // popup has come.
    clock.step(framesAfterTap(1.0f) + framesFor(1.5f));
    ASSERT_EQ(screen->popupMenu, nullptr);
    tapNode(*screen->settingsButton);
    const int popupIn = framesFor(0.5f);
    clock.step(popupIn);
    ASSERT_NE(screen->popupMenu, nullptr);
    EXPECT_TRUE(screen->touchListener->isPaused());
    EXPECT_FALSE(screen->touchListener->isEnabled()) << "the column still moves";

    // The move is timed from the tap, so the frames already stepped while waiting for the popup
    // are taken off.
    clock.step(framesAfterTap(1.2f) - popupIn);
    EXPECT_TRUE(screen->touchListener->isEnabled()) << "the share button's last step";
    EXPECT_TRUE(screen->touchListener->isPaused());
    takeAudioCalls();
    takeHostCalls();

    // The column is open and the listener enabled, so the pause alone keeps these taps out. A
    // settings tap that got through could change menuOpen, and a music tap would switch SoundOn
    // off.
    tapNode(*screen->settingsButton);
    tapNode(*screen->likeButton);
    tapNode(*screen->shareButton);
    tapNode(*screen->backButton);
    tapNode(*screen->musicButton);
    tapSlot(*screen, 1);
    expectNothingHappened("the side buttons and the board under the popup");
    EXPECT_EQ(screen->menuOpen, 1);
    EXPECT_TRUE(engine.settings().getBool("SoundOn", true));
}

TEST_F(PopupTest, OnlyTheItemsReactUnderThePopup) {
    ActivityScene* screen = start();
    playToPopup(*screen);
    takeAudioCalls();
    takeHostCalls();

    const Vec2 shadeCorner{10, 10};
    const Vec2 circleOnly{320, 720};  // above the panel, inside the circle's box
    // A point near the panel's corner, given in panel space and converted, so it is on the panel
    // but away from the label and the items.
    const Vec2 panelOnly = screen->popupPanel->convertToWorldSpace({15, 22});
    const Vec2 labelCentre = ActivityTest::centreOf(*screen->popupLabel);
    ASSERT_TRUE(screen->popupCircle->boundingBox().containsPoint(circleOnly));
    ASSERT_FALSE(screen->popupPanel->boundingBox().containsPoint(circleOnly));
    for (const Vec2 point : {shadeCorner, circleOnly, panelOnly, labelCentre}) {
        tap(point);
        expectNothingHappened("a tap at " + std::to_string(point.x) + ", " +
                              std::to_string(point.y));
    }
    tapNode(*screen->settingsButton);
    expectNothingHappened("the settings button under the shade");
    EXPECT_EQ(screen->menuOpen, 0);
    // Gives a delayed reaction time to show before the screen is checked again.
    clock.step(framesFor(1.0f));
    EXPECT_EQ(runningScreen<ActivityScene>(), screen);
    EXPECT_TRUE(screen->touchListener->isPaused());

    // The counter-check: with the listener still paused, a menu item does react, so the silence
    // above is not down to input being dead altogether. The new screen only takes over on the next
    // clock step.
    tapNode(*screen->homeItem);
    EXPECT_TRUE(engine.hasPendingScene()) << "the item runs its handler";
    clock.step();
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

}  // namespace
