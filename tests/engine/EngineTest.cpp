/*
 * Drives the engine frame by frame and checks what it promises about time, scene changes and the
 * current application. The fixture supplies the engine, a clock that steps it, and a staged scene
 * to hang nodes on. A scene request is expected to be stored, then carried out inside the next
 * frame step, after actions have advanced and before the drawer is called, while removed nodes are
 * destroyed after drawing. Tests keep raw pointers and local counters beside the objects they hand
 * over, so that identity and destruction can be read once ownership has passed on.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "engine/Action.hpp"
#include "engine/Application.hpp"
#include "engine/Drawer.hpp"
#include "engine/Engine.hpp"
#include "engine/Touch.hpp"

using namespace engine;
using enginetest::EngineTest;
using enginetest::Tracked;

namespace {

struct CountingApp : Application {
    int launches = 0, backgrounds = 0, foregrounds = 0;
    void initContextAttributes() override {
        // The same seven numbers stand in the expectation of the first test, so the two must
        // change together.
        DrawingSurface::setContextAttributes({8, 8, 8, 8, 24, 8, 0});
    }
    // The increment comes before the comparison, so the first call already yields 1 > 0 and
    // reports a successful launch.
    bool onLaunch() override { return ++launches > 0; }
    void onBackground() override { ++backgrounds; }
    void onForeground() override { ++foregrounds; }
};

// Records, at each drawn frame, what the engine looked like.
struct RecordingDrawer : Drawer {
    std::vector<Scene*> drawnScenes;
    std::function<void()> onDraw;
    void drawFrame(Engine& e) override {
        drawnScenes.push_back(e.runningScene());
        // The hook is optional, and calling an empty std::function throws, hence the check.
        if (onDraw) onDraw();
    }
};

}  // namespace

TEST(ApplicationTest, OneInstanceIsCurrentWhileItLives) {
    EXPECT_EQ(Application::current(), nullptr);
    {
        // The inner scope ends the application's life before the last expectation, which needs its
        // destructor to have run.
        CountingApp app;
        EXPECT_EQ(Application::current(), &app);
        Application::current()->initContextAttributes();
        EXPECT_EQ(DrawingSurface::contextAttributes(), (ContextAttributes{8, 8, 8, 8, 24, 8, 0}));
        EXPECT_TRUE(Application::current()->onLaunch());
        Application::current()->onBackground();
        Application::current()->onForeground();
        EXPECT_EQ(app.backgrounds + app.foregrounds, 2);
    }
    EXPECT_EQ(Application::current(), nullptr);
}

TEST_F(EngineTest, KeepsWindowSizeFrameIntervalAndStatistics) {
    EXPECT_EQ(engine.windowSize(), (Size{640, 1136}));
    engine.setFrameInterval(0.016666668f);
    engine.setStatisticsDisplayed(true);
    // An exact comparison is right here, because the same float literal goes in and comes out with
    // no arithmetic on it.
    EXPECT_EQ(engine.frameInterval(), 0.016666668f);
    EXPECT_TRUE(engine.isStatisticsDisplayed());
    engine.setStatisticsDisplayed(false);
    EXPECT_FALSE(engine.isStatisticsDisplayed());
}

TEST_F(EngineTest, StoppedLoopRunsNoFrameAndTheFirstFrameAfterAStartHasNoDelta) {
    Scene* scene = stage();
    Node* node = scene->addChild(std::make_unique<Node>());
    // The move covers 100 units in one second, so the distance travelled tells directly how much
    // time the action was given.
    node->runAction(moveTo(1.0f, {100, 0}));
    clock.step();  // first step: the action's clock starts
    const double before = engine.time();
    const auto frames = engine.frameCount();

    engine.stopFrameLoop();
    // A refused step returns false and must leave both the frame count and the engine's time as
    // they were.
    EXPECT_FALSE(engine.frameStep(5.0f));
    EXPECT_EQ(engine.frameCount(), frames);
    EXPECT_EQ(engine.time(), before);

    engine.startFrameLoop();
    EXPECT_TRUE(engine.frameStep(5.0f));  // spent stopped: counts for nothing
    EXPECT_EQ(engine.time(), before);
    EXPECT_EQ(node->position().x, 0.0f);
    clock.runFor(0.5);
    // Half of the one-second move to x = 100 is 50; the margin absorbs rounding in the summed
    // frame deltas. Had the 5 s counted, the node would already stand at 100.
    EXPECT_NEAR(node->position().x, 50.0f, 0.01f);
}

TEST_F(EngineTest, RunningFramesForSecondsEndsAHairUnderTheTargetOrWhenNoFrameRuns) {
    clock.step();  // the first frame has no delta
    // Three deltas of 0.7f add up to 2.09999996: a wait of 2.1 s is over after them.
    int tried = 0;
    const auto step = [&] {
        // Attempts are counted rather than completed frames, so the refused step of a stopped loop
        // still shows up as 1.
        ++tried;
        return engine.frameStep(0.7f);
    };
    runFramesFor(engine, 2.1, step);
    EXPECT_EQ(tried, 3);
    // One frame comes from the clock step above and three from the run.
    EXPECT_EQ(engine.frameCount(), 1u + 3u);

    tried = 0;
    runFramesFor(engine, 0.0, step);
    EXPECT_EQ(tried, 0) << "no time to wait";

    engine.stopFrameLoop();
    tried = 0;
    const double before = engine.time();
    runFramesFor(engine, 1.0, step);
    EXPECT_EQ(tried, 1) << "a stopped loop ends the run at its first frame";
    EXPECT_EQ(engine.time(), before);
}

TEST_F(EngineTest, FrameStepAdvancesThenReplacesThenDrawsThenDestroys) {
    Scene* first = stage();
    RecordingDrawer drawer;
    engine.setDrawer(&drawer);
    int destroyed = 0;
    Node* doomed = first->addChild(std::make_unique<Tracked>(&destroyed));
    auto second = Scene::create();
    Scene* secondRaw = second.get();
    // The action's lambda captures by reference, so this owner must stay in scope until the step
    // has run the call-back and moved the scene out of it.
    std::unique_ptr<Scene> holder = std::move(second);
    // A call-back in this frame removes a node and asks for a new scene.
    first->runAction(callBack([&] {
        doomed->removeFromParent();
        engine.replaceScene(std::move(holder));
    }));
    // The hook runs in the middle of the step, the one moment when a node already removed can be
    // seen to be still alive.
    drawer.onDraw = [&] { EXPECT_EQ(destroyed, 0) << "destroyed before the frame was drawn"; };
    clock.step();
    ASSERT_EQ(drawer.drawnScenes.size(), 1u);
    EXPECT_EQ(drawer.drawnScenes[0], secondRaw) << "the replacement shows in the same frame";
    EXPECT_EQ(destroyed, 1);
    // The drawer is a local and the fixture's engine outlives it, so the pointer is cleared before
    // the drawer goes.
    engine.setDrawer(nullptr);
}

TEST_F(EngineTest, ReplacementWaitsForTheNextFrameAndTheLaterRequestWins) {
    Scene* first = stage();
    int destroyed = 0;
    first->addChild(std::make_unique<Tracked>(&destroyed));
    std::vector<Scene*> shown;
    // The observer notes the scenes in the order they are shown, so a list holding just the second
    // one proves that the first request was dropped.
    engine.setSceneChangeObserver([&](Scene& s) { shown.push_back(&s); });

    auto a = Scene::create();
    int aDestroyed = 0;
    a->addChild(std::make_unique<Tracked>(&aDestroyed));
    engine.replaceScene(std::move(a));
    auto b = Scene::create();
    // The raw pointer is taken before ownership moves to the engine, since the moved-from owner is
    // null afterwards.
    Scene* bRaw = b.get();
    engine.replaceScene(std::move(b));

    // Inside the call nothing changed: the caller's screen is alive and running.
    EXPECT_EQ(engine.runningScene(), first);
    EXPECT_TRUE(first->isRunning());
    EXPECT_EQ(destroyed, 0);

    clock.step();
    EXPECT_EQ(engine.runningScene(), bRaw);
    EXPECT_EQ(shown, std::vector<Scene*>{bRaw}) << "the earlier request is never shown";
    // The superseded scene never ran, yet its tree must be freed as well, by the end of the same
    // step.
    EXPECT_EQ(aDestroyed, 1);
    EXPECT_EQ(destroyed, 1) << "the leaving scene goes with its whole tree";
}

TEST_F(EngineTest, TheLeavingSceneStopsItsActionsTimersAndListeners) {
    Scene* first = stage();
    Node* node = first->addChild(std::make_unique<Node>());
    int ticks = 0, touches = 0;
    // The repeating action and the timer below raise the same counter, so one number covers both
    // sources of ticks.
    node->runAction(repeatForever(sequence(delay(0.1f), callBack([&] { ++ticks; }))));
    node->schedule([&](float) { ++ticks; }, 0.1f);
    auto listener = std::make_unique<TouchListener>();
    listener->onTouchesBegan = [&](const auto&, TouchEvent&) { ++touches; };
    // The listener is tied to the node, so it has to fall silent when the node's scene leaves.
    TouchListener* l = engine.eventDispatcher().addListener(std::move(listener), node);

    // While the replacement is pending, everything still runs for the caller.
    engine.replaceScene(Scene::create());
    engine.handleTouches(TouchPhase::Began, {{0, {1, 1}}});
    EXPECT_EQ(touches, 1);
    EXPECT_TRUE(l->isEnabled());

    const auto before = ticks;
    clock.runFor(1.0);
    // Two sources at 0.1 s would add about 20 ticks in this second if they had survived. The
    // allowance of 2 leaves room for one from each during the replacing frame.
    EXPECT_LE(ticks, before + 2) << "at most the frame of the replacement itself";
    engine.handleTouches(TouchPhase::Began, {{0, {1, 1}}});
    EXPECT_EQ(touches, 1);
}

TEST_F(EngineTest, ConvertsViewPointsToWorldPoints) {
    EXPECT_EQ(engine.convertToWorld({10, 0}), (Vec2{10, 1136}));
    EXPECT_EQ(engine.convertToWorld({10, 1136}), (Vec2{10, 0}));
    // The y axis is flipped against the window height and x is kept: 1136 - 100.5 = 1035.5.
    EXPECT_EQ(engine.convertToWorld({0, 100.5f}), (Vec2{0, 1035.5f}));
}

TEST_F(EngineTest, ACallBackMayAskForANewSceneAndGoOnUsingItsScreen) {
    Scene* first = stage();
    Node* screen = first->addChild(std::make_unique<Layer>());
    int destroyed = 0;
    screen->runAction(sequence(callBack([&] {
        engine.replaceScene(Scene::create());
        // The caller's screen stays whole until the next frame step ends.
        screen->addChild(std::make_unique<Tracked>(&destroyed));
        screen->runAction(moveTo(1.0f, {5, 5}));
        screen->setScale(0.5f);
        EXPECT_TRUE(screen->isRunning());
        EXPECT_EQ(engine.runningScene(), first);
    })));
    clock.step();
    EXPECT_NE(engine.runningScene(), first);
    // The child was added after the replacement was requested, and it still goes with the old
    // tree.
    EXPECT_EQ(destroyed, 1);
}

TEST_F(EngineTest, ALayersSetUpCanBeMadeToFail) {
    // The failure count belongs to the class, not to an object, so the test uses up the one
    // failure it asks for and leaves none for a later test.
    Layer::failNextInits(1);
    Layer a;
    EXPECT_FALSE(a.init());
    EXPECT_TRUE(a.init());
}
