#include "ActionRunner.hpp"

#include <algorithm>

#include "engine/Node.hpp"

namespace engine {

Action* ActionRunner::add(Node& node, ActionPtr action) {
    Action* raw = action.get();
    ++node.actionEntries_;
    entries_.push_back({&node, std::move(action), std::make_unique<bool>(false)});
    return raw;
}

void ActionRunner::drop(Entry& entry) {
    if (*entry.stopped) return;
    *entry.stopped = true;
    --entry.node->actionEntries_;
    entry.node = nullptr;
    dirty_ = true;
}

void ActionRunner::stopAll(Node& node) {
    if (node.actionEntries_ == 0) return;
    for (Entry& e : entries_) {
        if (e.node == &node) drop(e);
    }
}

void ActionRunner::advance(float delta) {
    // Runs started during the walk are appended and take their first step in it; a first
    // step consumes no time, so that is the moment they were started.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Node* node = entries_[i].node;
        if (node == nullptr || !node->isRunning()) continue;
        Action* action = entries_[i].action.get();
        const bool* stopped = entries_[i].stopped.get();
        if (!entries_[i].started) {
            entries_[i].started = true;
            action->start(*node, stopped);
        }
        const bool done = action->step(delta);
        if (done && !*stopped) drop(entries_[i]);
    }
    compact();
}

void ActionRunner::compact() {
    if (!dirty_) return;
    std::erase_if(entries_, [](const Entry& e) { return *e.stopped; });
    dirty_ = false;
}

std::vector<const Action*> ActionRunner::actionsOf(const Node& node) const {
    std::vector<const Action*> out;
    if (node.actionEntries_ == 0) return out;
    for (const Entry& e : entries_) {
        if (e.node == &node) out.push_back(e.action.get());
    }
    return out;
}

}  // namespace engine
