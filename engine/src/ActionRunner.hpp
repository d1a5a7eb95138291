#pragma once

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
    struct Run : NodeRecord {
        ActionPtr action;
        bool stopped = false;  // at a stable address for the action to watch
        bool started = false;
    };
    void drop(Run& run);

    NodeRecords<Run, &Node::actionChain_> runs_;
};

}  // namespace engine
