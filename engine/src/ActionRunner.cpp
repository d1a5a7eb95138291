#include "ActionRunner.hpp"

#include "engine/Node.hpp"

namespace engine {

namespace {
constexpr std::size_t Lookahead = 4;
}

Action* ActionRunner::add(Node& node, ActionPtr action) {
    Action* raw = action.get();
    runs_.add(node).action = std::move(action);
    return raw;
}

void ActionRunner::drop(Run& run) {
    run.stopped = true;
    runs_.drop(run);
}

void ActionRunner::stopAll(Node& node) {
    runs_.forEachOf(node, [this](Run& run) { drop(run); });
}

void ActionRunner::advance(float delta) {
    // Runs started during the walk are appended and take their first step in it; a first
    // step consumes no time, so that is the moment they were started.
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        // Each run reaches its node and its action through pointers: asking for those of a
        // few runs ahead keeps the walk from waiting on memory at every run.
        if (i + Lookahead < runs_.size()) {
            const Run& ahead = runs_[i + Lookahead];
            __builtin_prefetch(ahead.node);
            __builtin_prefetch(ahead.action.get());
            if (i + 2 * Lookahead < runs_.size()) __builtin_prefetch(&runs_[i + 2 * Lookahead]);
        }
        Run& run = runs_[i];
        Node* node = run.node;
        if (node == nullptr || !node->isRunning()) continue;
        if (!run.started) {
            run.started = true;
            run.action->start(*node, &run.stopped);
        }
        const bool done = run.action->step(delta);
        if (done && !run.stopped) drop(run);
    }
    runs_.compact();
}

std::vector<const Action*> ActionRunner::actionsOf(const Node& node) const {
    std::vector<const Action*> out;
    runs_.forEachOf(node, [&out](const Run& run) { out.push_back(run.action.get()); });
    return out;
}

}  // namespace engine
