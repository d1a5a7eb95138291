/*
 * Taps the level map and steps a test clock to check where its 18 cards stand on pages 1 to 3,
 * which screen a tap opens, and how presses and page slides run. NEXT_GLOABAL carries the page:
 * show() sets it before the map is created, a page button changes it, and Back leaves it alone.
 * Taps take effect over several frames, so the tests step the clock between a tap and what they
 * read: one step to start the actions, then framesFor() of their length. expectPage() compares the
 * map with the positions and opacities worked out by cardSpot() and opacitiesOf().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "app/GlobalState.hpp"
#include "activities/ActivityScene.hpp"
#include "app/SceneManager.hpp"
#include "game/GameFixture.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/MainMenu.hpp"

namespace {

using engine::AudioCall;
using engine::Size;
using engine::Vec2;
using gametest::doubleProduct;
using gametest::floatProduct;
using gametest::framesFor;
using gametest::GameTest;
using gametest::perAxis;

const AudioCall StopAll{AudioCall::Op::StopAllEffects, {}};
const AudioCall Click{AudioCall::Op::PlayEffect, "PlayButton.mp3", false, 1.0f, 0.0f, 1.0f};
// Compared as a whole list, so a missing, extra or reordered call fails. The stop has to come
// first, or it would cut off the click.
const std::vector<AudioCall> FrontPressSounds{StopAll, Click};

// Both axis ratios are 1 here, so design coordinates are window coordinates and literal tap points
// such as {320, 60} can be used.
constexpr Size Design{640, 1136};
// Tells 0.9 and 0.85 times scaleMin in double precision from the single-precision products.
constexpr Size Tablet{1536, 2048};
// Tells 0.95 times scaleMin in double precision from the single-precision product.
constexpr Size Small{640, 960};

struct Place {
    int x;
    int y;
};

// Two columns by three rows in design pixels, indexed by (card - 1) % 6. Card 8 has index 1 and
// takes (477, 855), the same place as card 2 one page earlier.
const Place Places[6] = {{164, 855}, {477, 855}, {164, 518}, {477, 518}, {164, 180}, {477, 180}};

// Cards count from 1, hence the subtraction: card 6 gives 5 / 6 + 1 = 1, card 7 gives 6 / 6 + 1 =
// 2.
int pageOf(int card) { return (card - 1) / 6 + 1; }

// Where card n stands while `page` is shown: its place, or 800 design pixels beside it.
Vec2 cardSpot(Size window, int card, int page) {
    const Place place = Places[(card - 1) % 6];
    const int cardPage = pageOf(card);
    // The offset is 800 however far away the page is. Card 13 stands at 164 + 800 = 964 on page 1
    // and on page 2 alike, which is why a slide moves the cards of two pages and leaves the third
    // page's cards still.
    const int x = place.x + (cardPage < page ? -800 : cardPage > page ? 800 : 0);
    return perAxis(window, static_cast<float>(x), static_cast<float>(place.y));
}

struct Opacities {
    std::uint8_t next;
    std::uint8_t prev;
};

// 150 marks the button that has no page to go to: previous on page 1, next on page 3. The default
// branch serves page 3.
Opacities opacitiesOf(int page) {
    switch (page) {
        case 1:
            return {255, 150};
        case 2:
            return {255, 255};
        default:
            return {150, 255};
    }
}

class LevelScreenTest : public GameTest {
protected:
    explicit LevelScreenTest(Size window = Design) : GameTest(window) {}

    // The page must be set before create(), which lays the cards out for it. The audio and host
    // calls made so far are then dropped, so a later takeAudioCalls() returns what the test's own
    // taps caused.
    LevelScreen* show(int page) {
        NEXT_GLOABAL = page;
        LevelScreen* map = showScreen(LevelScreen::create());
        takeAudioCalls();
        takeHostCalls();
        return map;
    }

    // The cards and the page buttons as page `page` shows them.
    void expectPage(const LevelScreen& map, int page) {
        const Size window = engine.windowSize();
        for (int n = 1; n <= 18; ++n) {
            EXPECT_EQ(map.levelCards[n - 1]->position(), cardSpot(window, n, page))
                << "card " << n << " on page " << page;
        }
        EXPECT_EQ(map.nextPageButton->opacity(), opacitiesOf(page).next) << "page " << page;
        EXPECT_EQ(map.prevPageButton->opacity(), opacitiesOf(page).prev) << "page " << page;
    }

    // Steps past the delay of a card or Back press made just before.
    void runPastPressDelay() { clock.step(1 + framesFor(0.4f)); }
};

class LevelScreenLayoutTest : public LevelScreenTest,
                              public testing::WithParamInterface<std::tuple<Size, int>> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already
    // supply the window that the base class needs.
    LevelScreenLayoutTest() : LevelScreenTest(std::get<0>(GetParam())) {}
};

// Calls create() directly instead of show(), so no frame has run and the host calls are still
// there to be compared at the end.
TEST_P(LevelScreenLayoutTest, CardsAndButtonsStandForTheShownPage) {
    const auto [window, page] = GetParam();
    NEXT_GLOABAL = page;
    const auto map = LevelScreen::create();
    ASSERT_NE(map, nullptr);
    const float scaleMin = map->scaleMin;
    EXPECT_EQ(map->pageShift, 800);
    expectPage(*map, page);

    const auto& children = map->children();
    // Background, cards, then three buttons. The assertion stops the test before the fixed indexes
    // up to 21 could run past the end. With the background at index 0, card n is children[n] but
    // levelCards[n - 1].
    ASSERT_EQ(children.size(), 1u + 18u + 3u);
    EXPECT_EQ(children[0].get(), map->background);
    for (int n = 1; n <= 18; ++n) {
        SCOPED_TRACE("card " + std::to_string(n));
        const engine::Picture* card = map->levelCards[n - 1];
        EXPECT_EQ(children[n].get(), card);
        EXPECT_EQ(card->pictureName(), "Level_Icon.png");
        // Exact float equality: the product must be taken in double precision. In the Small window
        // a single-precision 0.95f would give a different float.
        EXPECT_EQ(card->scaleX(), doubleProduct(scaleMin, 0.95));
        EXPECT_EQ(card->scaleY(), doubleProduct(scaleMin, 0.95));
        ASSERT_EQ(card->children().size(), 2u);
        const engine::Picture* picture = map->levelPictures[n - 1];
        const engine::Picture* plate = map->levelButtons[n - 1];
        EXPECT_EQ(card->children()[0].get(), picture);
        EXPECT_EQ(card->children()[1].get(), plate) << "the plate over the picture";
        EXPECT_EQ(picture->pictureName(), "Level_Object_" + std::to_string(n) + ".png");
        // The same numbers hold in every window because they are in the card's own coordinates;
        // the card's scale carries the window size.
        EXPECT_EQ(picture->position(), (Vec2{145, 199}));
        EXPECT_EQ(picture->scaleX(), 1.0f);
        EXPECT_EQ(plate->pictureName(), "Level_button.png");
        EXPECT_EQ(plate->position(), (Vec2{142, 69}));
        EXPECT_EQ(plate->scaleX(), 1.0f);
    }
    EXPECT_EQ(children[19].get(), map->backButton);
    EXPECT_EQ(children[20].get(), map->nextPageButton);
    EXPECT_EQ(children[21].get(), map->prevPageButton);
    EXPECT_EQ(map->backButton->pictureName(), "BT_Back.png");
    EXPECT_EQ(map->backButton->scaleX(), scaleMin);
    EXPECT_EQ(map->backButton->position(), perAxis(window, 320, 1075));
    EXPECT_EQ(map->nextPageButton->pictureName(), "NextBtn.png");
    EXPECT_EQ(map->nextPageButton->scaleX(), doubleProduct(scaleMin, 0.85));
    EXPECT_EQ(map->nextPageButton->position(), perAxis(window, 615, 1075));
    EXPECT_EQ(map->prevPageButton->pictureName(), "PrivBtn.png");
    EXPECT_EQ(map->prevPageButton->scaleX(), doubleProduct(scaleMin, 0.85));
    EXPECT_EQ(map->prevPageButton->position(), perAxis(window, 25, 1075));

    for (const auto& child : children) {
        EXPECT_EQ(child->localZOrder(), 0);
        EXPECT_EQ(child->tag(), engine::NoTag);
        EXPECT_EQ(child->runningActionCount(), 0u) << "nothing moves until a tap";
    }
    EXPECT_EQ(map->runningActionCount(), 0u);
    EXPECT_EQ(takeHostCalls(), std::vector<std::string>{"BannerHide"});
}

// Gives names such as "1536x2048Page2". GoogleTest accepts letters, digits and underscores in a
// case name, so the sizes are cast to int to keep a decimal point out.
std::string layoutCaseName(const testing::TestParamInfo<std::tuple<Size, int>>& test) {
    const Size window = std::get<0>(test.param);
    return std::to_string(static_cast<int>(window.width)) + "x" +
           std::to_string(static_cast<int>(window.height)) + "Page" +
           std::to_string(std::get<1>(test.param));
}

INSTANTIATE_TEST_SUITE_P(SizesAndPages, LevelScreenLayoutTest,
                         testing::Combine(testing::Values(Design, Tablet, Small),
                                          testing::Values(1, 2, 3)),
                         layoutCaseName);

TEST(LevelScreenWindows, TellTheProductsApart) {
    const float tablet = 2048.0f / 1136.0f;
    EXPECT_NE(doubleProduct(tablet, 0.85), floatProduct(tablet, 0.85f));
    EXPECT_NE(doubleProduct(tablet, 0.9), floatProduct(tablet, 0.9f));
    const float small = 960.0f / 1136.0f;
    EXPECT_NE(doubleProduct(small, 0.95), floatProduct(small, 0.95f));
}

TEST_F(LevelScreenTest, EveryCardOpensItsOwnActivityAfterTheDelay) {
    for (int n = 1; n <= 18; ++n) {
        // Each card needs a fresh map on its own page, since the previous tap has replaced the map
        // and cards of other pages stand 800 design pixels aside.
        LevelScreen* map = show(pageOf(n));
        tap(map->levelCards[n - 1]->position());
        // The first step after a tap starts the delay at time zero, so framesFor(0.4f) steps end
        // just short of it and one more opens the activity.
        clock.step(framesFor(0.4f));
        EXPECT_FALSE(engine.hasPendingScene()) << "card " << n << " opens nothing before 0.4 s";
        clock.step();
        auto* activity = runningScreen<ActivityScene>();
        ASSERT_NE(activity, nullptr) << "card " << n;
        EXPECT_EQ(activity->content().levelNumber, n);
        EXPECT_EQ(shownScreens.back(), activity->content().className);
    }
    // Each round adds two entries, the map and then the activity, so card n's activity is at index
    // 2n - 1: 3 for card 2, 15 for card 8, 21 for card 11.
    EXPECT_EQ(shownScreens[3], "Alphabets") << "card 2";
    EXPECT_EQ(shownScreens[15], "Vehicals") << "card 8";
    EXPECT_EQ(shownScreens[21], "Numbers") << "card 11";
}

TEST_F(LevelScreenTest, CardActionReadsTheLatestTouchPoint) {
    LevelScreen* map = show(1);
    tap(map->levelCards[0]->position());
    clock.step(10);
    tap(map->levelCards[1]->position());
    // Ends on the step at which card 1's delay runs out, counting the 10 steps already made since
    // its tap. Card 2's delay still has 10 steps to go, which the later step(10) covers.
    clock.step(framesFor(0.4f) + 1 - 10);
    EXPECT_EQ(shownScreens.back(), "Alphabets") << "card 1's call finds card 2";
    EXPECT_EQ(runningScreen<LevelScreen>(), nullptr);
    clock.step(10);
    EXPECT_EQ(std::count(shownScreens.begin(), shownScreens.end(), "Alphabets"), 1)
        << "card 2's own call went with the map";
}

TEST_F(LevelScreenTest, CardTapFollowedByATapOnAnEmptySpotOpensNothing) {
    LevelScreen* map = show(1);
    tap(map->levelCards[4]->position());
    clock.step(5);
    // Below the lowest card row at y 180, so the delayed call finds no card at the latest touch
    // point.
    tap({320, 60});
    clock.step(framesFor(1.0f));
    EXPECT_EQ(runningScreen<LevelScreen>(), map);
    EXPECT_FALSE(engine.hasPendingScene());
}

class LevelScreenPressTest : public LevelScreenTest, public testing::WithParamInterface<Size> {
protected:
    LevelScreenPressTest() : LevelScreenTest(GetParam()) {}
};

TEST_P(LevelScreenPressTest, CardPressGoesDownTo85AndBackTo95PercentWithInputOn) {
    LevelScreen* map = show(1);
    engine::Picture* card = map->levelCards[3];
    tap(card->position());
    EXPECT_EQ(takeAudioCalls(), FrontPressSounds);
    EXPECT_TRUE(map->touchListener->isEnabled());
    tap({320, 1});  // nothing there: the delayed card call finds no card, the map stays

    engine::TestClock pressClock(engine, 0.1f);  // two frames a press step
    // One step starts the press at time zero, two of 0.1 s bring it to its low point at 0.2 s, and
    // the next two bring it back at 0.4 s.
    pressClock.step(1 + 2);
    EXPECT_EQ(card->scaleX(), doubleProduct(map->scaleMin, 0.85));
    pressClock.step(2);
    EXPECT_EQ(card->scaleX(), doubleProduct(map->scaleMin, 0.95));
    EXPECT_EQ(runningScreen<LevelScreen>(), map);
}

TEST_P(LevelScreenPressTest, PageButtonPressGoesDownTo75AndBackTo85Percent) {
    LevelScreen* map = show(1);
    tap(map->nextPageButton->position());
    engine::TestClock pressClock(engine, 0.1f);
    pressClock.step(1 + 2);
    // 0.75 is exact in binary, unlike 0.85, so the factor itself loses nothing in single
    // precision.
    EXPECT_EQ(map->nextPageButton->scaleX(), floatProduct(map->scaleMin, 0.75f));
    pressClock.step(2);
    EXPECT_EQ(map->nextPageButton->scaleX(), doubleProduct(map->scaleMin, 0.85));
}

TEST_P(LevelScreenPressTest, BackPressGoesDownTo90Percent) {
    LevelScreen* map = show(1);
    tap(map->backButton->position());
    engine::TestClock pressClock(engine, 0.1f);
    pressClock.step(1 + 2);
    EXPECT_EQ(map->backButton->scaleX(), doubleProduct(map->scaleMin, 0.9));
    pressClock.step(2);  // back at its rest scale as the title screen replaces the map
    // The five steps also use up Back's 0.4 s delay, so the running screen is read here and not
    // the map's button.
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

// Design is left out because at scale 1 the double and single products round to the same float.
// The name function tells just two windows apart; a third would also be called "Small" and clash.
INSTANTIATE_TEST_SUITE_P(Windows, LevelScreenPressTest, testing::Values(Tablet, Small),
                         [](const testing::TestParamInfo<Size>& test) {
                             return test.param == Tablet ? std::string("Tablet")
                                                         : std::string("Small");
                         });

TEST_F(LevelScreenTest, BackOpensTheTitleScreen0_4sLaterAndLeavesThePage) {
    LevelScreen* map = show(2);
    tap(map->backButton->position());
    EXPECT_EQ(takeAudioCalls(), FrontPressSounds);
    clock.step(framesFor(0.4f));
    EXPECT_EQ(runningScreen<LevelScreen>(), map);
    clock.step();
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
    EXPECT_EQ(NEXT_GLOABAL, 2);
}

// `next` picks the button to tap; `from` and `to` are the pages before and after the slide.
struct SlideCase {
    const char* name;
    bool next;
    int from;
    int to;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failures instead of
// the struct's raw bytes.
void PrintTo(const SlideCase& c, std::ostream* os) { *os << c.name; }

class PageSlideTest : public LevelScreenTest, public testing::WithParamInterface<SlideCase> {};

TEST_P(PageSlideTest, CardsSlideFor1_2sWithInputOffAndTheButtonsTakeTheNewPage) {
    const SlideCase& c = GetParam();
    LevelScreen* map = show(c.from);
    engine::Picture* button = c.next ? map->nextPageButton : map->prevPageButton;
    tap(button->position());

    // The page, the opacities and the input switch are read before any frame runs: they change
    // with the tap itself, not when the cards arrive.
    EXPECT_EQ(NEXT_GLOABAL, c.to);
    EXPECT_FALSE(map->touchListener->isEnabled());
    EXPECT_EQ(takeAudioCalls(), FrontPressSounds);
    EXPECT_EQ(map->nextPageButton->opacity(), opacitiesOf(c.to).next);
    EXPECT_EQ(map->prevPageButton->opacity(), opacitiesOf(c.to).prev);
    for (int n = 1; n <= 18; ++n) {
        // From page 1 to 2, cards 1 to 12 move and cards 13 to 18 keep their place at +800.
        const bool moves = pageOf(n) == c.from || pageOf(n) == c.to;
        EXPECT_EQ(map->levelCards[n - 1]->runningActionCount(), moves ? 1u : 0u) << "card " << n;
    }

    clock.step(framesFor(0.6f));
    // Mid-slide taps on the page buttons and a card are ignored.
    tap(map->nextPageButton->position());
    tap(map->prevPageButton->position());
    tap(map->levelCards[6 * (c.to - 1)]->position());
    EXPECT_EQ(NEXT_GLOABAL, c.to);
    EXPECT_TRUE(takeAudioCalls().empty());

    // With the framesFor(0.6f) steps above, this totals framesFor(1.2f), one short of the slide's
    // end because its first step counts no time. The single step further down finishes it.
    clock.step(1 + framesFor(1.2f) - framesFor(0.6f) - 1);
    EXPECT_FALSE(map->touchListener->isEnabled()) << "input stays off until the moves end";
    // 6 * (c.to - 1) is the index of the new page's first card: 6, card 7, when going to page 2.
    // It must still be short of its place.
    EXPECT_NE(map->levelCards[6 * (c.to - 1)]->position(),
              cardSpot(engine.windowSize(), 6 * (c.to - 1) + 1, c.to));
    clock.step();
    EXPECT_TRUE(map->touchListener->isEnabled());
    expectPage(*map, c.to);
    clock.step(framesFor(1.0f));
    EXPECT_EQ(runningScreen<LevelScreen>(), map) << "the card tap during the slide was lost";
}

INSTANTIATE_TEST_SUITE_P(
    Slides, PageSlideTest,
    testing::Values(SlideCase{"Next1To2", true, 1, 2}, SlideCase{"Next2To3", true, 2, 3},
                    SlideCase{"Previous2To1", false, 2, 1}, SlideCase{"Previous3To2", false, 3, 2}),
    [](const testing::TestParamInfo<SlideCase>& test) { return std::string(test.param.name); });

TEST_F(LevelScreenTest, DimmedPageButtonsDoNothing) {
    struct Case {
        int page;
        bool next;
    };
    for (const Case c : {Case{3, true}, Case{1, false}}) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        LevelScreen* map = show(c.page);
        engine::Picture* button = c.next ? map->nextPageButton : map->prevPageButton;
        const float rest = button->scaleX();
        tap(button->position());
        EXPECT_EQ(NEXT_GLOABAL, c.page);
        EXPECT_TRUE(takeAudioCalls().empty()) << "no click";
        EXPECT_TRUE(map->touchListener->isEnabled());
        EXPECT_EQ(button->runningActionCount(), 0u) << "no press";
        // Longer than both a press and a 1.2 s slide, so a late effect of the tap would show.
        clock.step(framesFor(2.0f));
        EXPECT_EQ(button->scaleX(), rest);
        expectPage(*map, c.page);
        EXPECT_EQ(runningScreen<LevelScreen>(), map);
    }
}

TEST_F(LevelScreenTest, TapOnADimmedPageButtonGoesOnToTheCardsAndBack) {
    // A next-page button wide enough to cover Back.
    writePicture("NextBtn.png", 700, 300);
    // The wide picture has to be written before the map is created, or the button would keep its
    // usual size.
    LevelScreen* map = show(3);
    // 700 * 0.85 = 595 wide around x 615, the button reaches left to 317.5, just past Back's x of
    // 320.
    ASSERT_TRUE(map->nextPageButton->boundingBox().containsPoint(map->backButton->position()));
    tap(map->backButton->position());
    EXPECT_EQ(NEXT_GLOABAL, 3);
    EXPECT_EQ(takeAudioCalls(), FrontPressSounds) << "Back's press alone";
    runPastPressDelay();
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

TEST_F(LevelScreenTest, TwoSlidesForwardEndOnPageThree) {
    LevelScreen* map = show(1);
    for (int slide = 0; slide < 2; ++slide) {
        tap(map->nextPageButton->position());
        // The whole slide must end before the next tap, as input is off until then and the tap
        // would be lost.
        clock.step(1 + framesFor(1.2f));
    }
    EXPECT_EQ(NEXT_GLOABAL, 3);
    expectPage(*map, 3);
    EXPECT_TRUE(map->touchListener->isEnabled());
}

// An activity's back button reopens the map on the page last shown; the title screen's
// Play always opens page 1.
TEST_F(LevelScreenTest, MapReopensOnThePageLastShownUntilPlayResetsIt) {
    LevelScreen* map = show(1);
    tap(map->nextPageButton->position());
    clock.step(1 + framesFor(1.2f));

    // Takes the place of an activity's back button. The new map becomes the running screen on the
    // next step, and the old pointer is replaced with it.
    SceneManager::OnLevelScreen();
    clock.step();
    map = runningScreen<LevelScreen>();
    ASSERT_NE(map, nullptr);
    expectPage(*map, 2);

    // Back leaves page 2 stored, so finding page 1 after Play shows that Play did the reset.
    tap(map->backButton->position());
    runPastPressDelay();
    MainMenu* menu = runningScreen<MainMenu>();
    ASSERT_NE(menu, nullptr);
    tap(menu->playButton->position());
    runPastPressDelay();
    map = runningScreen<LevelScreen>();
    ASSERT_NE(map, nullptr);
    expectPage(*map, 1);
}

}  // namespace
