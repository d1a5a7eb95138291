// Leaving an activity through the completion popup: Home, Reset and Next from each of the
// eighteen, what the new screen starts from, the level map's page, and a touch that reaches
// the old screen before the change takes effect.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Random.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/MainMenu.hpp"
#include "support/ActivityFixture.hpp"
#include "support/EventRecorder.hpp"

namespace {

using engine::ImageMenuItem;
using engine::Vec2;
using gametest::ActivityTest;
using gametest::EventRecorder;
using gametest::framesAfterTap;
using gametest::framesFor;
using Events = std::vector<std::string>;

// The level chain.
const std::array<const char*, 18> ClassNames{
    "PlayArea",    "Alphabets",   "Animals",  "BirdScene", "CarScene", "Electronics",
    "Elephant",    "Vehicals",    "IceCreme", "SeeAnimal", "Numbers",  "SeeBirds",
    "SmileFruite", "TometoScene", "ToyScene", "Vegetable", "SmallBig", "FaceAnimals"};

// Drives the activities with a recorder for host, effect and state events and a counting random
// source. A test can thus tell which draws belong to the screen being built and in what order the
// steps of one tap ran.
class LeavingTest : public ActivityTest {
protected:
    // The base fixture is set up first, since the recorder is installed into its engine. The
    // random source replaced here is kept so that TearDown can put it back.
    void SetUp() override {
        ActivityTest::SetUp();
        recorder = &EventRecorder::install(engine);
        // Values 0, 1, 2 ... in turn; each draw first runs onDraw.
        previousRandom = platform::setRandomSource([this] {
            if (onDraw) onDraw();
            return nextRandom++;
        });
    }

    // The installed source captures this fixture, so it must not outlive the test. Putting the
    // earlier one back also keeps the counter out of later tests.
    void TearDown() override { platform::setRandomSource(previousRandom); }

    // Opens a level on layout 1 and drops the events recorded while it was built, so a test sees
    // just what follows. Opening moves PosRandom on, so it reads 2 afterwards.
    ActivityScene* start(int level) {
        PosRandom = 1;
        ActivityScene* screen = openAndStart(level);
        recorder->takeEvents();
        return screen;
    }

    // A screen's Intro: input stays off until its first grow-in has ended, 1.5 s into play.
    void expectOwnIntro(const ActivityScene& screen) {
        // The wait stops one frame short of 1.5 s and the single step then crosses the boundary,
        // so an intro that ends early or late fails. A test that reached the screen through a menu
        // item sets playStart first, because openAndStart was not used for it.
        runUntil(1.5 - gametest::FrameSeconds);
        EXPECT_FALSE(screen.touchListener->isEnabled()) << "a frame before the grow-in ends";
        clock.step();
        EXPECT_TRUE(screen.touchListener->isEnabled());
    }

