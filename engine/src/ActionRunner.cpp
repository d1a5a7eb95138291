/*
 * Steps the running actions once a frame, with a short cut for plain moves, scales and turns. A
 * run first goes through its action tree; arm() then copies the tween under way, and stepTween()
 * alone serves the frames that stay inside it. When a frame leaves it, disarm() hands the clock
 * back and the tree takes that frame. In between, the root's own clock is stale and the tween's is
 * the one that counts.
 */
#include "ActionRunner.hpp"

#include <typeinfo>

#include "engine/Node.hpp"

namespace engine {

Action* ActionRunner::add(Node& node, ActionPtr action) {
    Action* raw = action.get();
    runs_.add(node).action = std::move(action);
    return raw;
}

void ActionRunner::drop(Run& run) {
    // Lets an action that is executing right now see through isStopped() that it must go no
    // further.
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
        // A run whose node is not running is passed over with its clock untouched, so it resumes
        // where it was.
        if (node == nullptr || !node->isRunning()) continue;
        if (run.tween.kind != Tween::Kind::None) {
            if (stepTween(run, delta)) continue;
            // stepTween() left the clock alone, so the step below adds this frame's delta exactly
            // once.
            disarm(run);
        }
        if (!run.started) {
            // Starting waits until the node is running, so starting values are read then and not
            // in add().
            run.started = true;
            run.action->start(*node, &run.stopped);
        }
        const bool done = run.action->step(delta);
        // A call-back inside the step may have stopped this run, which is then dropped already.
        if (run.stopped) continue;
        if (done) {
            drop(run);
        } else {
            arm(run);
        }
    }
    runs_.compact();
}

// The same operations, in the same order, as Action::step or RepeatForever::step, then
// Sequence::update inside its running step, then the tween's update.
bool ActionRunner::stepTween(Run& run, float delta) {
    Tween& w = run.tween;
    // Kept local until the frame is known to fit, so a false return has nothing to undo.
    const double elapsed = w.elapsed + delta;
    const double d = w.rootDuration;
    if (!(d > 0.0 && elapsed < d)) return false;
    float t = static_cast<float>(elapsed / d);
    if (w.sequenced) {
        // An elapsed time just short of the end can round to 1 as a float; the tree must then
        // finish the sequence.
        if (!(t < 1.0f)) return false;
        const float now = t * w.sequenceDuration;
        if (!(now >= w.stepStart && now < w.stepEnd)) return false;
        // In a sequence of 1.5 seconds whose step spans 0.5 to 1.5, 1.2 elapsed gives t = 0.8, now
        // = 1.2 and a step fraction of 0.7.
        t = (now - w.stepStart) / w.stepDuration;
    }
    Node& node = *run.node;
    switch (w.kind) {
        case Tween::Kind::Move:
            node.setPosition(lerp(w.from0, w.to0, t), lerp(w.from1, w.to1, t));
            break;
        case Tween::Kind::Scale:
            node.setScale(lerp(w.from0, w.to0, t), lerp(w.from1, w.to1, t));
            break;
        case Tween::Kind::Rotate:
            node.setRotation(turn(w.from0, w.to0, t));
            break;
        case Tween::Kind::None:
            return false;
    }
    w.elapsed = elapsed;
    return true;
}

void ActionRunner::arm(Run& run) {
    Tween w;
    Action* root = run.action.get();
    Action* inner = root;
    // Exact types are compared because a derived class could override step() or update(), which
    // the short cut would bypass.
    if (typeid(*root) == typeid(RepeatForever)) {
        auto& repeat = static_cast<RepeatForever&>(*root);
        w.repeats = true;
        w.elapsed = repeat.innerElapsed_;
        w.rootDuration = repeat.innerDuration_;
        inner = repeat.inner_.get();
    } else {
        w.elapsed = root->elapsed_;
        w.rootDuration = root->duration_;
    }
    Action* leaf = inner;
    if (typeid(*inner) == typeid(Sequence)) {
        auto& s = static_cast<Sequence&>(*inner);
        // With no step under way there is no tween to copy, and the run stays unarmed.
        if (s.begun_ == nullptr) return;
        w.sequenced = true;
        w.sequenceDuration = s.duration();
        w.stepStart = s.begunStart_;
        w.stepEnd = s.begunEnd_;
        w.stepDuration = s.begunDuration_;
        leaf = s.begun_;
    }
    // stepTween() writes to the run's node, so a tween bound to another target must stay with the
    // tree.
    if (leaf->target_ != run.node) return;
    const std::type_info& type = typeid(*leaf);
    if (type == typeid(MoveTo)) {
        const auto& move = static_cast<const MoveTo&>(*leaf);
        w.kind = Tween::Kind::Move;
        w.from0 = move.from_.x, w.from1 = move.from_.y;
        w.to0 = move.to_.x, w.to1 = move.to_.y;
    } else if (type == typeid(ScaleTo)) {
        const auto& scale = static_cast<const ScaleTo&>(*leaf);
        w.kind = Tween::Kind::Scale;
        w.from0 = scale.fromX_, w.from1 = scale.fromY_;
        w.to0 = scale.toX_, w.to1 = scale.toY_;
    } else if (type == typeid(RotateBy)) {
        const auto& rotate = static_cast<const RotateBy&>(*leaf);
        w.kind = Tween::Kind::Rotate;
        w.from0 = rotate.from_;
        // An amount to turn by, unlike the end values stored for a move or scale.
        w.to0 = rotate.degrees_;
    } else {
        return;
    }
    // The run changes only here; each earlier return leaves it stepping through the tree.
    run.tween = w;
}

void ActionRunner::disarm(Run& run) {
    Tween& w = run.tween;
    if (w.repeats) {
        static_cast<RepeatForever&>(*run.action).innerElapsed_ = w.elapsed;
    } else {
        run.action->elapsed_ = w.elapsed;
    }
    w.kind = Tween::Kind::None;
}

// Lists root actions only, not the children inside them; the pointers stay owned by their runs.
std::vector<const Action*> ActionRunner::actionsOf(const Node& node) const {
    std::vector<const Action*> out;
    runs_.forEachOf(node, [&out](const Run& run) { out.push_back(run.action.get()); });
    return out;
}

}  // namespace engine
