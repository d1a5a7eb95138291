/*
 * Checks which touch listeners are called, in what order and in which states of their node.
 * Touches enter through engine.handleTouches(), and the event dispatcher passes them to listeners
 * tied to nodes. Most tests register through listen(), whose call-backs add "name:phase" to a
 * shared log, so comparing the log checks both the receivers and their order.
 */
#include <gtest/gtest.h>

#include "EngineFixture.hpp"
#include "engine/Touch.hpp"

using namespace engine;
using enginetest::EngineTest;

namespace {

class TouchTest : public EngineTest {
protected:
    void SetUp() override { scene = stage(); }

    // A listener on `node` that appends `name` to `log` on each call-back.
    TouchListener* listen(Node* node, const std::string& name) {
        auto l = std::make_unique<TouchListener>();
        // The inner function copies name and phase, because it is called long after listen() has
        // returned.
        auto record = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<const Touch*>& touches, TouchEvent&) {
                EXPECT_FALSE(touches.empty());
                log.push_back(name + ":" + phase);
            };
        };
        l->onTouchesBegan = record("began");
        l->onTouchesMoved = record("moved");
        l->onTouchesEnded = record("ended");
        l->onTouchesCancelled = record("cancelled");
        // Ownership passes to the dispatcher. The returned pointer is for the tests to use while
        // the node and its listeners exist.
        return engine.eventDispatcher().addListener(std::move(l), node);
    }
    void touch(TouchPhase phase, Vec2 view = {10, 10}) { engine.handleTouches(phase, {{0, view}}); }

    Scene* scene = nullptr;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TouchTest, DeliversEveryPhaseWithTheTouchesOfTheEvent) {
    Node* n = scene->addChild(std::make_unique<Node>());
    std::vector<Touch> seen;
    auto l = std::make_unique<TouchListener>();
    l->onTouchesBegan = [&](const std::vector<const Touch*>& touches, TouchEvent& e) {
        EXPECT_EQ(e.phase(), TouchPhase::Began);
        for (const Touch* t : touches) seen.push_back(*t);
    };
    engine.eventDispatcher().addListener(std::move(l), n);
    engine.handleTouches(TouchPhase::Began, {{3, {10, 20}}, {4, {30, 40}}});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, 3);
    EXPECT_EQ(seen[0].locationInView, (Vec2{10, 20}));
    // The x passes through, while 40 in the view becomes 1096 in the world, so the two y axes
    // differ.
    EXPECT_EQ(engine.convertToWorld(seen[1].locationInView), (Vec2{30, 1096}));
    // The first listener sets just onTouchesBegan, so the three phases below also show that unset
    // call-backs are passed over.
    listen(n, "n");
    for (TouchPhase p : {TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled}) touch(p);
    EXPECT_EQ(log, (std::vector<std::string>{"n:moved", "n:ended", "n:cancelled"}));
}

TEST_F(TouchTest, ReceivesOnlyOnStageEnabledAndNotPaused) {
    auto offStage = std::make_unique<Node>();
    TouchListener* l = listen(offStage.get(), "n");
    touch(TouchPhase::Began);
    EXPECT_TRUE(log.empty()) << "off stage";
    Node* n = scene->addChild(std::move(offStage));
    touch(TouchPhase::Began);
    EXPECT_EQ(log.size(), 1u);
    l->setEnabled(false);
    touch(TouchPhase::Began);
    EXPECT_EQ(log.size(), 1u) << "disabled";
    l->setEnabled(true);
    // Pausing is separate from the enabled flag, which was set again just above, so the silence
    // here comes from the pause alone.
    engine.eventDispatcher().pauseListeners(n);
    touch(TouchPhase::Began);
    EXPECT_EQ(log.size(), 1u) << "paused";
    engine.eventDispatcher().resumeListeners(n);
    touch(TouchPhase::Began);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TouchTest, AListenerIsPausedWhileItsNodeIsOffStage) {
    auto screen = std::make_unique<Node>();
    TouchListener* own = listen(screen.get(), "screen");
    EXPECT_TRUE(own->isPaused()) << "registered off stage";
    Node* onStage = scene->addChild(std::move(screen));
    EXPECT_FALSE(own->isPaused());
    EXPECT_TRUE(own->isEnabled());
    TouchListener* later = listen(onStage, "later");
    EXPECT_FALSE(later->isPaused()) << "registered on stage";

    onStage->removeFromParent();  // destroyed at the end of the next frame step
    // No frame step has run since the removal, so the node and its listener still exist and the
    // pointer may be used.
    EXPECT_TRUE(own->isPaused()) << "it left the stage";
    EXPECT_TRUE(own->isEnabled()) << "the enabled flag is left alone";
}

TEST_F(TouchTest, APausedListenerStaysDeafWhenItsEnabledFlagIsSet) {
    Node* screen = scene->addChild(std::make_unique<Node>());
    Node* child = screen->addChild(std::make_unique<Node>());
    TouchListener* own = listen(screen, "screen");
    listen(child, "child");
    own->setEnabled(false);
    engine.eventDispatcher().pauseListeners(screen);
    EXPECT_FALSE(own->isEnabled()) << "pausing leaves the flag alone";
    // Sets the flag while the pause holds: the listener must stay silent until resumeListeners()
    // is called.
    own->setEnabled(true);
    EXPECT_TRUE(own->isPaused());
    touch(TouchPhase::Began);
    EXPECT_EQ(log, std::vector<std::string>{"child:began"}) << "children are not paused";
    engine.eventDispatcher().resumeListeners(screen);
    EXPECT_TRUE(own->isEnabled());
}

TEST_F(TouchTest, ListenersGoAwayWithTheirNode) {
    Node* n = scene->addChild(std::make_unique<Node>());
    listen(n, "n");
    listen(n, "again");
    ASSERT_EQ(engine.eventDispatcher().listenersFor(n).size(), 2u);
    // Only the address is kept, to ask the dispatcher about it: the node is destroyed.
    const Node* gone = n;
    n->removeFromParent();
    // Removal only marks the end of the node's time on stage; this frame step destroys it, and its
    // listeners go with it.
    clock.step();
    EXPECT_TRUE(engine.eventDispatcher().listenersFor(gone).empty());
    touch(TouchPhase::Began);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, FrontMostFirstInDrawingOrder) {
    // Drawing runs scene, back, inner, middle, front: the order value decides first, then the
    // order of adding, and a parent comes before its child. Touches go through that list
    // backwards. The listeners are registered in another order, so registration cannot explain the
    // result.
    Node* back = scene->addChild(std::make_unique<Node>(), 0);
    Node* front = scene->addChild(std::make_unique<Node>(), 5);
    Node* middle = scene->addChild(std::make_unique<Node>(), 0);
    Node* inner = back->addChild(std::make_unique<Node>());
    listen(back, "back");
    listen(front, "front");
    listen(middle, "middle");
    listen(inner, "inner");
    listen(scene, "scene");
    touch(TouchPhase::Began);
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "middle:began", "inner:began",
                                             "back:began", "scene:began"}));
}
