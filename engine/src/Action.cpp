/*
 * Turns frame deltas into progress from 0 to 1 and applies it to a node. start() binds the target
 * and resets the clock, then step() hands update() the fraction reached. Moves, scales and turns
 * read their starting value in onStart(), so start() must come before the first update.
 */
#include "engine/Action.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/Node.hpp"
#include "engine/Picture.hpp"

namespace engine {

void Action::start(Node& target, const bool* stopped) {
    target_ = &target;
    // The flag belongs to the caller and must outlive the run.
    stopped_ = stopped;
    elapsed_ = 0.0;
    firstStep_ = true;
    onStart();
}

bool Action::step(float delta) {
    // The first step takes no time: with a duration of 1 and deltas of 0.25, update() gets 0,
    // 0.25, 0.5.
    if (firstStep_) {
        firstStep_ = false;
    } else {
        elapsed_ += delta;
    }
    const double d = duration_;
    // A zero duration goes straight to 1, and the same step reports the action done.
    const float t = d <= 0.0 ? 1.0f : static_cast<float>(std::min(1.0, elapsed_ / d));
    update(t);
    return elapsed_ >= d;
}

void MoveTo::onStart() { from_ = target().position(); }

void MoveTo::update(float t) {
    target().setPosition(lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t));
}

void ScaleTo::onStart() {
    fromX_ = target().scaleX();
    fromY_ = target().scaleY();
}

void ScaleTo::update(float t) { target().setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t)); }

void RotateBy::onStart() { from_ = target().rotation(); }

void RotateBy::update(float t) { target().setRotation(turn(from_, degrees_, t)); }

FrameAnimation::FrameAnimation(const std::vector<std::string>& pictures, float delayPerFrame)
    : Action(delayPerFrame * static_cast<float>(pictures.size())) {
    TextureCache& cache = Engine::current().textureCache();
    frames_.reserve(pictures.size());
    for (const std::string& name : pictures) frames_.push_back(cache.load(name));
}

void FrameAnimation::onStart() { shown_ = -1; }

void FrameAnimation::update(float t) {
    if (frames_.empty()) return;
    const int n = static_cast<int>(frames_.size());
    // With 4 pictures, t = 0.5 gives frame 2; t = 1 gives 4, which the clamp brings back to 3.
    const int frame = std::clamp(static_cast<int>(std::floor(t * static_cast<float>(n))), 0, n - 1);
    if (frame == shown_) return;
    shown_ = frame;
    if (auto* picture = dynamic_cast<Picture*>(&target())) {
        picture->setTexture(frames_[static_cast<std::size_t>(frame)]);
    }
}

void CallBack::update(float t) {
    if (called_ || t < 1.0f) return;
    // Set before the call, so an update at 1 reached from inside fn_ cannot call it again.
    called_ = true;
    if (fn_) fn_();
}

void RemoveSelf::update(float t) {
    if (done_ || t < 1.0f) return;
    done_ = true;
    target().removeFromParent();
}

}  // namespace engine
