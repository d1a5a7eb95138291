#pragma once

#include <cstdint>
#include <vector>

#include "NodeRecords.hpp"
#include "engine/Action.hpp"

namespace engine {

class Node;

// Every running action of the engine, in the order they were started. Runs that are stopped
// or done are only marked during a step and dropped after it, so call-backs may start, stop
// and remove anything while the list is walked.
class ActionRunner {
public:
    Action* add(Node& node, ActionPtr action);
    void stopAll(Node& node);
    void advance(float delta);
    std::vector<const Action*> actionsOf(const Node& node) const;

private:
    // A run whose tree is inside one move, scale or turn (the whole run, a repeat's round,
    // or the running step of a sequence in either) keeps what its next frames read. Such a
    // frame does the tree's own arithmetic from here, without walking the tree; only the
    // root's clock moves, and it goes back into the root before the tree steps again.
    struct Tween {
        enum class Kind : std::uint8_t { None, Move, Scale, Rotate };
        Kind kind = Kind::None;
        bool repeats = false;    // the root repeats forever: `elapsed` is its round's clock
        bool sequenced = false;  // the tween is the running step of a sequence
        float sequenceDuration = 0.0f;
        float stepStart = 0.0f, stepEnd = 0.0f, stepDuration = 0.0f;
        float from0 = 0.0f, from1 = 0.0f, to0 = 0.0f, to1 = 0.0f;
        double elapsed = 0.0;
        double rootDuration = 0.0;
    };
    struct Run : NodeRecord {
        ActionPtr action;
        bool stopped = false;  // at a stable address for the action to watch
        bool started = false;
        Tween tween;
    };
    void drop(Run& run);
    // One frame of an armed tween; false, with nothing changed, when the frame leaves it.
    static bool stepTween(Run& run, float delta);
    static void arm(Run& run);
    static void disarm(Run& run);

    NodeRecords<Run, &Node::actionChain_> runs_;
};

}  // namespace engine
