#pragma once

#include <memory>
#include <vector>

#include "engine/Action.hpp"

namespace engine {

class Node;

// Every running action of the engine, in the order they were started. Entries of removed
// or stopped runs are only marked during a step and dropped after it, so call-backs may
// start, stop and remove anything while the list is walked.
class ActionRunner {
public:
    Action* add(Node& node, ActionPtr action);
    void stopAll(Node& node);
    void advance(float delta);
    std::vector<const Action*> actionsOf(const Node& node) const;

private:
    struct Entry {
        Node* node;
        ActionPtr action;
        std::unique_ptr<bool> stopped;  // stable address for the action to watch
        bool started = false;
    };
    void drop(Entry& entry);
    void compact();

    std::vector<Entry> entries_;
    bool dirty_ = false;
};

}  // namespace engine
