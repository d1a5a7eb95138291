/*
 * Drives the game one frame at a time: clock, timers, actions, a waiting scene change, drawing,
 * and last the destruction of discarded nodes. replaceScene() just parks the new scene in
 * pending_, and the next pass through frameStep() swaps it in. Removed nodes wait in graveyard_,
 * so the call-back that removed one can still finish on it. One engine at a time registers itself
 * in currentEngine, through which the nodes reach it.
 */
#include "engine/Engine.hpp"

#include <cassert>

#include "ActionRunner.hpp"
#include "TimerList.hpp"
#include "engine/Drawer.hpp"
#include "engine/Scene.hpp"
#include "engine/TextLabel.hpp"

namespace engine {

namespace {
Engine* currentEngine = nullptr;
}

Engine::Engine(Size windowSize)
    : windowSize_(windowSize),
      actions_(std::make_unique<ActionRunner>()),
      timers_(std::make_unique<TimerList>()),
      settings_(std::make_unique<SettingsStore>()),
      audio_(std::make_unique<RecordingAudioPlayer>()) {
    assert(currentEngine == nullptr && "one engine at a time");
    currentEngine = this;
}

Engine::~Engine() {
    // Trees go while the engine is still current, so that nodes can drop their records.
    pending_.reset();
    if (running_) {
        running_->exitTree();
        running_.reset();
    }
    graveyard_.clear();
    currentEngine = nullptr;
}

Engine& Engine::current() {
    assert(currentEngine != nullptr && "no engine");
    return *currentEngine;
}

Engine* Engine::currentOrNull() { return currentEngine; }

void Engine::startFrameLoop() {
    if (loopRunning_) return;
    loopRunning_ = true;
    firstFrameAfterStart_ = true;
}

bool Engine::frameStep(float delta) {
    if (!loopRunning_) return false;
    if (firstFrameAfterStart_) {
        firstFrameAfterStart_ = false;
        // The first step after a start counts no time, so a wait before it does not make timers
        // and actions jump.
        delta = 0.0f;
    }
    time_ += delta;
    ++frames_;
    timers_->advance(delta);
    actions_->advance(delta);
    // After timers and actions, so that a scene they ask for is entered and drawn in this same
    // frame.
    applyPendingScene();
    if (drawer_ != nullptr) drawer_->drawFrame(*this);
    graveyard_.clear();
    return true;
}

void Engine::runFirstScene(std::unique_ptr<Scene> scene) { replaceScene(std::move(scene)); }

void Engine::replaceScene(std::unique_ptr<Scene> scene) {
    // The latest request wins: a scene still waiting is discarded without having been entered. A
    // null scene cancels the request and leaves the running one.
    if (pending_) deferDestruction(std::move(pending_));
    pending_ = std::move(scene);
}

void Engine::applyPendingScene() {
    if (!pending_) return;
    if (running_) {
        running_->exitTree();
        running_->cleanupTree();
        deferDestruction(std::move(running_));
    }
    // The move empties pending_ before enterTree(), so a scene requested from an onEnter() waits
    // for the next frame.
    running_ = std::move(pending_);
    running_->enterTree();
    if (sceneObserver_) sceneObserver_(*running_);
}

void Engine::handleTouches(TouchPhase phase, const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    events_.dispatch(phase, touches, running_.get());
}

void Engine::deferDestruction(std::unique_ptr<Node> node) {
    if (node) graveyard_.push_back(std::move(node));
}

Size Engine::measureText(const TextLabel& label) const {
    if (textMeasurer_) return textMeasurer_(label);
    // Both sides must be set; otherwise the size is estimated: a text of size 10 at font size 20
    // gives 120 by 24.
    if (label.dimensions().width > 0 && label.dimensions().height > 0) return label.dimensions();
    // Without a backend: about 0.6 em a character, one line.
    return {0.6f * label.fontSize() * static_cast<float>(label.text().size()),
            1.2f * label.fontSize()};
}

}  // namespace engine