    EventRecorder* recorder = nullptr;
    // Runs at each draw from the random source while set. Clear it before anything it captures
    // goes out of scope.
    std::function<void()> onDraw;
    // The next value to be drawn. Setting it just before a tap chooses the first draw made by the
    // screen which that tap builds.
    std::uint32_t nextRandom = 0;
    platform::RandomSource previousRandom;
};

enum class Item { Home, Reset, Next };

// The default branch stands for Next, so each of the three items has a label for the failure
// trace.
const char* nameOf(Item item) {
    switch (item) {
        case Item::Home:
            return "Home";
        case Item::Reset:
            return "Reset";
        default:
            return "Next";
    }
}

// Finds the popup's item on the given screen. Call it once the popup is up, as the tests do after
// playToPopup or after checking popupMenu.
ImageMenuItem* itemOf(const ActivityScene& screen, Item item) {
    switch (item) {
        case Item::Home:
            return screen.homeItem;
        case Item::Reset:
            return screen.resetItem;
        default:
            return screen.nextItem;
    }
}

// Checks a tap in two stages. Straight after it the new screen is built and pending while the old
// one still runs; one frame later the new one is shown.
TEST_F(LeavingTest, EveryItemOfEveryActivityAsksForItsScreenThenResumesTheOldListener) {
    // A value to watch: it is set once, and each pass checks that the item left it at 2.
    NEXT_GLOABAL = 2;
    for (int level = 1; level <= 18; ++level) {
        std::vector<Item> items{Item::Home, Item::Reset};
        // Level 18 ends the chain, and ClassNames has no entry after it to compare with, so Next
        // is tried on levels 1 to 17.
        if (level < 18) items.push_back(Item::Next);
        for (const Item item : items) {
            SCOPED_TRACE(std::string(ClassNames[level - 1]) + " " + nameOf(item));
            // Each item leaves the screen it is on, so each pass opens the level again and plays
            // it to the popup.
            ActivityScene* old = start(level);
            playToPopup(*old);
            ASSERT_TRUE(old->touchListener->isPaused());
            // The layout the next activity will take. Reset and Next should use it up, while Home
            // should leave it.
            const std::int32_t layout = PosRandom;
            takeAudioCalls();
            recorder->takeEvents();

            // Whether the old listener is still paused while the new screen is built.
            std::vector<bool> pausedWhileBuilding;
            // Building an activity draws random numbers, so this hook looks at the old listener
            // from inside the construction, a moment that checks after the tap can't reach.
            onDraw = [&] { pausedWhileBuilding.push_back(old->touchListener->isPaused()); };
            // The recorder adds this text in brackets to each event. That is how the Home case
            // shows its events came before the listener was resumed.
            recorder->state = [&] { return old->touchListener->isPaused() ? "paused" : "live"; };
            tapNode(*itemOf(*old, item));
            // Both hooks capture variables of this pass and the old screen, which is about to be
            // replaced, so they are cleared before the clock moves.
            onDraw = nullptr;
            recorder->state = nullptr;

            // The tap only files the request. The old screen stays the running one until the clock
            // steps.
            EXPECT_TRUE(engine.hasPendingScene());
            EXPECT_EQ(runningScreen<ActivityScene>(), old) << "replaced at the next frame";
            EXPECT_FALSE(old->touchListener->isPaused()) << "resumed after the entry";
            EXPECT_TRUE(old->touchListener->isEnabled()) << "the flag is left alone";
            EXPECT_EQ(NEXT_GLOABAL, 2);
            if (item == Item::Home) {
                EXPECT_EQ(recorder->takeEvents(),
                          (Events{"host BannerHide", "effect TitleOFgame.mp3 [paused]"}))
                    << "the title screen's set-up, before the resume; the item plays nothing";
                EXPECT_EQ(PosRandom, layout);
            } else {
                ASSERT_FALSE(pausedWhileBuilding.empty()) << "the new activity's praise draw";
                // The first draw is enough to place the construction before the resume.
                EXPECT_TRUE(pausedWhileBuilding.front());
                EXPECT_TRUE(recorder->takeEvents().empty()) << "the item plays nothing";
                // Layouts run from 1 to 25 and wrap: 2 becomes 3, and 25 would become 25 % 25 + 1
                // = 1.
                EXPECT_EQ(PosRandom, layout % 25 + 1) << "the new screen took the next layout";
            }

            clock.step();
            // Levels count from 1 and the array from 0. For level 3, Reset expects ClassNames[2],
            // "Animals", and Next expects ClassNames[3], "BirdScene".
            const std::string expected = item == Item::Home    ? "MainMenu"
                                         : item == Item::Reset ? ClassNames[level - 1]
                                                               : ClassNames[level];
            EXPECT_EQ(shownScreens.back(), expected);
            if (item == Item::Home) {
                EXPECT_NE(runningScreen<MainMenu>(), nullptr);
            } else {
                const auto* next = runningScreen<ActivityScene>();
                ASSERT_NE(next, nullptr);
                // The new screen was built while the old one was still running, so their addresses
                // must differ. The old pointer is compared here but not followed.
                EXPECT_NE(next, old);
                EXPECT_EQ(next->content().levelNumber, item == Item::Reset ? level : level + 1);
            }
        }
    }
}

// Opening on layout 5 leaves PosRandom at 6. Reset then builds on row 6 and leaves 7, and nothing
// of the finished round may carry over.
TEST_F(LeavingTest, ResetBuildsAFreshScreenOnTheNextLayout) {
    PosRandom = 5;
    ActivityScene* old = openAndStart(3);
    playToPopup(*old);
    ASSERT_EQ(PosRandom, 6);

    // Must be set before the tap, because the new screen is built during the tap. 20 % 11 + 1
    // gives the praise index 10 checked below.
    nextRandom = 20;  // the new screen's praise draw: 20 % 11 + 1
    tapNode(*old->resetItem);
    clock.step();
    // Moves the start of play to the new screen, so that the intro's 1.5 s are counted from its
    // own first frame.
    playStart = engine.time() + gametest::FrameSeconds;
    const auto* fresh = runningScreen<ActivityScene>();
    ASSERT_NE(fresh, nullptr);
    ASSERT_NE(fresh, old);
    EXPECT_EQ(fresh->content().className, "Animals");
    EXPECT_EQ(fresh->matchedCount, 0);
    EXPECT_TRUE(fresh->shownNumbers.empty());
    EXPECT_EQ(fresh->praiseIndex, 10);
    EXPECT_EQ(fresh->targetNumber, 0);
    EXPECT_EQ(fresh->menuOpen, 0);
    expectNoPopup(*fresh);
    EXPECT_FALSE(fresh->touchListener->isPaused());
    EXPECT_EQ(PosRandom, 7);

    // Row 6: slots 1 to 8 at A, H, C, G, F, D, B, E.
    const Vec2 row6[8] = {{124, 634}, {218, 93},  {326, 512}, {499, 170},
                          {526, 548}, {329, 286}, {456, 758}, {133, 385}};
    // Slots count from 1 and the arrays from 0. A slot's picture and pink box share one position,
    // and the right box starts hidden at full scale.
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(fresh->smallPictures[k - 1]->position(), row6[k - 1]) << "slot " << k;
        EXPECT_EQ(fresh->pinkBoxes[k - 1]->position(), row6[k - 1]) << "slot " << k;
        EXPECT_TRUE(fresh->pinkBoxes[k - 1]->isVisible());
        EXPECT_FALSE(fresh->rightBoxes[k - 1]->isVisible());
        EXPECT_EQ(fresh->rightBoxes[k - 1]->scaleX(), 1.0f);
    }
    expectOwnIntro(*fresh);
    EXPECT_EQ(fresh->shownNumbers.size(), 1u) << "its own first target";
}

