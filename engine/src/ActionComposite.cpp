/*
 * Builds larger actions from smaller ones by mapping one clock onto theirs. Sequence, Spawn and
 * BackOut receive a fraction in update() and work out their children's, while RepeatForever keeps
 * a round clock of its own in step(). Children start with their parent's target and stopped flag,
 * and the update loops test that flag between children, so a stopped run goes no further.
 */
#include <algorithm>
#include <cmath>

#include "engine/Action.hpp"

namespace engine {

float Sequence::total(const std::vector<ActionPtr>& actions) {
    float sum = 0.0f;
    for (const auto& a : actions) sum += a->duration();
    return sum;
}

// The total is taken before the loop moves the pointers out. Durations 0.5, 0 and 1 give the spans
// 0 to 0.5, 0.5 to 0.5 and 0.5 to 1.5.
Sequence::Sequence(std::vector<ActionPtr> actions) : Action(total(actions)) {
    steps_.reserve(actions.size());
    float at = 0.0f;
    for (auto& a : actions) {
        const float duration = a->duration();
        steps_.push_back({std::move(a), at, at + duration});
        at += duration;
    }
}

void Sequence::onStart() {
    next_ = 0;
    begun_ = nullptr;
}

void Sequence::update(float t) {
    const float now = t >= 1.0f ? duration() : t * duration();
    // Most frames fall inside the action that runs already.
    if (begun_ != nullptr && t < 1.0f && now >= begunStart_ && now < begunEnd_) {
        // The division cannot be by zero: only a step with a non-empty span passes the test above.
        begun_->update((now - begunStart_) / begunDuration_);
        return;
    }
    advanceTo(now, t);
}

void Sequence::advanceTo(float now, float t) {
    // Every action whose turn has come starts (from the node's state at that moment),
    // and each one passed over finishes exactly once, in order.
    while (next_ < steps_.size()) {
        Action& a = *steps_[next_].action;
        const float begin = steps_[next_].start;
        if (now < begin && t < 1.0f) return;
        if (begun_ == nullptr) {
            begun_ = &a;
            begunStart_ = begin;
            begunEnd_ = steps_[next_].end;
            begunDuration_ = a.duration();
            a.start(target(), stoppedFlag());
            if (isStopped()) return;
        }
        const bool finished = t >= 1.0f || now >= steps_[next_].end;
        // With steps of 0.5 and 1 and t = 0.8, now is 1.2: the first step gets 1, then the second
        // starts and gets (1.2 - 0.5) / 1 = 0.7.
        const float local =
            finished ? 1.0f : (a.duration() > 0.0f ? (now - begin) / a.duration() : 1.0f);
        a.update(local);
        if (isStopped() || !finished) return;
        // Past the last step, further updates do nothing until onStart() rewinds.
        ++next_;
        begun_ = nullptr;
    }
}

Spawn::Spawn(std::vector<ActionPtr> actions)
    : Action([&] {
          float longest = 0.0f;
          for (const auto& a : actions) longest = std::max(longest, a->duration());
          return longest;
      }()),
      actions_(std::move(actions)) {}

void Spawn::onStart() {
    for (auto& a : actions_) a->start(target(), stoppedFlag());
}

void Spawn::update(float t) {
    const float now = t * duration();
    for (auto& a : actions_) {
        const float d = a->duration();
        // With children of 1 and 2 seconds, t = 0.75 gives 1 and 0.75. A finished child gets 1
        // again on each later frame, so it must bear repeats, as CallBack and RemoveSelf do with
        // their flags.
        a->update(t >= 1.0f || d <= 0.0f ? 1.0f : std::min(1.0f, now / d));
        if (isStopped()) return;
    }
}

// The duration is read before the pointer is moved only while innerDuration_ is declared ahead of
// inner_.
RepeatForever::RepeatForever(ActionPtr inner)
    : Action(INFINITY), innerDuration_(inner->duration()), inner_(std::move(inner)) {}

void RepeatForever::onStart() {
    innerElapsed_ = 0.0;
    first_ = true;
    inner_->start(target(), stoppedFlag());
}

// Replaces the base step, whose division by the infinite duration would hold progress at 0.
bool RepeatForever::step(float delta) {
    if (first_) {
        first_ = false;
    } else {
        innerElapsed_ += delta;
    }
    const double d = innerDuration_;
    if (d > 0.0 && innerElapsed_ < d) {
        // Most frames fall inside a round.
        inner_->update(static_cast<float>(innerElapsed_ / d));
        return false;
    }
    finishRounds(d);
    return false;
}

void RepeatForever::finishRounds(double d) {
    if (d <= 0.0) {
        // An instant round: once a frame, never in a loop.
        inner_->update(1.0f);
        if (!isStopped()) inner_->start(target(), stoppedFlag());
        return;
    }
    while (innerElapsed_ >= d) {
        inner_->update(1.0f);
        if (isStopped()) return;
        // The time left over carries into the next round: 1.2 elapsed with d = 0.5 finishes two
        // rounds and leaves 0.2, so the third gets 0.4.
        innerElapsed_ -= d;
        inner_->start(target(), stoppedFlag());
    }
    inner_->update(static_cast<float>(innerElapsed_ / d));
}

BackOut::BackOut(ActionPtr inner) : Action(inner->duration()), inner_(std::move(inner)) {}

// Overshoots before settling: 0 gives 0, 0.5 gives about 1.09 and 1 gives exactly 1. The inner
// action must accept values above 1; a Sequence takes them as its end.
float BackOut::ease(float t) {
    if (t >= 1.0f) return 1.0f;
    constexpr float s = 1.70158f;
    const float u = t - 1.0f;
    return u * u * ((s + 1.0f) * u + s) + 1.0f;
}

void BackOut::onStart() { inner_->start(target(), stoppedFlag()); }

void BackOut::update(float t) { inner_->update(ease(t)); }

}  // namespace engine
