/*
 * Runs timed actions on nodes of a staged scene and compares scale, position, rotation, picture
 * name and call-back counts with values worked out by hand. SetUp stages the scene; a test then
 * hands actions to a node, steps the clock once so that they start at time 0, and runs it on for a
 * measured time. Where exact frame lengths matter, engine.frameStep is called directly. Two tests
 * compare frame by frame to the bit: one with arithmetic written out here, the other with a second
 * copy of the action stepped by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "EngineFixture.hpp"
#include "engine/Action.hpp"

using namespace engine;
using enginetest::EngineTest;

namespace {

class ActionTest : public EngineTest {
protected:
    void SetUp() override { scene = stage(); }
    // Adds the test's node to the scene on the first call and hands the same one out afterwards.
    // The scene owns it and node_ is not cleared when it leaves, so don't call this again after
    // removing the node.
    Node* node() {
        if (node_ == nullptr) node_ = scene->addChild(std::make_unique<Node>());
        return node_;
    }
    // Runs the action on a fresh node and returns the node after `seconds`.
    Node* runFor(ActionPtr action, double seconds) {
        Node* n = node();
        n->runAction(std::move(action));
        clock.step();  // the first step: time 0 of the action
        clock.runFor(seconds);
        return n;
    }
    Scene* scene = nullptr;
    Node* node_ = nullptr;
};

}  // namespace

struct ScaleCase {
    const char* what;
    double at;
    float expected;
};

TEST_F(ActionTest, SequenceOfTwoScalesSplitsAtTheBoundary) {
    // 0.2 s to 0.9, 0.2 s back to 1.0, from the node's scale at the first step.
    const ScaleCase cases[] = {
        {"start", 0.0, 1.0f},        {"half-way down", 0.1, 0.95f}, {"bottom", 0.2, 0.9f},
        {"half-way up", 0.3, 0.95f}, {"rest", 0.4, 1.0f},           {"after the end", 1.0, 1.0f},
    };
    for (const auto& c : cases) {
        Scene* s = scene;
        // A new node for each case carries no run of an earlier case and starts at scale 1. At 0.3
        // s the second scale-to is 0.1 s in, half of its 0.2 s, so 0.9 + 0.1 * 0.5 gives 0.95.
        Node* n = s->addChild(std::make_unique<Node>());
        n->runAction(sequence(scaleTo(0.2f, 0.9f), scaleTo(0.2f, 1.0f)));
        clock.step();
        clock.runFor(c.at);
        EXPECT_NEAR(n->scaleX(), c.expected, 1e-4) << c.what;
        EXPECT_EQ(n->scaleX(), n->scaleY()) << c.what;
        n->removeFromParent();
    }
}

TEST_F(ActionTest, IntervalActionsReachTheirEndExactly) {
    Node* n = node();
    n->setScale(0.123f);
    // Worked out in double and narrowed to float, about 0.63. Start + (target - start) can round
    // to a neighbouring float, so the exact comparisons below ask for the end value itself.
    const float target = static_cast<float>(static_cast<double>(0.7f) * 0.9);
    n->runAction(scaleTo(0.15f, target));
    n->runAction(moveTo(0.3f, {595.0f * 1.125f, 993.0f * (1280.0f / 1136.0f)}));
    clock.step();
    clock.runFor(1.0);
    EXPECT_EQ(n->scaleX(), target);
    EXPECT_EQ(n->position(), (Vec2{595.0f * 1.125f, 993.0f * (1280.0f / 1136.0f)}));
    EXPECT_EQ(n->runningActionCount(), 0u);
}

TEST_F(ActionTest, ScaleToTakesOneValueOrOnePerAxis) {
    Node* n = node();
    n->runAction(scaleTo(1.0f, 3.0f, 0.5f));
    clock.step();
    clock.runFor(0.5);
    EXPECT_NEAR(n->scaleX(), 2.0f, 1e-3);
    EXPECT_NEAR(n->scaleY(), 0.75f, 1e-3);
    clock.runFor(0.5);
    EXPECT_EQ(n->scaleX(), 3.0f);
    EXPECT_EQ(n->scaleY(), 0.5f);
}

TEST_F(ActionTest, AnActionStartsFromTheStateAtItsFirstStep) {
    Node* n = node();
    n->setScale(0.0f);
    n->runAction(sequence(delay(0.5f), scaleTo(0.5f, 1.0f)));
    clock.step();
    clock.runFor(0.25);
    n->setScale(0.5f);  // changed before the scale-to begins
    clock.runFor(0.5);  // half of the scale-to
    // At 0.75 s the scale-to is 0.25 s into its 0.5 s: from 0.5 that gives 0.75. Had the start
    // been taken at runAction, with scale 0, it would be 0.5.
    EXPECT_NEAR(n->scaleX(), 0.75f, 1e-3);
}

TEST_F(ActionTest, RotateByIsRelativeAndSpawnRunsTogether) {
    Node* n = node();
    n->setRotation(30);
    n->setScale(0.0f);
    n->runAction(spawn(rotateBy(1.0f, 180), scaleTo(0.5f, 1.0f)));
    clock.step();
    clock.runFor(0.5);
    // Half the turn on top of the starting 30: 30 + 180 * 0.5 = 120. The scale-to, half as long,
    // has ended by now while the spawn goes on for its longer part.
    EXPECT_NEAR(n->rotation(), 120, 1e-3);
    EXPECT_EQ(n->scaleX(), 1.0f);
    clock.runFor(0.5);
    EXPECT_EQ(n->rotation(), 210);
}

TEST_F(ActionTest, RepeatForeverCarriesTimeOverIntoTheNextRound) {
    // Rounds of 0.5 s: a frame that crosses the end of a round keeps its remainder.
    Node* n = node();
    n->runAction(repeatForever(sequence(scaleTo(0.25f, 2.0f), scaleTo(0.25f, 1.0f))));
    engine.frameStep(0.0f);
    engine.frameStep(0.6f);  // 0.1 s into the second round
    // 0.6 - 0.5 leaves 0.1 s of the 0.25 s scale-up: 1 + 0.1 / 0.25 = 1.4. The first round ended
    // at scale 1, which is where this one starts.
    EXPECT_NEAR(n->scaleX(), 1.4f, 1e-4);
    engine.frameStep(1.05f);  // two rounds later, 0.15 s in
    EXPECT_NEAR(n->scaleX(), 1.6f, 1e-4);
    int rounds = 0;
    Node* m = scene->addChild(std::make_unique<Node>());
    m->runAction(repeatForever(sequence(delay(0.1f), callBack([&] { ++rounds; }))));
    clock.step();
    clock.runFor(1.0);
    EXPECT_EQ(rounds, 10);
}

// A repeating sequence of two moves, frame by frame, against the arithmetic the frame step
// has always done: the drawn screens' hashes rest on these values to the bit.
TEST_F(ActionTest, RepeatingMovesLandToTheBitWhereTheirRoundsPutThem) {
    struct Moves {
        float first, second;  // seconds
    };
    // Uneven moves, a round of 0.1 s that the 0.25 s and 0.7 s frames cross more than once, and a
    // second move of no time.
    const Moves cases[] = {{0.5f, 0.3f}, {0.731f, 0.2f}, {0.05f, 0.05f}, {1.0f / 3.0f, 0.0f}};
    const float deltas[] = {1.0f / 60.0f, 1.0f / 30.0f, 0.25f, 1.0f / 60.0f, 0.7f, 0.001f};
    const Vec2 targets[2] = {{100.5f, -20.25f}, {-3.75f, 640.125f}};
    for (const Moves& c : cases) {
        Node* n = scene->addChild(std::make_unique<Node>());
        n->setPosition(7.0f, 9.0f);
        n->runAction(
            repeatForever(sequence(moveTo(c.first, targets[0]), moveTo(c.second, targets[1]))));

        const float starts[2] = {0.0f, c.first};
        const float durations[2] = {c.first, c.second};
        const float total = 0.0f + c.first + c.second;
        // position is the expected place and from the place where the current move began; next is
        // the move not yet finished, and begun tells whether its from has been taken.
        Vec2 position = n->position(), from;
        std::size_t next = 0;
        bool begun = false;
        // Brings the expected position to the fraction t of a round. It goes through the moves
        // from next on, so one call can finish the first and begin the second, and it returns at a
        // move still under way or not yet due.
        auto sequenceAt = [&](float t) {
            const float now = t >= 1.0f ? total : t * total;
            for (; next < 2; ++next, begun = false) {
                // At t = 1 rounding must not hold back a move, so its start time counts only
                // before the end.
                if (now < starts[next] && t < 1.0f) return;
                if (!begun) begun = true, from = position;
                // A move of no time is finished as soon as it is reached, which keeps the line
                // below from dividing by 0.
                const bool finished = t >= 1.0f || now >= starts[next] + durations[next];
                const float local = finished ? 1.0f : (now - starts[next]) / durations[next];
                const Vec2 to = targets[next];
                // Lands on the target itself, as from + (to - from) can differ in the last bit.
                position = local == 1.0f ? to
                                         : Vec2{from.x + (to.x - from.x) * local,
                                                from.y + (to.y - from.y) * local};
                if (!finished) return;
            }
        };
        double elapsed = 0.0;
        for (int frame = 0; frame < 600; ++frame) {
            const float delta = deltas[frame % std::size(deltas)];
            engine.frameStep(delta);
            if (frame > 0) elapsed += delta;  // the first step consumes no time
            // Plays out the rounds that the frame completed and keeps the rest. With moves of 0.5
            // s and 0.3 s, 0.9 s elapsed ends one round and leaves 0.1 s: t is 0.125 and the first
            // move is at 0.2 of its way.
            while (elapsed >= static_cast<double>(total)) {
                sequenceAt(1.0f);
                elapsed -= static_cast<double>(total);
                // begun needs no reset: sequenceAt(1.0f) passes the last move, which leaves it
                // false. position stays, so the next round begins where this one ended.
                next = 0;
            }
            sequenceAt(static_cast<float>(elapsed / static_cast<double>(total)));
            ASSERT_EQ(n->position().x, position.x) << c.first << " " << c.second << " " << frame;
            ASSERT_EQ(n->position().y, position.y) << c.first << " " << c.second << " " << frame;
        }
        n->removeFromParent();
    }
}

// The engine steps a run inside one move, scale or turn without walking its tree. Each tree
// runs on a node on stage and, built a second time, is stepped by hand through its own
// start and step on a node off stage: every frame both nodes agree to the bit, and so do
// the call-backs.
TEST_F(ActionTest, RunsStepToTheBitAsTheirTreesStepAlone) {
    struct Shape {
        const char* what;
        std::function<ActionPtr(int& calls)> make;
    };
    const Shape shapes[] = {
        {"a repeated move, scale and call",
         [](int& calls) {
             return repeatForever(sequence(moveTo(0.731f, {100.5f, -3.25f}), scaleTo(0.3f, 1.5f),
                                           callBack([&calls] { ++calls; })));
         }},
        {"a sequence of every tween with a wait",
         [](int& calls) {
             return sequence(moveTo(0.3f, {-40, 12.5f}), delay(0.1f), rotateBy(0.2f, 123.4f),
                             scaleTo(0.25f, 0.5f, 2.0f), callBack([&calls] { ++calls; }),
                             moveTo(1.0f / 3.0f, {0.1f, 0.2f}));
         }},
        {"a turn repeated", [](int&) { return repeatForever(rotateBy(5.0f, 360.0f)); }},
        {"a move alone",
         [](int&) {
             return moveTo(0.4f, {3, 4});
         }},
        {"a scale alone", [](int&) { return scaleTo(0.77f, 0.25f, 3.0f); }},
        {"a tween of no time",
         [](int&) {
             return moveTo(0.0f, {8, 9});
         }},
        {"tweens of no time repeated",
         [](int&) { return repeatForever(sequence(scaleTo(1.0f / 3.0f, 2.0f), scaleTo(0, 1))); }},
        {"a sequence in a sequence",
         [](int&) {
             return repeatForever(sequence(sequence(moveTo(0.2f, {1, 1}), moveTo(0.3f, {2, 5})),
                                           scaleTo(0.1f, 0.9f)));
         }},
        {"a move then a spawn",
         [](int&) {
             return repeatForever(sequence(moveTo(0.45f, {60, 70}),
                                           spawn(scaleTo(0.2f, 1.2f), rotateBy(0.3f, -45.0f))));
         }},
        {"an eased move",
         [](int&) {
             return backOut(moveTo(0.5f, {10, 0}));
         }},
    };
    // Ten deltas, one of them 0, add up to about 1.07 s, so the 900 frames cover about 96 s: some
    // 19 rounds of the 5 s turn.
    const float deltas[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 30.0f, 0.25f,
                            0.0f,         1.0f / 60.0f, 0.7f,         0.001f,       1.0f / 60.0f};
    for (const Shape& shape : shapes) {
        SCOPED_TRACE(shape.what);
        int calls = 0, referenceCalls = 0;
        Node* n = scene->addChild(std::make_unique<Node>());
        // Not added to the scene, so the engine does not step it and the reference alone moves it.
        Node twin;
        for (Node* each : {n, &twin}) {
            each->setPosition(7.0f, 9.0f);
            each->setScale(1.25f);
            each->setRotation(7.7f);
        }
        n->runAction(shape.make(calls));
        ActionPtr reference = shape.make(referenceCalls);
        bool stopped = false, done = false;
        reference->start(twin, &stopped);
        for (int frame = 0; frame < 900; ++frame) {
            const float delta = deltas[frame % std::size(deltas)];
            engine.frameStep(delta);
            if (!done) done = reference->step(delta);
            ASSERT_EQ(n->position().x, twin.position().x) << frame;
            ASSERT_EQ(n->position().y, twin.position().y) << frame;
            ASSERT_EQ(n->scaleX(), twin.scaleX()) << frame;
            ASSERT_EQ(n->scaleY(), twin.scaleY()) << frame;
            ASSERT_EQ(n->rotation(), twin.rotation()) << frame;
            ASSERT_EQ(calls, referenceCalls) << frame;
            // The engine has to let the run go in the very frame in which the twin's tree ends.
            // The 0.4 s move has 0.333 s behind it after frame 6 and ends in frame 7, whose delta
            // is 0.7 s.
            ASSERT_EQ(n->runningActionCount(), done ? 0u : 1u) << frame;
        }
        n->removeFromParent();
    }
}

TEST(BackOutTest, OvershootsAndSettles) {
    EXPECT_EQ(BackOut::ease(0.0f), 0.0f);
    EXPECT_EQ(BackOut::ease(1.0f), 1.0f);
    float peak = 0;
    for (int i = 0; i <= 100; ++i)
        peak = std::max(peak, BackOut::ease(static_cast<float>(i) / 100));
    EXPECT_GT(peak, 1.09f);  // about 10 % beyond the end
    EXPECT_LT(peak, 1.11f);
}

TEST_F(ActionTest, BackOutMoveOvershootsItsTarget) {
    Node* n = node();
    n->setPosition(310, 2000);
    n->runAction(backOut(moveTo(1.0f, {310, 721})));
    clock.step();
    float lowest = 2000;
    // Sixty frames of 1/60 s cover the whole second. The lowest y has to be caught on the way,
    // since the last frame is back at 721; a tenth of the 1279 travelled puts it near 593.
    for (int i = 0; i < 60; ++i) {
        clock.step();
        lowest = std::min(lowest, n->position().y);
    }
    EXPECT_LT(lowest, 721.0f);
    EXPECT_EQ(n->position(), (Vec2{310, 721}));
}

TEST_F(ActionTest, ActionsAreHeldOffStageAndStartOnTheFirstFrameOnStage) {
    auto offStage = std::make_unique<Node>();
    int calls = 0;
    offStage->runAction(sequence(callBack([&] { ++calls; })));
    offStage->setScale(0.0f);
    offStage->runAction(scaleTo(0.5f, 1.0f));
    clock.runFor(2.0);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(offStage->scaleX(), 0.0f);
    Node* n = scene->addChild(std::move(offStage));
    clock.step();
    // A call-back takes no time and so fires in the very first step, in which the scale-to still
    // stands at its start.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->scaleX(), 0.0f) << "the first step consumes no time";
    clock.runFor(0.25);
    EXPECT_NEAR(n->scaleX(), 0.5f, 1e-3);
}

TEST_F(ActionTest, LaterActionsWriteLastWithinAFrame) {
    Node* n = node();
    n->runAction(moveTo(1.0f, {100, 0}));
    n->runAction(moveTo(1.0f, {0, 100}));
    clock.step();
    clock.runFor(0.5);
    // Both moves write the position in this frame; the second leaves (0, 50), where the first
    // writing last would leave (50, 0).
    EXPECT_NEAR(n->position().x, 0, 1e-3);
    EXPECT_NEAR(n->position().y, 50, 1e-3);
}

TEST_F(ActionTest, StopAllActionsEndsEveryRunOfTheNode) {
    Node* n = node();
    n->runAction(moveTo(1.0f, {100, 0}));
    n->runAction(repeatForever(rotateBy(1.0f, 90)));
    clock.step();
    EXPECT_EQ(n->runningActionCount(), 2u);
    n->stopAllActions();
    // Taken right after the stop: the move, still at time 0, would be at x = 50 after 0.5 s if it
    // ran on.
    const Vec2 at = n->position();
    clock.runFor(0.5);
    EXPECT_EQ(n->position(), at);
    EXPECT_EQ(n->runningActionCount(), 0u);
}

// The engine keeps its runs in blocks that it reuses: runs started after others were
// stopped and let go must run in full, and stopping one node's runs leaves the others'.
TEST_F(ActionTest, RunsStartedAfterStoppedOnesRunInFull) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 300; ++i) {
        nodes.push_back(scene->addChild(std::make_unique<Node>()));
        nodes.back()->runAction(repeatForever(rotateBy(1.0f, 90)));
        nodes.back()->runAction(moveTo(10.0f, {100, 0}));
    }
    clock.step();
    for (std::size_t i = 0; i < nodes.size(); i += 2) nodes[i]->stopAllActions();
    clock.step();  // the stopped runs are let go
    int calls = 0;
    for (std::size_t i = 0; i < nodes.size(); i += 2) {
        nodes[i]->setPosition(0, 0);
        nodes[i]->runAction(sequence(moveTo(0.5f, {0, 50}), callBack([&calls] { ++calls; })));
    }
    clock.step();
    clock.runFor(0.6);
    EXPECT_EQ(calls, 150);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // The odd nodes still have their endless turn and their 10 s move; the even ones lost
        // theirs and have finished the new sequence.
        EXPECT_EQ(nodes[i]->runningActionCount(), i % 2 == 0 ? 0u : 2u) << i;
        if (i % 2 == 0) {
            EXPECT_EQ(nodes[i]->position(), (Vec2{0, 50})) << i;
        }
    }
}

// A node that outlives its engine, with runs and timers, is destroyed under the next engine
// without reaching into the first one's records.
TEST(ActionRecordsTest, ANodeOutlivingItsEngineGoesUnderTheNextOne) {
    auto node = std::make_unique<Node>();
    {
        Engine first({100, 100});
        node->runAction(moveTo(1.0f, {5, 5}));
        node->runAction(repeatForever(rotateBy(1.0f, 90)));
        node->schedule([](float) {}, 0.5f);
        EXPECT_EQ(node->runningActionCount(), 2u);
    }
    // The node is still alive, but its runs and timers ended with the engine, so the counts have
    // to read 0.
    EXPECT_EQ(node->runningActionCount(), 0u);
    EXPECT_EQ(node->timerCount(), 0u);
    Engine second({100, 100});
    second.runFirstScene(Scene::create());
    second.frameStep(0);
    node.reset();
    second.frameStep(1.0f / 60);
}

TEST_F(ActionTest, FrameAnimationShowsEachPictureAndStaysOnTheLast) {
    auto owned = picture(60, 40, "first");
    Picture* eye = scene->addChild(std::move(owned));
    const std::vector<std::string> frames = {"a.png", "a.png", "b.png"};
    eye->runAction(std::make_unique<FrameAnimation>(frames, 0.3f));
    clock.step();
    EXPECT_EQ(eye->pictureName(), "a.png");
    clock.runFor(0.65);
    EXPECT_EQ(eye->pictureName(), "b.png");
    clock.runFor(1.0);
    EXPECT_EQ(eye->pictureName(), "b.png") << "the first frame is not restored";
}

TEST_F(ActionTest, RemoveSelfEndsTheRunAndTheNodesTimers) {
    Node* n = node();
    int after = 0, ticks = 0;
    n->schedule([&](float) { ++ticks; }, 0.1f);
    n->runAction(sequence(delay(0.2f), removeSelf(), callBack([&] { ++after; })));
    clock.step();
    clock.runFor(1.0);
    EXPECT_EQ(after, 0) << "nothing of the sequence runs after the node left";
    // At 0.1 s and 0.2 s; the frame at 0.2 s runs its timers before the sequence removes
    // the node, and none fires after.
    EXPECT_EQ(ticks, 2);
    // n was the scene's one child, so an empty list shows that it left. n is not touched after the
    // run, as nothing here keeps it alive.
    EXPECT_TRUE(scene->children().empty());
}

TEST_F(ActionTest, CallBacksMayChangeAnythingDuringTheWalk) {
    // Each call-back does something that would break a naive walk over the actions.
    Node* a = node();
    Node* b = scene->addChild(std::make_unique<Node>());
    int bSteps = 0, started = 0;
    // The wait is shorter than a frame of 1/60 s, so bSteps keeps growing for as long as b runs.
    b->runAction(repeatForever(sequence(delay(0.01f), callBack([&] { ++bSteps; }))));
    a->runAction(sequence(delay(0.1f), callBack([&] {
                              b->removeFromParent();  // a node whose run comes later
                              for (int i = 0; i < 100; ++i) {
                                  Node* c = scene->addChild(std::make_unique<Node>());
                                  c->runAction(callBack([&] { ++started; }));
                                  c->scheduleOnce([](float) {}, 0.1f);
                              }
                              // Stops the very sequence whose call-back is executing. The FAIL
                              // after it must not be reached, though a call-back takes no time and
                              // would be due in this same frame.
                              a->stopAllActions();
                              a->runAction(moveTo(0.1f, {5, 5}));
                              engine.replaceScene(Scene::create());
                          }),
                          callBack([] { FAIL() << "stopped runs go no further"; })));
    clock.step();
    clock.runFor(0.1);
    // Taken after the frame that removed b, so bSteps must not change in the 0.2 s that follow.
    const int stepsAtRemoval = bSteps;
    EXPECT_EQ(started, 100) << "runs started in a call-back step in the same frame";
    clock.runFor(0.2);
    EXPECT_EQ(bSteps, stepsAtRemoval);
}
