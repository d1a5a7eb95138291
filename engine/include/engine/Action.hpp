#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Geometry.hpp"

namespace engine {

class Node;
class Texture;

// Something a node does over time. An action takes the node's state when its first step
// runs, and its clock starts at that step: the first step consumes no time, each later
// frame step adds its delta. Durations are seconds of engine time.
class Action {
public:
    explicit Action(float duration) : duration_(duration) {}
    virtual ~Action() = default;
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    float duration() const { return duration_; }
    virtual std::string_view name() const = 0;

    // Binds the action to its node and takes the node's current state; `stopped` is the
    // flag the engine raises when the run is stopped, so composites stop mid-step.
    void start(Node& target, const bool* stopped);
    // Moves the action to progress t in [0, 1] (values beyond 1 only from easing).
    virtual void update(float t) = 0;

    // Top-level stepping by the engine; returns true once the action is done.
    virtual bool step(float delta);

protected:
    virtual void onStart() {}
    Node& target() const { return *target_; }
    bool isStopped() const { return stopped_ != nullptr && *stopped_; }
    const bool* stoppedFlag() const { return stopped_; }

private:
    friend class ActionRunner;  // steps runs inside one move, scale or turn on its own
    float duration_;
    bool firstStep_ = true;
    Node* target_ = nullptr;
    const bool* stopped_ = nullptr;
    double elapsed_ = 0.0;
};

using ActionPtr = std::unique_ptr<Action>;

// Linear from a to b, exactly b at t = 1; beyond 1 (easing) it overshoots.
inline float lerp(float a, float b, float t) { return t == 1.0f ? b : a + (b - a) * t; }
// A turn by `degrees` from `from`: exactly from + degrees at t = 1.
inline float turn(float from, float degrees, float t) {
    return t >= 1.0f ? from + degrees : from + degrees * t;
}

class MoveTo : public Action {
public:
    MoveTo(float duration, Vec2 to) : Action(duration), to_(to) {}
    std::string_view name() const override { return "MoveTo"; }
    void update(float t) override;

private:
    friend class ActionRunner;
    void onStart() override;
    Vec2 from_, to_;
};

class ScaleTo : public Action {
public:
    ScaleTo(float duration, float to) : Action(duration), toX_(to), toY_(to) {}
    ScaleTo(float duration, float toX, float toY) : Action(duration), toX_(toX), toY_(toY) {}
    std::string_view name() const override { return "ScaleTo"; }
    void update(float t) override;

private:
    friend class ActionRunner;
    void onStart() override;
    float fromX_ = 0, fromY_ = 0, toX_, toY_;
};

// Relative turn in degrees, positive clockwise.
class RotateBy : public Action {
public:
    RotateBy(float duration, float degrees) : Action(duration), degrees_(degrees) {}
    std::string_view name() const override { return "RotateBy"; }
    void update(float t) override;

private:
    friend class ActionRunner;
    void onStart() override;
    float from_ = 0, degrees_;
};

class Delay : public Action {
public:
    explicit Delay(float duration) : Action(duration) {}
    std::string_view name() const override { return "Delay"; }
    void update(float) override {}
};

// Shows pictures in turn, each for `delayPerFrame`; stays on the last one at the end. The
// pictures are loaded when the animation is made, with the screen that makes it, so that
// showing them later never puts them back into an emptied texture cache.
class FrameAnimation : public Action {
public:
    FrameAnimation(const std::vector<std::string>& pictures, float delayPerFrame);
    std::string_view name() const override { return "FrameAnimation"; }
    void update(float t) override;

private:
    void onStart() override;
    std::vector<std::shared_ptr<Texture>> frames_;
    int shown_ = -1;
};

// Instant: runs a callable once.
class CallBack : public Action {
public:
    explicit CallBack(std::function<void()> fn) : Action(0.0f), fn_(std::move(fn)) {}
    std::string_view name() const override { return "CallBack"; }
    void update(float t) override;

private:
    void onStart() override { called_ = false; }
    std::function<void()> fn_;
    bool called_ = false;
};

// Instant: removes the node from its parent, with its actions and timers.
class RemoveSelf : public Action {
public:
    RemoveSelf() : Action(0.0f) {}
    std::string_view name() const override { return "RemoveSelf"; }
    void update(float t) override;

private:
    void onStart() override { done_ = false; }
    bool done_ = false;
};

// Runs its actions one after the other.
class Sequence : public Action {
public:
    explicit Sequence(std::vector<ActionPtr> actions);
    std::string_view name() const override { return "Sequence"; }
    void update(float t) override;

private:
    friend class ActionRunner;
    struct Step {
        ActionPtr action;
        float start, end;  // seconds into the sequence
    };
    static float total(const std::vector<ActionPtr>& actions);
    void onStart() override;
    // Starts and finishes the actions up to `now` (seconds into the sequence), in order. Out
    // of line, so that a frame inside the running action needs no stack.
    [[gnu::noinline]] void advanceTo(float now, float t);
    // steps_[next_] once it has been started, with its times and duration at hand: most
    // frames read nothing but these.
    Action* begun_ = nullptr;
    float begunStart_ = 0.0f;
    float begunEnd_ = 0.0f;
    float begunDuration_ = 0.0f;
    std::size_t next_ = 0;  // first action not yet finished
    std::vector<Step> steps_;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public Action {
public:
    explicit Spawn(std::vector<ActionPtr> actions);
    std::string_view name() const override { return "Spawn"; }
    void update(float t) override;

private:
    void onStart() override;
    std::vector<ActionPtr> actions_;
};

// Repeats an action without end; time left over at the end of one round carries into the
// next.
class RepeatForever : public Action {
public:
    explicit RepeatForever(ActionPtr inner);
    std::string_view name() const override { return "RepeatForever"; }
    void update(float) override {}
    bool step(float delta) override;

private:
    friend class ActionRunner;
    void onStart() override;
    // The rounds that end in this frame (or one instant round), then the next one's
    // progress. Out of line, so that a frame inside a round needs no stack.
    [[gnu::noinline]] void finishRounds(double innerDuration);
    bool first_ = true;
    double innerDuration_;  // the inner action's, so that a step reads only this object
    double innerElapsed_ = 0.0;
    ActionPtr inner_;
};

// Back-out easing: overshoots the end a little and settles on it.
class BackOut : public Action {
public:
    explicit BackOut(ActionPtr inner);
    std::string_view name() const override { return "BackOut"; }
    void update(float t) override;
    static float ease(float t);

private:
    void onStart() override;
    ActionPtr inner_;
};

// Helpers that read like the definitions they build.
template <class... A>
ActionPtr sequence(A&&... actions) {
    std::vector<ActionPtr> v;
    (v.push_back(std::forward<A>(actions)), ...);
    return std::make_unique<Sequence>(std::move(v));
}
template <class... A>
ActionPtr spawn(A&&... actions) {
    std::vector<ActionPtr> v;
    (v.push_back(std::forward<A>(actions)), ...);
    return std::make_unique<Spawn>(std::move(v));
}
inline ActionPtr repeatForever(ActionPtr inner) {
    return std::make_unique<RepeatForever>(std::move(inner));
}
inline ActionPtr backOut(ActionPtr inner) { return std::make_unique<BackOut>(std::move(inner)); }
inline ActionPtr moveTo(float d, Vec2 to) { return std::make_unique<MoveTo>(d, to); }
inline ActionPtr scaleTo(float d, float s) { return std::make_unique<ScaleTo>(d, s); }
inline ActionPtr scaleTo(float d, float sx, float sy) {
    return std::make_unique<ScaleTo>(d, sx, sy);
}
inline ActionPtr rotateBy(float d, float degrees) { return std::make_unique<RotateBy>(d, degrees); }
inline ActionPtr delay(float d) { return std::make_unique<Delay>(d); }
inline ActionPtr callBack(std::function<void()> fn) {
    return std::make_unique<CallBack>(std::move(fn));
}
inline ActionPtr removeSelf() { return std::make_unique<RemoveSelf>(); }

}  // namespace engine
