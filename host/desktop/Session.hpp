#pragma once

#include <jni.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Options.hpp"
#include "engine/Log.hpp"
#include "engine/Touch.hpp"

namespace engine {
class Drawer;
class Engine;
}  // namespace engine

namespace host {

class EventWriter;
class JavaBridge;
class OffscreenCanvas;
class TextRenderer;

// Loads the game library into the Java virtual machine: the library-load hook, as the
// platform's loader would call it. Returns the hook's result.
using GameLoader = std::function<jint(JavaVM* vm)>;

// One run of the game: the engine with its services, the Java side, the game launched, and
// what the host does to it (frames, touches, background, trees, screenshots). Every mode of
// the program (headless, window, demo) drives one; the protocol's commands reach it through a
// CommandRunner.
class Session {
public:
    Session(HostOptions options, EventWriter& events);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // In order: the engine (window size, asset root, settings store, audio player, text
    // measurer), the Java virtual machine with the host activity, the game library's
    // load hook, the application's context attributes and its launch, at engine time 0.
    // `beforeLaunch` runs just before the launch (a window hangs its drawer on the engine
    // there). False with a message when the program cannot go on.
    [[nodiscard]] bool start(const GameLoader& loadGame, std::string& error,
                             const std::function<void(engine::Engine&)>& beforeLaunch = {});

    engine::Engine& engine() { return *engine_; }
    TextRenderer& text() { return *text_; }
    EventWriter& events() { return events_; }
    const HostOptions& options() const { return options_; }
    float frameInterval() const;

    // One frame of `delta` seconds unless the application is in the background; false
    // when no frame ran.
    bool step(float delta);
    void touches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches);
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }
    void printTree();
    // Draws the current frame offscreen at the window size and writes it as a PNG.
    [[nodiscard]] bool screenshot(const std::filesystem::path& file, std::string& error);

private:
    void installLogSink();

    HostOptions options_;
    EventWriter& events_;
    std::unique_ptr<TextRenderer> text_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<JavaBridge> java_;
    std::unique_ptr<OffscreenCanvas> canvas_;
    bool background_ = false;
    bool sinkInstalled_ = false;
    bool capturingSettingsWarnings_ = false;
    std::vector<std::string> settingsWarnings_;
};

}  // namespace host
