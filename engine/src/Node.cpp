/*
 * The scene tree: a node owns its children, points back at its parent, and gives them its
 * transform. Children are sorted lazily: adding or restacking just marks the list, and the next
 * sortedChildren() puts it in drawing order. Entering runs from parent to children, leaving from
 * children to parent. Removal means leaving, dropping actions and timers, detaching, and handing
 * the node to the engine to destroy later. Actions and timers live in the engine, chained to their
 * node.
 */
#include "engine/Node.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ActionRunner.hpp"
#include "TimerList.hpp"
#include "engine/Engine.hpp"

namespace engine {

namespace {
// One counter for the nodes of all parents; a newly adopted child gets the highest number, so it
// draws last among equals in z.
std::uint64_t nextArrival = 0;
}

Node::Node() = default;

Node::~Node() {
    // Expires the weak pointers given out by lifetime() before anything is taken apart.
    lifetime_.reset();
    // Children go first, in drawing order, while this node's records still name it.
    sortedChildren();
    children_.clear();
    // A node may be destroyed with no engine left; there are then no records to drop.
    if (Engine* engine = Engine::currentOrNull()) {
        engine->actions().stopAll(*this);
        engine->timers().removeAll(*this);
        if (listenerEntries_ > 0) engine->eventDispatcher().removeListeners(this);
    }
}

// Takes over the child; null is ignored, and without a tag the child keeps its own. It is linked
// in before enterTree(), so that its onEnter() can already see its parent.
void Node::adoptChild(std::unique_ptr<Node> child, int z, std::optional<int> tag) {
    if (!child) return;
    Node* raw = child.get();
    raw->parent_ = this;
    raw->z_ = z;
    if (tag) raw->tag_ = *tag;
    raw->arrival_ = ++nextArrival;
    appendChild(std::move(child));
    if (running_) raw->enterTree();
}

bool Node::drawsBefore(const Node& a, const Node& b) {
    return a.z_ != b.z_ ? a.z_ < b.z_ : a.arrival_ < b.arrival_;
}

void Node::appendChild(std::unique_ptr<Node> child) {
    if (!childrenUnsorted_ && !children_.empty()) {
        // While the list is sorted, comparing with the last child is enough: after z values 0 and
        // 5, another 5 keeps the order, but a 2 breaks it. Once marked unsorted, the list stays so
        // until it is sorted.
        childrenUnsorted_ = drawsBefore(*child, *children_.back());
    }
    children_.push_back(std::move(child));
}

const std::vector<std::unique_ptr<Node>>& Node::sortedChildren() const {
    if (childrenUnsorted_) {
        // Arrivals differ, so no two children compare equal: any sort gives the one order.
        std::sort(children_.begin(), children_.end(),
                  [](const std::unique_ptr<Node>& a, const std::unique_ptr<Node>& b) {
                      return drawsBefore(*a, *b);
                  });
        childrenUnsorted_ = false;
    }
    return children_;
}

std::unique_ptr<Node> Node::detachChild(Node* child) {
    // From the back: removing all children goes from the last one.
    auto it = std::find_if(children_.rbegin(), children_.rend(),
                           [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == children_.rend()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    // The base of a reverse iterator lies one past its element, so the next one's base is the
    // element itself.
    children_.erase(std::next(it).base());
    owned->parent_ = nullptr;
    return owned;
}

void Node::setLocalZOrder(int z) {
    if (z == z_) return;
    z_ = z;
    // arrival_ is kept, so among children of equal z the node takes its place by when it was
    // added, not by when it was restacked.
    if (parent_ != nullptr) parent_->childrenUnsorted_ = true;
}

void Node::removeFromParent() {
    if (parent_ == nullptr) return;
    // The node lives on until the engine destroys it, but holders of lifetime() see it gone from
    // here on.
    lifetime_.reset();
    if (running_) exitTree();
    cleanupTree();
    std::unique_ptr<Node> self = parent_->detachChild(this);
    if (Engine* engine = Engine::currentOrNull()) engine->deferDestruction(std::move(self));
}

void Node::removeAllChildren() {
    while (!sortedChildren().empty()) children_.back()->removeFromParent();
}

Node* Node::childByTag(int tag) const {
    for (const auto& c : sortedChildren()) {
        if (c->tag_ == tag) return c.get();
    }
    return nullptr;
}

// exitTree() leaves actions and timers in place; this drops them for the whole subtree.
void Node::cleanupTree() {
    stopAllActions();
    unscheduleAll();
    for (const auto& c : sortedChildren()) c->cleanupTree();
}

std::weak_ptr<const void> Node::lifetime() {
    // Made on first request, so that a node nobody watches allocates nothing. The char is never
    // read; just its ownership counts.
    if (!lifetime_) lifetime_ = std::make_shared<char>();
    return lifetime_;
}

void Node::enterTree() {
    // Set before onEnter(), so that a child added there is entered at once by adoptChild().
    running_ = true;
    if (listenerEntries_ > 0) Engine::current().eventDispatcher().resumeListeners(this);
    onEnter();
    // A child added by onEnter is entered by adoptChild already.
    for (std::size_t i = 0; i < sortedChildren().size(); ++i) {
        // Reached by index because an onEnter() may add children and move the vector's storage.
        if (!children_[i]->running_) children_[i]->enterTree();
    }
}

void Node::exitTree() {
    for (const auto& c : sortedChildren()) {
        if (c->running_) c->exitTree();
    }
    // The children have left by now, while this node still counts as running.
    onExit();
    running_ = false;
    if (listenerEntries_ > 0) Engine::current().eventDispatcher().pauseListeners(this);
}

void Node::onEnter() {}
void Node::onExit() {}

Affine Node::nodeToParentTransform() const {
    // Translate to the position, turn (clockwise for positive degrees), scale, then move
    // the anchor point to the origin.
    const double radians = -static_cast<double>(rotation_) * std::numbers::pi / 180.0;
    const auto cs = static_cast<float>(std::cos(radians));
    const auto sn = static_cast<float>(std::sin(radians));
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    Affine t;
    t.a = cs * scaleX_;
    t.b = sn * scaleX_;
    t.c = -sn * scaleY_;
    t.d = cs * scaleY_;
    // Places the anchor on the position: with position (100, 50), size 40 by 20, anchor 0.5 and
    // scale 2, unrotated, the translation is (60, 30), and the anchor (20, 10) lands on (100, 50).
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    // The parent's matrix goes on the left, so the node's own transform is applied first.
    for (const Node* p = parent_; p != nullptr; p = p->parent_) t = p->nodeToParentTransform() * t;
    return t;
}

Affine Node::worldToNodeTransform() const { return nodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }

Vec2 Node::convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

Rect Node::boundingBox() const { return nodeToParentTransform().apply(Rect{{0, 0}, contentSize_}); }

Action* Node::runAction(std::unique_ptr<Action> action) {
    if (!action) return nullptr;
    return Engine::current().actions().add(*this, std::move(action));
}

void Node::stopAllActions() { Engine::current().actions().stopAll(*this); }

std::size_t Node::runningActionCount() const {
    // The chain in the node keeps the count up to date, so no search through the engine's records
    // is needed.
    return static_cast<std::size_t>(actionChain_.count);
}

std::vector<const Action*> Node::runningActions() const {
    return Engine::current().actions().actionsOf(*this);
}

void Node::schedule(TimerCallback callback, float interval) {
    Engine::current().timers().add(*this, std::move(callback), interval, true);
}

void Node::scheduleOnce(TimerCallback callback, float delay) {
    Engine::current().timers().add(*this, std::move(callback), delay, false);
}

void Node::unscheduleAll() { Engine::current().timers().removeAll(*this); }

std::size_t Node::timerCount() const { return static_cast<std::size_t>(timerChain_.count); }

}  // namespace engine
