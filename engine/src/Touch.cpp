/*
 * Owns the touch listeners of nodes and delivers each batch of touches to them, front-most node
 * first. A listener can claim a touch while it begins; claims_ then steers the later phases of
 * that touch to it until the touch ends or is cancelled. Call-backs may remove listeners in the
 * middle of a dispatch, so removal only marks an entry dead, and compact frees dead entries once
 * dispatching_, which counts nested dispatches, is back at zero.
 */
#include "engine/Touch.hpp"

#include <algorithm>

#include "engine/Node.hpp"

namespace engine {

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

TouchListener* EventDispatcher::addListener(std::unique_ptr<TouchListener> listener, Node* node) {
    if (!listener || node == nullptr) return nullptr;
    listener->node_ = node;
    // Paused while its node is off stage; entering and leaving the stage switch it.
    listener->paused_ = !node->isRunning();
    // Counts the node's live entries, which lets dispatch pass over nodes without listeners.
    // removeListeners must keep it in step.
    ++node->listenerEntries_;
    // Stays valid when entries_ grows, because the vector moves the owning pointers and not the
    // listeners.
    TouchListener* raw = listener.get();
    entries_.push_back({std::move(listener), true});
    return raw;
}

void EventDispatcher::pauseListeners(const Node* node) {
    for (Entry& e : entries_) {
        if (e.alive && e.listener->node_ == node) e.listener->paused_ = true;
    }
}

void EventDispatcher::resumeListeners(const Node* node) {
    for (Entry& e : entries_) {
        if (e.alive && e.listener->node_ == node) e.listener->paused_ = false;
    }
}

void EventDispatcher::removeListeners(const Node* node) {
    for (Entry& e : entries_) {
        if (!e.alive || e.listener->node_ != node) continue;
        e.alive = false;
        // Goes through the listener's own pointer, since the parameter is const, and so must come
        // before node_ is cleared.
        --e.listener->node_->listenerEntries_;
        e.listener->node_ = nullptr;
        // With its claim gone, a touch still in progress has no owner, and its later phases are
        // offered to every listener again.
        std::erase_if(claims_, [&](const auto& c) { return c.second == e.listener.get(); });
    }
    if (dispatching_ == 0) compact();
}

std::vector<TouchListener*> EventDispatcher::listenersFor(const Node* node) const {
    std::vector<TouchListener*> out;
    for (const Entry& e : entries_) {
        if (e.alive && e.listener->node_ == node) out.push_back(e.listener.get());
    }
    return out;
}

void EventDispatcher::compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.alive; });
}

namespace {

// Nodes in drawing order: a node before its children, children in their order.
void collectInDrawingOrder(Node* node, std::vector<Node*>& out) {
    out.push_back(node);
    for (const auto& c : node->children()) collectInDrawingOrder(c.get(), out);
}

}  // namespace

void EventDispatcher::dispatch(TouchPhase phase, const std::vector<Touch>& touches, Node* root) {
    if (root == nullptr || touches.empty()) return;
    ++dispatching_;

    // Front-most first: the reverse of drawing order; a node's listeners in the order
    // they were added.
    std::vector<Node*> order;
    collectInDrawingOrder(root, order);
    // Collected before any call-back runs, so a listener added during this dispatch gets nothing
    // from it. For a root with children A and B the order is B, A, root.
    std::vector<TouchListener*> targets;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((*it)->listenerEntries_ == 0) continue;
        for (const Entry& e : entries_) {
            if (e.alive && e.listener->node_ == *it) targets.push_back(e.listener.get());
        }
    }

    auto claimant = [&](int id) -> TouchListener* {
        for (const auto& [touchId, listener] : claims_) {
            if (touchId == id) return listener;
        }
        return nullptr;
    };
    std::vector<int> claimedNow;

    for (TouchListener* listener : targets) {
        // A listener whose node left during this dispatch is marked dead, not freed.
        if (listener->node_ == nullptr || !listener->node_->isRunning()) continue;
        // Tested just before delivery, so a call-back that pauses or disables a listener further
        // back takes effect within the same dispatch.
        if (!listener->enabled_ || listener->paused_) continue;
        std::vector<const Touch*> mine;
        for (const Touch& t : touches) {
            TouchListener* owner = claimant(t.id);
            const bool claimedBefore =
                std::find(claimedNow.begin(), claimedNow.end(), t.id) != claimedNow.end();
            // A beginning touch is withheld only if a listener in front claimed it in this
            // dispatch; other phases go by claims_. If X claims touch 3 but not 4, those behind X
            // still see 4 begin, and later moves of 3 reach X alone.
            if (phase == TouchPhase::Began ? (!claimedBefore)
                                           : (owner == nullptr || owner == listener)) {
                mine.push_back(&t);
            }
        }
        if (mine.empty()) continue;
        const TouchCallback* callback = nullptr;
        switch (phase) {
            case TouchPhase::Began:
                callback = &listener->onTouchesBegan;
                break;
            case TouchPhase::Moved:
                callback = &listener->onTouchesMoved;
                break;
            case TouchPhase::Ended:
                callback = &listener->onTouchesEnded;
                break;
            case TouchPhase::Cancelled:
                callback = &listener->onTouchesCancelled;
                break;
        }
        TouchEvent event(phase);
        if (*callback) (*callback)(mine, event);
        // Claims made in other phases are ignored.
        if (phase == TouchPhase::Began) {
            for (int id : event.claimed_) {
                claimedNow.push_back(id);
                claims_.emplace_back(id, listener);
            }
        }
    }

    // Done after delivery, so the owner still hears of the end; afterwards the id is free for a
    // new touch.
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (const Touch& t : touches) {
            std::erase_if(claims_, [&](const auto& c) { return c.first == t.id; });
        }
    }
    if (--dispatching_ == 0) compact();
}

}  // namespace engine
