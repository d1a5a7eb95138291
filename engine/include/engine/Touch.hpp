#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/Geometry.hpp"

namespace engine {

class Node;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger. The location is in view pixels, origin top left, as the host reports it.
struct Touch {
    int id = 0;
    Vec2 locationInView;
};

// One host touch event, as seen by one listener.
class TouchEvent {
public:
    explicit TouchEvent(TouchPhase phase) : phase_(phase) {}
    TouchPhase phase() const { return phase_; }
    // In a began event: keeps the touch from the listeners behind this one, and routes its
    // later events to this listener alone.
    void claim(const Touch& touch) { claimed_.push_back(touch.id); }

private:
    friend class EventDispatcher;
    TouchPhase phase_;
    std::vector<int> claimed_;
};

using TouchCallback = std::function<void(const std::vector<const Touch*>& touches, TouchEvent&)>;

// A listener for all touches at once. It receives only while its node is on stage, it is
// enabled and not paused; the engine never calls it with an empty list. It is paused while
// its node is off stage: from its registration until the node enters, and again when the
// node leaves.
class TouchListener {
public:
    TouchCallback onTouchesBegan;
    TouchCallback onTouchesMoved;
    TouchCallback onTouchesEnded;
    TouchCallback onTouchesCancelled;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    Node* node() const { return node_; }

private:
    friend class EventDispatcher;
    bool enabled_ = true;
    bool paused_ = false;
    Node* node_ = nullptr;
};

// Delivers host touches to listeners, front-most node first in drawing order.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // Scene-graph priority on `node`; the listener goes away with the node.
    TouchListener* addListener(std::unique_ptr<TouchListener> listener, Node* node);
    // Only the listeners registered for this node, not for its children; the enabled
    // flag is left alone.
    void pauseListeners(const Node* node);
    void resumeListeners(const Node* node);
    void removeListeners(const Node* node);
    std::vector<TouchListener*> listenersFor(const Node* node) const;

    void dispatch(TouchPhase phase, const std::vector<Touch>& touches, Node* root);

private:
    void compact();

    struct Entry {
        std::unique_ptr<TouchListener> listener;
        bool alive = true;
    };
    std::vector<Entry> entries_;
    std::vector<std::pair<int, TouchListener*>> claims_;
    int dispatching_ = 0;
};

}  // namespace engine
