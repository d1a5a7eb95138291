#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/AudioPlayer.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/TestClock.hpp"
#include "support/LogCapture.hpp"
#include "support/Taps.hpp"

// Readable values in failure messages.
namespace engine {

inline void PrintTo(const Vec2& point, std::ostream* os) {
    *os << "(" << point.x << ", " << point.y << ")";
}
inline void PrintTo(const Size& size, std::ostream* os) {
    *os << size.width << " x " << size.height;
}
inline void PrintTo(const AudioCall& call, std::ostream* os) {
    static const char* const Ops[] = {"PlayEffect", "StopAllEffects", "PlayMusic", "PauseMusic",
                                      "ResumeMusic"};
    *os << Ops[static_cast<int>(call.op)] << "(" << call.file << ", loop " << call.loop
        << ", pitch " << call.pitch << ", pan " << call.pan << ", gain " << call.gain << ")";
}

}  // namespace engine

namespace gametest {

// Writes an opaque width x height RGBA PNG; throws std::runtime_error on failure.
void writePng(const std::filesystem::path& file, int width, int height);

// A new folder under the system's temporary directory, removed with its content.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The pixel size the tests give each picture of the front screens. Sizes differ per axis and
// from the shipped placeholders, so that a swapped axis or a wrong picture shows.
engine::Size pictureSize(const std::string& name);

// Seconds per frame of the test clock: a power of two, so that engine time adds up exactly.
inline constexpr float FrameSeconds = 1.0f / 64.0f;

// Frames of the test clock, after a timer starts counting or after an action's first step
// (which takes no time), until `seconds` of engine time have passed.
int framesFor(float seconds);
// Frames after a tap until a run of `seconds` started by it has ended: the run's first step
// is the frame after the tap and takes no time.
inline int framesAfterTap(float seconds) { return 1 + framesFor(seconds); }

// A product formed in single precision, for comparing with the double-precision form.
inline float floatProduct(float scale, float factor) { return scale * factor; }
inline float doubleProduct(float scale, double factor) {
    return static_cast<float>(static_cast<double>(scale) * factor);
}

// A fresh engine with the front screens' pictures in a temporary asset folder, the host
// activity's virtual machine, a clock of FrameSeconds and a record of the screens shown.
class GameTest : public testing::Test {
protected:
    explicit GameTest(engine::Size window = {640, 1136});

    void SetUp() override;

    // Replaces one picture with a size of the test's own, for screens created afterwards.
    void writePicture(const std::string& name, int width, int height);

    engine::RecordingAudioPlayer& audio();
    std::vector<engine::AudioCall> takeAudioCalls();
    // The host activity methods called since the last take.
    std::vector<std::string> takeHostCalls();

    // Touches at world points (origin bottom left), sent in view coordinates.
    engine::Vec2 toView(engine::Vec2 world) const;
    void touchDown(engine::Vec2 world);
    void tap(engine::Vec2 world);

    // The one screen of the running scene as Screen, or null.
    template <class Screen>
    Screen* runningScreen() const {
        return testsupport::runningScreen<Screen>(engine);
    }

    // Puts the screen in a new scene and runs it: the scene is on stage after one frame.
    template <class Screen>
    Screen* showScreen(std::unique_ptr<Screen> screen) {
        Screen* raw = screen.get();
        auto scene = engine::Scene::create();
        scene->addChild(std::move(screen), 0);
        engine.replaceScene(std::move(scene));
        clock.step();
        return raw;
    }

    TempFolder assets;
    engine::Engine engine;
    engine::TestClock clock;
    enginetest::LogCapture log;
    // Class names of the screens of the scenes that took effect, oldest first ("" for a scene
    // without one).
    std::vector<std::string> shownScreens;
};

}  // namespace gametest
