/*
 * Tests the main menu's layout, animations and touch handling. Layout tests create a menu and
 * compare its nodes with tables of positions for several window sizes; the others show the menu,
 * step the clock or send touches, and read the node states and the recorded host and audio calls.
 * Taking the recorded calls empties the list, so where a test takes them decides which calls a
 * later check sees. The first clock step after an action starts takes no time, so timed tests make
 * that step before they count frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/GlobalState.hpp"
#include "engine/Action.hpp"
#include "engine/GridNode.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/MainMenu.hpp"
#include "support/GameFixture.hpp"

namespace {

using engine::AudioCall;
using engine::Size;
using engine::Vec2;
using gametest::doubleProduct;
using gametest::floatProduct;
using gametest::GameTest;
using Calls = std::vector<std::string>;

// Gives googletest the name of each parameterized test; the names must be unique within a suite
// and hold only letters, digits and underscores.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& test) {
    return test.param.name;
}

// The expected audio records, compared whole, so a changed volume or loop flag fails as surely as
// a wrong file name.
const AudioCall StopAll{AudioCall::Op::StopAllEffects, {}};
const AudioCall Click{AudioCall::Op::PlayEffect, "PlayButton.mp3", false, 1.0f, 0.0f, 1.0f};
const AudioCall TitleSound{AudioCall::Op::PlayEffect, "TitleOFgame.mp3", false, 1.0f, 0.0f, 1.0f};

constexpr Size Design{640, 1136};
constexpr Size Tablet{1536, 2048};
constexpr Size Phone{1080, 1920};

class MainMenuTest : public GameTest {
protected:
    // The default lets plain TEST_F tests and HostButtonTest run at the design size, where the
    // scale is 1 and design points equal window points.
    explicit MainMenuTest(Size window = Design) : GameTest(window) {}

    // Puts the menu on show so that its actions run with the clock; tests that check only the
    // layout call MainMenu::create() themselves.
    MainMenu* show() { return showScreen(MainMenu::create()); }
};

// Uniform placement at the three windows: at the design size the design point itself; at
// 1536 x 2048, wider in proportion, scaleMin is scaleY (2048 / 1136) and the design is shifted
// right by (2.4 - scaleMin) * 320 = 191.09863; at 1080 x 1920, narrower, scaleMin is scaleX
// (1.6875) with no shift. In single precision.
enum WindowIndex : std::size_t { AtDesign, AtTablet, AtPhone };

struct WindowCase {
    const char* name;
    Size window;
    // Picks the column of FigureSpot::at that belongs to this window, so it must agree with
    // `window`.
    WindowIndex index;
    Vec2 titleStart;  // design (310, 2000)
    Vec2 titleEnd;    // design (310, 721)
};

// googletest finds this by argument type and prints the name in failure messages in place of the
// raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

class MainMenuAtSizeTest : public MainMenuTest, public testing::WithParamInterface<WindowCase> {
protected:
    // GetParam() may be read here, before the parameter base is constructed, because googletest
    // keeps the parameter in a static member.
    MainMenuAtSizeTest() : MainMenuTest(GetParam().window) {}
};

INSTANTIATE_TEST_SUITE_P(
    Windows, MainMenuAtSizeTest,
    testing::Values(
        WindowCase{"Design", Design, AtDesign, {310, 2000}, {310, 721}},
        WindowCase{"Tablet", Tablet, AtTablet, {749.97186f, 3605.6338f}, {749.97186f, 1299.8309f}},
        WindowCase{"Phone", Phone, AtPhone, {523.125f, 3375.0f}, {523.125f, 1216.6875f}}),
    caseName<WindowCase>);

// Pairs a member of the menu with its picture, so that one loop can check both the child at an
// index and the field that points to it.
struct Figure {
    engine::Picture* MainMenu::*node;
    const char* picture;
};

// The figures at z 0, in the order they are drawn after the background.
const Figure Figures[] = {
    {&MainMenu::lightSprite, "Splash_light.png"},
    {&MainMenu::playButton, "PLay_BT.png"},
    {&MainMenu::moreButton, "BT_More.png"},
    {&MainMenu::likeButton, "Spl_Like.png"},
    {&MainMenu::birdSprite, "Splash_bird.png"},
    {&MainMenu::houseSprite, "Splash_house.png"},
    {&MainMenu::parachuteSprite, "Splash_perashut.png"},
    {&MainMenu::tigerSprite, "Splash_tiger.png"},
};

// For example, Play at the tablet window: x is 320 * 1.8028169 + 191.09863 = 768, and y is 402 *
// 1.8028169 = 724.73236, as only x is shifted.
struct FigureSpot {
    engine::Picture* MainMenu::*node;
    Vec2 at[3];  // by WindowIndex
};

// The figures that stand at one design point on every window (the tablet adjustment moves
// the others), placed uniformly.
const FigureSpot FixedFigureSpots[] = {
    {&MainMenu::lightSprite, {{320, 673}, {768, 1213.2958f}, {540, 1135.6875f}}},
    {&MainMenu::playButton, {{320, 402}, {768, 724.73236f}, {540, 678.375f}}},
    {&MainMenu::moreButton, {{112, 458}, {393.01413f, 825.6901f}, {189, 772.875f}}},
    {&MainMenu::likeButton, {{528, 458}, {1142.986f, 825.6901f}, {891, 772.875f}}},
    {&MainMenu::parachuteSprite, {{310, 885}, {749.97186f, 1595.4929f}, {523.125f, 1493.4375f}}},
};

TEST_P(MainMenuAtSizeTest, BuildsItsFiguresInDrawingOrder) {
    const auto menu = MainMenu::create();
    ASSERT_NE(menu, nullptr);
    const float scaleMin = menu->scaleMin;
    const auto& children = menu->children();
    // The background, the eight figures, the grid node and the stars. This stops the test on a
    // wrong count, since the indexing below relies on it.
    ASSERT_EQ(children.size(), 1u + std::size(Figures) + 1u + MainMenu::StarCount);

    EXPECT_EQ(children[0].get(), menu->background);
    for (std::size_t i = 0; i < std::size(Figures); ++i) {
        const Figure& figure = Figures[i];
        const engine::Picture* node = (*menu).*figure.node;
        SCOPED_TRACE(figure.picture);
        EXPECT_EQ(children[i + 1].get(), node);
        EXPECT_EQ(node->pictureName(), figure.picture);
        EXPECT_EQ(node->localZOrder(), 0);
        // The light is stretched along each axis to fit the window, 2.4 by about 1.803 on the
        // tablet, while the other figures keep their proportions.
        if (node == menu->lightSprite) {
            EXPECT_EQ(node->scaleX(), menu->scaleX);
            EXPECT_EQ(node->scaleY(), menu->scaleY);
        } else {
            EXPECT_EQ(node->scaleX(), scaleMin);
            EXPECT_EQ(node->scaleY(), scaleMin);
        }
    }
    // Bird, tiger and house are left out because their places depend on the window;
    // TabletAdjustmentTest checks them.
    for (const FigureSpot& spot : FixedFigureSpots) {
        const engine::Picture* node = (*menu).*spot.node;
        EXPECT_EQ(node->position(), spot.at[GetParam().index]) << node->pictureName();
    }

    // The title is a child of this grid node, not of the menu. With the grid at (0, 0), the
    // title's position still reads as a point of the window.
    const auto* grid =
        dynamic_cast<const engine::GridNode*>(children[1 + std::size(Figures)].get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->localZOrder(), 2);
    EXPECT_EQ(grid->position(), (Vec2{0, 0}));
    ASSERT_EQ(grid->children().size(), 1u);
    EXPECT_EQ(grid->children()[0].get(), menu->titleSprite);
    EXPECT_EQ(menu->titleSprite->localZOrder(), 2);
    EXPECT_EQ(menu->titleSprite->pictureName(), "Title.png");
    EXPECT_EQ(menu->titleSprite->scaleX(), scaleMin);
}

TEST_P(MainMenuAtSizeTest, TitleDropsFromAboveTheWindowOvershootsAndSettlesAfterOneSecond) {
    const Size window = GetParam().window;
    MainMenu* menu = show();
    engine::Picture* title = menu->titleSprite;
    const Vec2 start = GetParam().titleStart;
    const Vec2 end = GetParam().titleEnd;
    EXPECT_EQ(title->position(), start);
    // Half the scaled height, taken off the centre's y, gives the title's lower edge, which must
    // lie above the top of the window.
    const float halfHeight = gametest::pictureSize("Title.png").height / 2 * menu->scaleMin;
    EXPECT_GT(start.y - halfHeight, window.height) << "wholly above the window";

    clock.step();  // the drop's first step
    const int frames = gametest::framesFor(1.0f);
    float lowest = start.y;
    // Runs to one frame before the end of the second, so that the step after the loop is the one
    // that must land exactly on the end point.
    for (int frame = 1; frame < frames; ++frame) {
        clock.step();
        lowest = std::min(lowest, title->position().y);
        EXPECT_EQ(title->position().x, end.x);
        // Half the frames are half the second, so the expected place is the start plus the eased
        // share of the way at 0.5.
        if (frame == frames / 2) {
            EXPECT_NEAR(title->position().y,
                        start.y + (end.y - start.y) * engine::BackOut::ease(0.5f), 0.01f)
                << "back-out easing";
        }
    }
    EXPECT_NE(title->position(), end);
    // At the design size the drop is 2000 - 721 = 1279 long and 5% of it is 63.95, so the title
    // must get below 657.05 before it comes back up to 721.
    EXPECT_LT(lowest, end.y - 0.05f * (start.y - end.y)) << "passes beyond its place";

    clock.step();
    EXPECT_EQ(title->position(), end);
    // A second full second, in which a repeating drop would have moved the title again.
    clock.step(frames);
    EXPECT_EQ(title->position(), end) << "the drop runs once";
}

TEST_F(MainMenuTest, TitleWavesInsideItsGridNode) {
    MainMenu* menu = show();
    auto* grid = dynamic_cast<engine::GridNode*>(menu->titleSprite->parent());
    ASSERT_NE(grid, nullptr);
    clock.step(gametest::framesFor(1.0f));
    EXPECT_EQ(grid->gridCols(), 15);
    EXPECT_EQ(grid->gridRows(), 10);
    float deepest = 0.0f;
    // Both bounds are included: 15 columns and 10 rows of cells have 16 by 11 corner points.
    for (int i = 0; i <= 15; ++i) {
        for (int j = 0; j <= 10; ++j) {
            deepest = std::max(deepest, std::abs(grid->vertex(i, j).z));
        }
    }
    // Without this the limit below would also pass on a flat grid with no wave at all.
    EXPECT_GT(deepest, 0.0f);
    EXPECT_LE(deepest, 7.0f) << "amplitude 7";
    EXPECT_EQ(grid->runningActionCount(), 1u);
}

// Uniform placement of the three figures the tablet adjustment moves, and of the parachute,
// which stays: at each window, scaleMin is the smaller of width / 640 and height / 1136, and a
// window wider in proportion than the design shifts it right by (scaleX - scaleMin) * 320.
struct TabletCase {
    const char* name;
    Size window;
    bool moves;
    Vec2 bird;       // design (664, 909) when moved, else (559, 909)
    Vec2 tiger;      // design (654, 122) when moved, else (549, 122)
    Vec2 house;      // design (12, 244) when moved, else (92, 244)
    Vec2 parachute;  // design (310, 885)
};

// Prints the case's name in failure messages, as for WindowCase.
void PrintTo(const TabletCase& c, std::ostream* os) { *os << c.name; }

class TabletAdjustmentTest : public MainMenuTest, public testing::WithParamInterface<TabletCase> {
protected:
    TabletAdjustmentTest() : MainMenuTest(GetParam().window) {}
};

// On a tablet size, bird and tiger stand 105 design units further right and the house 80 further
// left. The parachute is checked too, to show that the adjustment leaves it alone.
TEST_P(TabletAdjustmentTest, MovesBirdTigerAndHouseOnTabletSizesOnly) {
    const auto menu = MainMenu::create();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->birdSprite->position(), GetParam().bird);
    EXPECT_EQ(menu->tigerSprite->position(), GetParam().tiger);
    EXPECT_EQ(menu->houseSprite->position(), GetParam().house);
    EXPECT_EQ(menu->parachuteSprite->position(), GetParam().parachute);
}

// The last four windows are not 1536 x 2048, yet they move the figures too. At 900 x 1536 scaleMin
// is 1.3521127 and the shift (1.40625 - 1.3521127) * 320 = 17.32394, so the house stands at x 12 *
// 1.3521127 + 17.32394 = 33.5493.
INSTANTIATE_TEST_SUITE_P(
    Windows, TabletAdjustmentTest,
    testing::Values(
        TabletCase{"Tablet1536x2048",
                   Tablet,
                   true,
                   {1388.1691f, 1638.7605f},
                   {1370.1409f, 219.94366f},
                   {212.73244f, 439.88733f},
                   {749.97186f, 1595.4929f}},
        TabletCase{"Phone1080x1920",
                   Phone,
                   false,
                   {943.3125f, 1533.9375f},
                   {926.4375f, 205.875f},
                   {155.25f, 411.75f},
                   {523.125f, 1493.4375f}},
        TabletCase{"Design640x1136", Design, false, {559, 909}, {549, 122}, {92, 244}, {310, 885}},
        TabletCase{"Width2048Only",
                   {2048, 1200},
                   true,
                   {1387.3804f, 960.2113f},
                   {1376.8169f, 128.87325f},
                   {698.6479f, 257.7465f},
                   {1013.43665f, 934.8592f}},
        TabletCase{"Width768Only",
                   {768, 1100},
                   true,
                   {717.09863f, 880.19366f},
                   {707.4155f, 118.133804f},
                   {85.760574f, 236.26761f},
                   {374.3169f, 856.9542f}},
        TabletCase{"Height1024Only",
                   {700, 1024},
                   true,
                   {660.08453f, 819.38025f},
                   {651.07043f, 109.97183f},
                   {72.3662f, 219.94366f},
                   {340.9859f, 797.74646f}},
        TabletCase{"Height1536Only",
                   {900, 1536},
                   true,
                   {915.1268f, 1229.0704f},
                   {901.60565f, 164.95775f},
                   {33.5493f, 329.9155f},
                   {436.47885f, 1196.6198f}}),
    caseName<TabletCase>);

struct StarRow {
    // `seconds` is the length of the turn and also of the shrink after it, so a full round takes
    // twice as long.
    float x, y, seconds;
    Vec2 tablet;  // (x, y) per axis at 1536 x 2048: x * 2.4f, y * 2048 / 1136
};

// The order matters: row i is compared with twinkleStars[i] and with the i-th of the last
// children.
const StarRow Stars[MainMenu::StarCount] = {
    {156, 1079, 1.0f, {374.40002f, 1945.2394f}}, {479, 1027, 0.8f, {1149.6001f, 1851.4929f}},
    {170, 733, 1.0f, {408.00003f, 1321.4647f}},  {40, 903, 0.9f, {96.0f, 1627.9436f}},
    {593, 889, 0.6f, {1423.2001f, 1602.7042f}},  {351, 721, 0.6f, {842.4f, 1299.8309f}},
    {274, 462, 0.5f, {657.60004f, 832.90137f}},  {74, 494, 1.5f, {177.6f, 890.59155f}},
    {60, 138, 0.8f, {144.0f, 248.78873f}},       {569, 430, 0.5f, {1365.6001f, 775.21124f}},
    {262, 134, 1.0f, {628.80005f, 241.57745f}},  {537, 88, 0.8f, {1288.8f, 158.64789f}},
    {579, 206, 1.5f, {1389.6001f, 371.38028f}},
};

class StarTest : public MainMenuTest {
protected:
    // The tablet window tells per-axis placement from uniform placement: star 1 stands at x 156 *
    // 2.4 = 374.4, while uniform placement would give 156 * 1.8028169 + 191.09863 = 472.338.
    StarTest() : MainMenuTest(Tablet) {}
};

TEST_F(StarTest, ThirteenStarsStandPerAxisAtZ3InTableOrder) {
    const auto menu = MainMenu::create();
    ASSERT_NE(menu, nullptr);
    const auto& children = menu->children();
    // The stars are the last children, so the first one is found by counting back from the end.
    const std::size_t first = children.size() - MainMenu::StarCount;
    for (std::size_t i = 0; i < MainMenu::StarCount; ++i) {
        SCOPED_TRACE("star " + std::to_string(i + 1));
        const engine::Picture* star = menu->twinkleStars[i];
        ASSERT_NE(star, nullptr);
        EXPECT_EQ(children[first + i].get(), star);
        EXPECT_EQ(star->pictureName(), "Star_2.png");
        EXPECT_EQ(star->localZOrder(), 3);
        EXPECT_EQ(star->scaleX(), menu->scaleMin);
        EXPECT_EQ(star->position(), Stars[i].tablet);
    }
}

// The twinkle as defined, t seconds after its first step: a turn of 180 degrees over d seconds
// at full size (from the second round on it also grows from nothing), then a shrink to
// nothing over d seconds.
struct Twinkle {
    // The scale already includes the star's full size; the rotation is in degrees and keeps adding
    // up over the rounds.
    double scale;
    double rotation;
};

Twinkle twinkleAt(double t, double d, double full) {
    const double round = std::floor(t / (2 * d));
    const double inRound = t - round * 2 * d;
    // At inRound = d the shrink branch starts from full size, just where the turn ends, so the
    // scale does not jump at the border.
    if (inRound < d) {
        const double grown = round == 0 ? 1.0 : inRound / d;
        return {full * grown, 180.0 * (round + inRound / d)};
    }
    return {full * (1.0 - (inRound - d) / d), 180.0 * (round + 1)};
}

TEST_F(StarTest, EachStarTurnsAtFullSizeThenShrinksToNothingInItsOwnTime) {
    MainMenu* menu = show();
    clock.step();  // the twinkles' first step
    // The slowest stars take 1.5 s a phase, so their first round ends at 3 s; 3.5 s therefore
    // brings every star into the round in which it also grows.
    for (int frame = 1; frame <= gametest::framesFor(3.5f); ++frame) {
        clock.step();
        const double t = frame * static_cast<double>(gametest::FrameSeconds);
        for (std::size_t i = 0; i < MainMenu::StarCount; ++i) {
            const Twinkle expected =
                twinkleAt(t, static_cast<double>(Stars[i].seconds), menu->scaleMin);
            const engine::Picture* star = menu->twinkleStars[i];
            // ASSERT ends the test at the first mismatch; otherwise one wrong star could report
            // again on each later frame. The tolerance leaves room for single-precision rounding.
            ASSERT_NEAR(star->scaleX(), expected.scale, 1e-4) << "star " << i + 1 << " at " << t;
            ASSERT_NEAR(star->rotation(), expected.rotation, 1e-2)
                << "star " << i + 1 << " at " << t;
        }
    }
}

class PlayPulseTest : public MainMenuTest {
protected:
    // At 640 x 960 scaleMin is 960 / 1136, about 0.845. At the design size it would be 1, where
    // multiplying by 0.95 gives the same float in either precision.
    PlayPulseTest() : MainMenuTest({640, 960}) {}
};

TEST_F(PlayPulseTest, PlayPulsesToNinetyFivePercentAndBackEverySecond) {
    MainMenu* menu = show();
    const float rest = menu->scaleMin;
    const float down = doubleProduct(rest, 0.95);
    ASSERT_NE(down, floatProduct(rest, 0.95f)) << "this window tells the two products apart";
    clock.step();
    EXPECT_EQ(menu->playButton->scaleX(), rest);
    // From rest down takes half a second and back up another half, so both exact comparisons fall
    // on the ends of a movement.
    clock.step(gametest::framesFor(0.5f));
    EXPECT_EQ(menu->playButton->scaleX(), down);
    clock.step(gametest::framesFor(0.5f));
    EXPECT_EQ(menu->playButton->scaleX(), rest);
}

TEST_F(MainMenuTest, SetUpHidesTheBannerAndPlaysTheTitleSound) {
    show();
    EXPECT_EQ(takeHostCalls(), Calls{"BannerHide"});
    EXPECT_EQ(takeAudioCalls(), std::vector<AudioCall>{TitleSound});
}

// The calls listed are those expected from one tap on the button.
struct ButtonCase {
    const char* name;
    engine::Picture* MainMenu::*button;
    Calls hostCalls;
};

void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }

class HostButtonTest : public MainMenuTest, public testing::WithParamInterface<ButtonCase> {};

TEST_P(HostButtonTest, CallsTheHostAtOnceAfterStoppingTheTitleSoundAndClicking) {
    MainMenu* menu = show();
    // Drops the BannerHide call made when the menu was set up.
    takeHostCalls();
    tap(((*menu).*GetParam().button)->position());
    EXPECT_EQ(takeHostCalls(), GetParam().hostCalls) << "at the moment of the tap";
    // TitleSound is still in the list because the audio calls were not taken after show(). StopAll
    // must come before Click, or it would cut off the click as well.
    EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{TitleSound, StopAll, Click}));

    // Any number of times; the title screen stays.
    tap(((*menu).*GetParam().button)->position());
    clock.step(gametest::framesFor(2.0f));
    tap(((*menu).*GetParam().button)->position());
    // One call from the tap made while the first press was still under way and one from the tap
    // two seconds later, so neither was swallowed.
    EXPECT_EQ(takeHostCalls().size(), 2u);
    clock.step(gametest::framesFor(2.0f));
    EXPECT_EQ(runningScreen<MainMenu>(), menu);
    EXPECT_FALSE(engine.hasPendingScene());
}

INSTANTIATE_TEST_SUITE_P(Buttons, HostButtonTest,
                         testing::Values(ButtonCase{"More", &MainMenu::moreButton, {"MoreGame"}},
                                         ButtonCase{"Like", &MainMenu::likeButton, {"RateGame"}}),
                         caseName<ButtonCase>);

TEST_F(MainMenuTest, HitBoxOfMoreIncludesItsEdges) {
    show();
    takeHostCalls();
    // "BT_More.png" is 120 x 100 at U(112, 458): x 52 to 172, y 408 to 508.
    struct Case {
        Vec2 point;
        bool hit;
    };
    // The first three points are corners, where both coordinates lie on an edge; the other four
    // lie 0.1 outside one side each.
    const Case cases[] = {
        {{52, 408}, true},      {{172, 508}, true},     {{52, 508}, true},
        {{51.9f, 458}, false},  {{172.1f, 458}, false}, {{112, 407.9f}, false},
        {{112, 508.1f}, false},
    };
    for (const Case& c : cases) {
        tap(c.point);
        // Taking the calls empties the list, so each point is judged by its own tap.
        EXPECT_EQ(takeHostCalls(), c.hit ? Calls{"MoreGame"} : Calls{})
            << c.point.x << ", " << c.point.y;
    }
}

TEST_F(MainMenuTest, SecondFingerOfAnEventIsIgnored) {
    MainMenu* menu = show();
    takeHostCalls();
    // The first event has its first finger on an empty spot and its second on More; the next has
    // Like first and More second. The calls are taken after both, so a MoreGame from either second
    // finger would show up.
    engine.handleTouches(engine::TouchPhase::Began,
                         {{0, toView({320, 1000})}, {1, toView(menu->moreButton->position())}});
    engine.handleTouches(engine::TouchPhase::Began, {{2, toView(menu->likeButton->position())},
                                                     {3, toView(menu->moreButton->position())}});
    EXPECT_EQ(takeHostCalls(), Calls{"RateGame"});
}

TEST_F(MainMenuTest, TouchThatMovesOntoAButtonOrIsLiftedOverItDoesNothing) {
    MainMenu* menu = show();
    takeHostCalls();
    takeAudioCalls();
    touchDown({320, 1000});
    engine.handleTouches(engine::TouchPhase::Moved, {{0, toView(menu->moreButton->position())}});
    engine.handleTouches(engine::TouchPhase::Ended, {{0, toView(menu->moreButton->position())}});
    // Play is tried as well, since its effect comes later than a host call would; the second of
    // frames that follows outlasts its 0.4 s delay.
    engine.handleTouches(engine::TouchPhase::Ended, {{0, toView(menu->playButton->position())}});
    clock.step(gametest::framesFor(1.0f));
    EXPECT_TRUE(takeHostCalls().empty());
    EXPECT_TRUE(takeAudioCalls().empty());
    EXPECT_EQ(runningScreen<MainMenu>(), menu);
}

TEST_F(MainMenuTest, PlayOpensTheLevelMapOnPageOne0_4sAfterTheTap) {
    MainMenu* menu = show();
    // A value other than 1, so that the 1 read at the end must have been written by Play's delayed
    // call.
    NEXT_GLOABAL = 3;  // the map was last left on page 3
    tap(menu->playButton->position());
    EXPECT_EQ(takeAudioCalls(), (std::vector<AudioCall>{TitleSound, StopAll, Click}));

    // One of these steps takes no time, so the clock is still a frame short of the delay and the
    // next step completes it.
    clock.step(gametest::framesFor(0.4f));  // the delay's first step, then all but 1/64 s
    EXPECT_EQ(runningScreen<MainMenu>(), menu);
    EXPECT_EQ(NEXT_GLOABAL, 3) << "the page is set when the delayed call runs";
    // At least two actions run on the button, the endless pulse and the press.
    EXPECT_TRUE(menu->playButton->runningActionCount() >= 2u)
        << "the pulse runs on under the press";

    clock.step();
    LevelScreen* map = runningScreen<LevelScreen>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(NEXT_GLOABAL, 1);
    EXPECT_EQ(map->levelCards[0]->position(), (Vec2{164, 855}));
    // levelCards counts from 0, so index 6 is card 7. It stands 964 - 164 = 800 to the right of
    // card 1, beyond the 640 wide window.
    EXPECT_EQ(map->levelCards[6]->position(), (Vec2{964, 855})) << "card 7, a page to the right";
}

class FrontPressScaleTest : public MainMenuTest {
protected:
    // The scale at the tablet size is not 1, so the exact checks can tell a double product from a
    // float one; the ASSERT_NE in the test confirms it.
    FrontPressScaleTest() : MainMenuTest(Tablet) {}
};

TEST_F(FrontPressScaleTest, ButtonsGoDownToNinetyPercentAndBackToTheirRestScale) {
    MainMenu* menu = show();
    const float rest = menu->scaleMin;
    const float down = doubleProduct(rest, 0.9);
    ASSERT_NE(down, floatProduct(rest, 0.9f)) << "this window tells the two products apart";
    // Two frames a press step, so that the steps end on frames.
    engine::TestClock pressClock(engine, 0.1f);

    // Play is not in this loop because its tap replaces the screen, and with it the buttons still
    // to be tested.
    for (engine::Picture* button : {menu->moreButton, menu->likeButton}) {
        tap(button->position());
        pressClock.step(1 + 2);  // the first step takes no time
        EXPECT_EQ(button->scaleX(), down) << button->pictureName();
        EXPECT_EQ(button->scaleY(), down) << button->pictureName();
        pressClock.step(2);
        EXPECT_EQ(button->scaleX(), rest) << button->pictureName();
    }

    // Play's press ends as its delayed call opens the level map.
    tap(menu->playButton->position());
    pressClock.step(1 + 2);
    EXPECT_EQ(menu->playButton->scaleX(), down);
    // These two frames bring the time to 0.4 s, when the level map opens. The check therefore
    // looks at the running screen and no longer at the button.
    pressClock.step(2);
    EXPECT_NE(runningScreen<LevelScreen>(), nullptr);
}

}  // namespace
