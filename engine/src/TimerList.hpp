#pragma once

#include "NodeRecords.hpp"
#include "engine/Node.hpp"

namespace engine {

// Every timer of the engine. Like the action runner, timers are only marked while the list
// is walked and dropped after it.
class TimerList {
public:
    void add(Node& node, TimerCallback callback, float interval, bool repeat);
    void removeAll(Node& node);
    void advance(float delta);

private:
    struct Timer : NodeRecord {
        TimerCallback callback;
        float interval = 0;
        bool repeat = false;
        double elapsed = 0.0;
    };

    NodeRecords<Timer, &Node::timerChain_> timers_;
};

}  // namespace engine