// Goes from level 7 by Reset to 7, by Next to 8, then by Back to the map. NEXT_GLOABAL has to stay
// 2 all the way for the map to open on the page that holds card 7.
TEST_F(LeavingTest, TheLevelMapKeepsItsPageAcrossResetNextAndALaterBack) {
    NEXT_GLOABAL = 2;
    ActivityScene* screen = start(7);
    playToPopup(*screen);
    tapNode(*screen->resetItem);
    clock.step();
    // The old pointer belongs to the replaced screen, so the running one is fetched again after
    // each change.
    screen = runningScreen<ActivityScene>();
    ASSERT_NE(screen, nullptr);
    playStart = engine.time() + gametest::FrameSeconds;
    expectOwnIntro(*screen);
    playToPopup(*screen);
    tapNode(*screen->nextItem);
    clock.step();
    screen = runningScreen<ActivityScene>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->content().className, "Vehicals");
    playStart = engine.time() + gametest::FrameSeconds;
    expectOwnIntro(*screen);
    EXPECT_EQ(NEXT_GLOABAL, 2);

    tapNode(*screen->settingsButton);
    // Back sits in the column that the settings button opens, so the column gets time to unfold
    // before the tap.
    clock.step(framesAfterTap(1.2f));
    tapNode(*screen->backButton);
    clock.step();
    const LevelScreen* map = runningScreen<LevelScreen>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(NEXT_GLOABAL, 2);
    EXPECT_EQ(map->levelCards[6]->position(), (Vec2{164, 855})) << "card 7 in its place";
    // Card 13 lies 800 units to the right of card 7 at the same height.
    EXPECT_EQ(map->levelCards[12]->position(), (Vec2{964, 855})) << "page 3 to the right";
}

