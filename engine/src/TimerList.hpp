#pragma once

#include <vector>

#include "engine/Node.hpp"

namespace engine {

// Every timer of the engine. Like the action runner, entries are only marked while the
// list is walked and dropped after it.
class TimerList {
public:
    void add(Node& node, TimerCallback callback, float interval, bool repeat);
    void removeAll(Node& node);
    void advance(float delta);

private:
    struct Entry {
        Node* node;
        TimerCallback callback;
        float interval;
        bool repeat;
        double elapsed = 0.0;
    };
    void drop(Entry& entry);

    std::vector<Entry> entries_;
    bool dirty_ = false;
};

}  // namespace engine
