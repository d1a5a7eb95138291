#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/Geometry.hpp"

namespace engine {

class Action;
struct NodeRecord;

// The engine's records of one kind that belong to one node, first to last; for the engine.
struct NodeChain {
    NodeRecord* first = nullptr;
    NodeRecord* last = nullptr;
    int count = 0;
};

// The tag of a node that has none.
inline constexpr int NoTag = -1;

// Called by a timer with the seconds of engine time since it last fired (or was scheduled).
using TimerCallback = std::function<void(float elapsed)>;

// An element of the scene graph. A parent owns its children; everything else holds plain
// pointers, valid until the node is destroyed, which the engine defers to the end of the
// frame step in which the node left its parent.
class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Children are kept in drawing order: ascending z, equal z in order of arrival. The
    // child keeps the tag it has unless the call gives one.
    template <class T>
    T* addChild(std::unique_ptr<T> child, int z = 0, std::optional<int> tag = std::nullopt) {
        T* raw = child.get();
        adoptChild(std::unique_ptr<Node>(std::move(child)), z, tag);
        return raw;
    }
    // Leaves the parent, stops the node's actions and timers (and its subtree's); the node
    // is destroyed at the end of the frame step.
    void removeFromParent();
    void removeAllChildren();
    Node* parent() const { return parent_; }
    std::span<const std::unique_ptr<Node>> children() const { return sortedChildren(); }
    Node* childByTag(int tag) const;

    void setPosition(Vec2 position) { position_ = position; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 position() const { return position_; }
    void setScale(float scale) { scaleX_ = scaleY_ = scale; }
    void setScale(float scaleX, float scaleY) { scaleX_ = scaleX, scaleY_ = scaleY; }
    void setScaleX(float scale) { scaleX_ = scale; }
    void setScaleY(float scale) { scaleY_ = scale; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Degrees; positive turns clockwise on screen.
    void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }
    void setContentSize(Size size) { contentSize_ = size; }
    Size contentSize() const { return contentSize_; }
    // Fraction of the content size that the position places: (0.5, 0.5) is the centre.
    void setAnchorPoint(Vec2 anchor) { anchor_ = anchor; }
    Vec2 anchorPoint() const { return anchor_; }
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }
    void setOpacity(std::uint8_t opacity) { opacity_ = opacity; }
    std::uint8_t opacity() const { return opacity_; }

    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Affine worldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle carried into the parent's space, as an axis-aligned rectangle.
    Rect boundingBox() const;

    // On stage: part of the engine's running scene.
    bool isRunning() const { return running_; }

    // Expires when the node leaves its parent or is destroyed (see NodeHandle).
    std::weak_ptr<const void> lifetime();

    // Actions are held while the node is off stage and take their first step on its first
    // frame on stage. The returned pointer is valid while the action runs.
    Action* runAction(std::unique_ptr<Action> action);
    void stopAllActions();
    std::size_t runningActionCount() const;
    std::vector<const Action*> runningActions() const;

    // Timers count engine time only while the node is on stage, and end with it.
    void schedule(TimerCallback callback, float interval);  // repeating, no delay, no end
    void scheduleOnce(TimerCallback callback, float delay);
    void unscheduleAll();
    std::size_t timerCount() const;

protected:
    virtual void onEnter();
    virtual void onExit();

private:
    friend class Engine;
    friend class ActionRunner;
    friend class TimerList;
    friend class EventDispatcher;

    void adoptChild(std::unique_ptr<Node> child, int z, std::optional<int> tag);
    std::unique_ptr<Node> detachChild(Node* child);
    void appendChild(std::unique_ptr<Node> child);
    const std::vector<std::unique_ptr<Node>>& sortedChildren() const;
    static bool drawsBefore(const Node& a, const Node& b);
    void cleanupTree();  // stops the actions and timers of the node and its subtree
    void enterTree();
    void exitTree();

    // What a frame step reads and writes first, so that it finds them together.
    Vec2 position_;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    bool running_ = false;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Node* parent_ = nullptr;
    // In drawing order once sortedChildren() has run: a child that does not sort last is
    // appended and the order mended at the next read, so that building with varied z
    // does not shift the children once per child.
    mutable std::vector<std::unique_ptr<Node>> children_;
    mutable bool childrenUnsorted_ = false;
    Size contentSize_;
    Vec2 anchor_{0.5f, 0.5f};
    int z_ = 0;
    std::uint64_t arrival_ = 0;
    int tag_ = NoTag;
    // The engine's records of this node: its running actions and timers, and how many
    // listeners it has, so that destruction skips the search when there are none.
    NodeChain actionChain_;
    NodeChain timerChain_;
    int listenerEntries_ = 0;
    std::shared_ptr<const void> lifetime_;  // made on first request
};

// A reference that a call-back may keep after its node is gone: it reads as null once the
// node has left its parent (a removed node is always destroyed) or has been destroyed.
template <class T>
class NodeHandle {
public:
    NodeHandle() = default;
    explicit NodeHandle(T* node) : node_(node) {
        if (node != nullptr) lifetime_ = node->lifetime();
    }
    T* get() const { return lifetime_.expired() ? nullptr : node_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* node_ = nullptr;
    std::weak_ptr<const void> lifetime_;
};

}  // namespace engine
