#include "ActionRunner.hpp"

#include "engine/Node.hpp"

namespace engine {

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
