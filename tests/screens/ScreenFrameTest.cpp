/*
 * Checks the frame that the front screens share, from the placement arithmetic up to complete
 * screens. The first tests call the scaling, hit and press helpers directly with literal windows
 * and points. The typed tests then build LoadingScreen, MainMenu and LevelScreen in turn at one
 * tablet window and compare their scales, background and touch handling with the same
 * expectations. Results pass from computeScales into the placement functions, so a wrong scale
 * shows up in the placement tests as well as in the screens. The later tests also read the
 * recorded audio and host calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GlobalState.hpp"
#include "engine/Action.hpp"
#include "engine/Node.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/LoadingScreen.hpp"
#include "screens/MainMenu.hpp"
#include "screens/ScreenFrame.hpp"
#include "support/GameFixture.hpp"

namespace {

using engine::AudioCall;
using engine::Size;
using engine::Vec2;
using gametest::GameTest;

// At 640 by 1136 the three scales are exactly 1, so exact float equality is justified: multiplying
// by 1 and shifting by 0 leaves every point as it was, the fractional 112.5 included.
TEST(PlacementTest, DesignWindowPlacesDesignPointsOnThemselves) {
    const ScreenScales s = computeScales({640, 1136});
    EXPECT_EQ(s.scaleX, 1.0f);
    EXPECT_EQ(s.scaleY, 1.0f);
    EXPECT_EQ(s.scaleMin, 1.0f);
    for (const Vec2 point : {Vec2{0, 0}, Vec2{320, 568}, Vec2{112.5f, 458}, Vec2{640, 1136}}) {
        EXPECT_EQ(GetPositionMin(point, s.scaleX, s.scaleY), point);
        EXPECT_EQ(GetPositionMinCompass(point, s.scaleX, s.scaleMin), point);
    }
}

// The two branches of the placement rules at windows of the edge cases, as literal numbers
// in single precision.
struct PlacementCase {
    const char* name;
    Size window;
    float scaleX, scaleY, scaleMin;
    // The shift is (scaleX - scaleMin) * 320 and touches x alone, so it is 0 whenever scaleX is
    // the smaller scale.
    Vec2 uniformOrigin;  // design (0, 0) placed uniformly: the shift
    Vec2 uniformPoint;   // design (310, 721) placed uniformly
    Vec2 perAxisPoint;   // design (310, 721) per axis
    Vec2 uniformCentre;  // design (320, 568) placed uniformly
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the struct's
// namespace; without it a failure would print the parameter as raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class PlacementAtWindowTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementAtWindowTest, TakesTheSmallerScaleAndShiftsOnlyAWiderWindow) {
    const PlacementCase& c = GetParam();
    const ScreenScales s = computeScales(c.window);
    EXPECT_EQ(s.scaleX, c.scaleX);
    EXPECT_EQ(s.scaleY, c.scaleY);
    EXPECT_EQ(s.scaleMin, c.scaleMin);
    EXPECT_EQ(GetPositionMinCompass({0, 0}, s.scaleX, s.scaleMin), c.uniformOrigin);
    // At 1536 by 2048, x is 310 * 1.8028169 + 191.09863 = 749.97, whereas the per-axis rule below
    // gives 310 * 2.4 = 744. The y values agree there because scaleMin equals scaleY.
    EXPECT_EQ(GetPositionMinCompass({310, 721}, s.scaleX, s.scaleMin), c.uniformPoint);
    EXPECT_EQ(GetPositionMin({310, 721}, s.scaleX, s.scaleY), c.perAxisPoint);
    EXPECT_EQ(GetPositionMinCompass({320, 568}, s.scaleX, s.scaleMin), c.uniformCentre);
}

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, PlacementAtWindowTest,
    testing::Values(
        // Wider in proportion than the design: scaleMin is scaleY, and the design moves right
        // by (2.4 - 1.8028169) * 320, so that its centre lands on the window's centre.
        PlacementCase{"Wider1536x2048",
                      {1536, 2048},
                      2.4f,
                      1.8028169f,
                      1.8028169f,
                      {191.09863f, 0},
                      {749.97186f, 1299.8309f},
                      {744, 1299.8309f},
                      {768, 1024}},
        // Narrower: scaleMin is scaleX, with no shift; the design sits at the bottom.
        PlacementCase{"Narrower1080x1920",
                      {1080, 1920},
                      1.6875f,
                      1.6901408f,
                      1.6875f,
                      {0, 0},
                      {523.125f, 1216.6875f},
                      {523.125f, 1218.5916f},
                      {540, 958.5f}}),
    [](const testing::TestParamInfo<PlacementCase>& c) { return std::string(c.param.name); });

TEST(HitTest, BoundingBoxInTheParentIncludesItsEdges) {
    engine::Node node;
    node.setContentSize({100, 40});
    node.setPosition(50, 20);  // centred: the box spans (0, 0) to (100, 40)
    struct Case {
        Vec2 point;
        bool hit;
    };
    // Each edge is probed on the line itself and 0.01 beyond it, which pins the comparison as
    // inclusive on all four sides.
    const Case cases[] = {
        {{0, 0}, true},        {{100, 40}, true},      {{50, 20}, true},      {{0, 40}, true},
        {{-0.01f, 20}, false}, {{100.01f, 20}, false}, {{50, -0.01f}, false}, {{50, 40.01f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isHit(&node, c.point), c.hit) << c.point.x << ", " << c.point.y;
    }
    // Scaling grows the box about its centre (50, 20): 200 by 80 now spans (-50, -20) to (150,
    // 60), so the hit test must use the scaled size.
    node.setScale(2.0f);
    EXPECT_TRUE(isHit(&node, {-50, -20}));
    EXPECT_FALSE(isHit(&node, {-50.01f, 0}));
    EXPECT_FALSE(isHit(nullptr, {0, 0}));
}

TEST(ScaleProductTest, FormsTheProductInDoublePrecision) {
    const float scaleMin = 2048.0f / 1136.0f;
    // Guards the choice of operands: if the float and double products rounded to the same value,
    // the expectation below would pass whichever precision scaledBy used.
    ASSERT_NE(scaleMin * 0.9f, static_cast<float>(static_cast<double>(scaleMin) * 0.9));
    EXPECT_EQ(scaledBy(scaleMin, 0.9), static_cast<float>(static_cast<double>(scaleMin) * 0.9));
}

class FrontPressTest : public GameTest {};

TEST_F(FrontPressTest, StopsEffectsClicksThenScalesDownAndBackInTwoSteps) {
    auto scene = engine::Scene::create();
    engine::Node* button = scene->addChild(std::make_unique<engine::Node>());
    engine.runFirstScene(std::move(scene));
    clock.step();
    // A ten-second rotation outlasts the press, so it is still there at the end to show that
    // frontPress leaves other actions alone.
    button->runAction(engine::rotateBy(10.0f, 90.0f));

    frontPress(*button, 0.5f, 0.8f);
    EXPECT_EQ(takeAudioCalls(),
              (std::vector<AudioCall>{
                  {AudioCall::Op::StopAllEffects, {}},
                  {AudioCall::Op::PlayEffect, "PlayButton.mp3", false, 1.0f, 0.0f, 1.0f}}));

    // Frames of 0.2 seconds make each later step land on the end value of one scaling, 0.5 and
    // then 0.8, with no intermediate scale to compute.
    engine::TestClock pressClock(engine, 0.2f);
    pressClock.step();  // the press's first step takes no time
    EXPECT_EQ(button->scaleX(), 1.0f);
    pressClock.step();
    EXPECT_EQ(button->scaleX(), 0.5f);
    EXPECT_EQ(button->scaleY(), 0.5f);
    pressClock.step();
    EXPECT_EQ(button->scaleX(), 0.8f);
    EXPECT_EQ(button->scaleY(), 0.8f);
    // A count of 1 also means that the press's own action has finished and been removed.
    EXPECT_EQ(button->runningActionCount(), 1u) << "the button's other action runs on";
}

// The common frame of every screen, at a window wider in proportion than the design.
template <class Screen>
struct ScreenPictures;
// The primary template is declared but never defined, so a screen added to the type list without
// its own specialisation fails to compile.
template <>
struct ScreenPictures<LoadingScreen> {
    static constexpr const char* Background = "lodding_screen.png";
};
template <>
struct ScreenPictures<MainMenu> {
    static constexpr const char* Background = "SPlash_BG.png";
};
template <>
struct ScreenPictures<LevelScreen> {
    static constexpr const char* Background = "Level_bg.png";
};

// The two scales differ here, 2.4 against 1.8028169, so a screen that mixed up scaleX, scaleY and
// scaleMin would be caught.
constexpr Size Tablet{1536, 2048};
// Empty on every front screen at the tablet size.
constexpr Vec2 EmptySpot{700, 1500};

template <class Screen>
class ScreenFrameTest : public GameTest {
protected:
    ScreenFrameTest() : GameTest(Tablet) {}
};

using Screens = testing::Types<LoadingScreen, MainMenu, LevelScreen>;
TYPED_TEST_SUITE(ScreenFrameTest, Screens);

// Members inherited from the fixture need this-> in typed tests, because the base class depends on
// the template parameter.
TYPED_TEST(ScreenFrameTest, CreateFillsTheCommonMembers) {
    NEXT_GLOABAL = 1;
    const auto screen = TypeParam::create();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->winSize, Tablet);
    EXPECT_EQ(screen->scaleX, 2.4f);
    EXPECT_EQ(screen->scaleY, 1.8028169f);
    EXPECT_EQ(screen->scaleMin, screen->scaleY);
    EXPECT_EQ(screen->touchPoint, (Vec2{0, 0}));

    ASSERT_NE(screen->touchListener, nullptr);
    // The list must hold exactly this one listener, so a second registration for the screen would
    // fail as surely as a missing one.
    EXPECT_EQ(this->engine.eventDispatcher().listenersFor(screen.get()),
              std::vector<engine::TouchListener*>{screen->touchListener});
    EXPECT_TRUE(screen->touchListener->isEnabled());
    EXPECT_TRUE(screen->touchListener->onTouchesBegan);
    EXPECT_TRUE(screen->touchListener->onTouchesMoved);
    EXPECT_TRUE(screen->touchListener->onTouchesEnded);
    EXPECT_FALSE(screen->touchListener->onTouchesCancelled);
    EXPECT_EQ(this->takeHostCalls(), std::vector<std::string>{"BannerHide"});
}

TYPED_TEST(ScreenFrameTest, BackgroundIsTheFirstChildStretchedOverTheWindow) {
    const auto screen = TypeParam::create();
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(screen->children().empty());
    EXPECT_EQ(screen->children().front().get(), screen->background);
    EXPECT_EQ(screen->background->pictureName(), ScreenPictures<TypeParam>::Background);
    EXPECT_EQ(screen->background->localZOrder(), 0);
    EXPECT_EQ(screen->background->scaleX(), screen->scaleX);
    EXPECT_EQ(screen->background->scaleY(), screen->scaleY);
    // This is the centre of the 1536 by 2048 window; with both per-axis scales the picture
    // stretches instead of keeping its proportions.
    EXPECT_EQ(screen->background->position(), (Vec2{768, 1024}));
}

TYPED_TEST(ScreenFrameTest, FailedLayerSetUpYieldsNoScreenAndNoSideEffects) {
    // Just one initialisation fails, so the second create at the end must succeed. The call lists
    // are read before it, since a successful create records BannerHide.
    engine::Layer::failNextInits(1);
    EXPECT_EQ(TypeParam::create(), nullptr);
    EXPECT_TRUE(this->takeHostCalls().empty());
    EXPECT_TRUE(this->takeAudioCalls().empty());
    EXPECT_NE(TypeParam::create(), nullptr);
}

TYPED_TEST(ScreenFrameTest, TwoFingersInOneEventActAsOneTouchAtTheFirst) {
    TypeParam* screen = this->showScreen(TypeParam::create());
    // The finger ids 3 and 4 do not start at 0, so the first touch has to be chosen by its place
    // in the event.
    this->engine.handleTouches(engine::TouchPhase::Began,
                               {{3, this->toView(EmptySpot)}, {4, this->toView({10, 10})}});
    EXPECT_EQ(screen->touchPoint, EmptySpot);
}

TYPED_TEST(ScreenFrameTest, OnlyTheTouchDownStoresItsPoint) {
    TypeParam* screen = this->showScreen(TypeParam::create());
    this->touchDown(EmptySpot);
    // The move and the lift use points other than EmptySpot, so a handler that overwrote
    // touchPoint would be noticed.
    this->engine.handleTouches(engine::TouchPhase::Moved, {{0, this->toView({10, 10})}});
    this->engine.handleTouches(engine::TouchPhase::Ended, {{0, this->toView({20, 20})}});
    EXPECT_EQ(screen->touchPoint, EmptySpot);
}

}  // namespace
