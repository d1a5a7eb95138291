#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/AudioPlayer.hpp"
#include "engine/Geometry.hpp"
#include "engine/SettingsStore.hpp"
#include "engine/TextureCache.hpp"
#include "engine/Touch.hpp"

namespace engine {

class ActionRunner;
class Drawer;
class Node;
class Scene;
class TextLabel;
class TimerList;

// The engine: frame loop, running scene and the services the game reaches. One exists at
// a time; it is headless and deterministic, and time moves only through frameStep().
class Engine {
public:
    explicit Engine(Size windowSize);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    // The frame size in pixels; there is no design resolution.
    Size windowSize() const { return windowSize_; }
    void setWindowSize(Size size) { windowSize_ = size; }
    // Seconds between frames; the host honours it.
    float frameInterval() const { return frameInterval_; }
    void setFrameInterval(float seconds) { frameInterval_ = seconds; }
    bool isStatisticsDisplayed() const { return statistics_; }
    void setStatisticsDisplayed(bool on) { statistics_ = on; }

    // While stopped, frameStep() runs nothing; the first frame after a start has delta 0.
    void stopFrameLoop() { loopRunning_ = false; }
    void startFrameLoop();
    bool isFrameLoopRunning() const { return loopRunning_; }

    // One frame: timers and actions advance by the delta, a requested scene replacement
    // takes effect, the frame is drawn, deferred destruction runs. False when the loop is
    // stopped and nothing ran.
    bool frameStep(float delta);
    double time() const { return time_; }  // engine seconds so far
    std::uint64_t frameCount() const { return frames_; }

    // Both take effect at the next frame step. Of two requests before it the later wins;
    // the earlier scene is released without being shown.
    void runFirstScene(std::unique_ptr<Scene> scene);
    void replaceScene(std::unique_ptr<Scene> scene);
    Scene* runningScene() const { return running_.get(); }
    bool hasPendingScene() const { return pending_ != nullptr; }
    // Called when a new running scene has taken effect (host events, tests).
    void setSceneChangeObserver(std::function<void(Scene&)> observer) {
        sceneObserver_ = std::move(observer);
    }

    // Host input: view pixels, origin top left.
    void handleTouches(TouchPhase phase, const std::vector<Touch>& touches);
    Vec2 convertToWorld(Vec2 viewPoint) const {
        return {viewPoint.x, windowSize_.height - viewPoint.y};
    }

    TextureCache& textureCache() { return textures_; }
    SettingsStore& settings() { return *settings_; }
    void setSettingsStore(std::unique_ptr<SettingsStore> store) { settings_ = std::move(store); }
    AudioPlayer& audio() { return *audio_; }
    // The engine starts with a recording player.
    void setAudioPlayer(std::unique_ptr<AudioPlayer> player) { audio_ = std::move(player); }
    EventDispatcher& eventDispatcher() { return events_; }
    void setDrawer(Drawer* drawer) { drawer_ = drawer; }  // not owned; null draws nothing
    // Lays out a label's text to give its content size; the default estimates it.
    void setTextMeasurer(std::function<Size(const TextLabel&)> measurer) {
        textMeasurer_ = std::move(measurer);
    }
    Size measureText(const TextLabel& label) const;

    ActionRunner& actions() { return *actions_; }
    TimerList& timers() { return *timers_; }
    // Keeps a node that left the tree alive until the end of the frame step.
    void deferDestruction(std::unique_ptr<Node> node);

private:
    void applyPendingScene();

    Size windowSize_;
    float frameInterval_ = 1.0f / 60.0f;
    bool statistics_ = false;
    bool loopRunning_ = true;
    bool firstFrameAfterStart_ = true;
    double time_ = 0.0;
    std::uint64_t frames_ = 0;
    std::unique_ptr<ActionRunner> actions_;
    std::unique_ptr<TimerList> timers_;
    EventDispatcher events_;
    TextureCache textures_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<AudioPlayer> audio_;
    Drawer* drawer_ = nullptr;
    std::function<Size(const TextLabel&)> textMeasurer_;
    std::function<void(Scene&)> sceneObserver_;
    std::unique_ptr<Scene> running_;
    std::unique_ptr<Scene> pending_;
    std::vector<std::unique_ptr<Node>> graveyard_;
};

// The engine time at which a wait of `seconds` from now is over: a hair (a microsecond) under
// the sum, so that frame deltas in single precision that add up to 2.9999999 end a wait of 3.
inline double endOfWait(const Engine& engine, double seconds) {
    return engine.time() + seconds - 1e-6;
}

// Runs frames until `seconds` of engine time have passed. `step` runs one frame and says
// whether one ran; the run ends at the first that ran none (a stopped frame loop, an
// application in the background), since no time passes then.
template <class Step>
void runFramesFor(const Engine& engine, double seconds, Step&& step) {
    const double end = endOfWait(engine, seconds);
    while (engine.time() < end) {
        if (!step()) return;
    }
}

}  // namespace engine