struct LateTouchCase {
    const char* name;
    Item item;
    bool back;  // the late touch is on Back; otherwise on a solved slot
    const char* shown;
    Events events;  // after the item's tap
};

// Lets googletest print a failing case by its name instead of its raw contents.
void PrintTo(const LateTouchCase& c, std::ostream* os) { *os << c.name; }

class LateTouchTest : public LeavingTest, public testing::WithParamInterface<LateTouchCase> {};

INSTANTIATE_TEST_SUITE_P(
    Items, LateTouchTest,
    testing::Values(
        LateTouchCase{"HomeThenBack",
                      Item::Home,
                      true,
                      "LevelScreen",
                      {"effect PlayButton.mp3", "host BannerHide", "host IntertialCall"}},
        LateTouchCase{"ResetThenBack",
                      Item::Reset,
                      true,
                      "LevelScreen",
                      {"effect PlayButton.mp3", "host BannerHide", "host IntertialCall"}},
        LateTouchCase{"NextThenBack",
                      Item::Next,
                      true,
                      "LevelScreen",
                      {"effect PlayButton.mp3", "host BannerHide", "host IntertialCall"}},
        LateTouchCase{"NextThenASolvedSlot", Item::Next, false, "Alphabets", {}}),
    [](const auto& test) { return std::string(test.param.name); });

// The old screen's listener is live again between the item and the next frame: a touch in
// that gap is handled as at the level end, and a request for another screen wins.
TEST_P(LateTouchTest, TheLaterRequestIsTheOneCarriedOut) {
    const LateTouchCase& c = GetParam();
    ActivityScene* screen = start(1);
    // The column is opened at the level end, before the popup, so that Back stands free.
    for (int turn = 1; turn <= SlotCount; ++turn) {
        tapSlot(*screen, targetSlot(*screen));
        // Leaves about 1.5 s after each right tap. After the last one this is still short of the
        // popup, which gives the settings tap below its chance.
        clock.step(framesAfterTap(1.0f) + framesFor(0.5f));
    }
    tapNode(*screen->settingsButton);
    // Long enough for the column to unfold and for the popup to arrive; both are checked next.
    clock.step(framesAfterTap(2.0f));
    ASSERT_EQ(screen->menuOpen, 1);
    ASSERT_NE(screen->popupMenu, nullptr);
    const std::size_t shownBefore = shownScreens.size();

    // No clock step may come between this tap and the late one, since the next frame would replace
    // the screen.
    tapNode(*itemOf(*screen, c.item));
    // Drops what the item itself caused, such as the title screen's set-up for Home, so the list
    // below holds the late touch alone.
    recorder->takeEvents();
    if (c.back) {
        tapNode(*screen->backButton);
    } else {
        // All slots are solved by now, so slot 1 answers with no event and Next's request stands.
        tapSlot(*screen, 1);
    }
    EXPECT_EQ(recorder->takeEvents(), c.events);
    clock.step();
    EXPECT_EQ(shownScreens.size(), shownBefore + 1) << "the screen asked for first is never shown";
    EXPECT_EQ(shownScreens.back(), c.shown);
    // Two more seconds give a dropped request time to turn up late; the count must not grow.
    clock.step(framesFor(2.0f));
    EXPECT_EQ(shownScreens.back(), c.shown);
    EXPECT_EQ(shownScreens.size(), shownBefore + 1);
}

}  // namespace
