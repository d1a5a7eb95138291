/*
 * Builds the engine and its services in a fixed order, launches the game on them, and then passes
 * frames, touches and background changes to it. The services report through callbacks that hold
 * this session's address and write to the shared EventWriter, so both must outlive them. Except
 * for the background switches, the calls that drive the game need the engine that start makes.
 */
#include "desktop/Session.hpp"

#include <cmath>
#include <system_error>

#include "desktop/EventWriter.hpp"
#include "desktop/JavaBridge.hpp"
#include "desktop/ReportingAudioPlayer.hpp"
#include "desktop/TreeDump.hpp"
#include "engine/Application.hpp"
#include "engine/ClassName.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "engine/SettingsStore.hpp"
#include "engine/TextLabel.hpp"
#include "sdl/OffscreenCanvas.hpp"
#include "sdl/SdlAudioPlayer.hpp"
#include "sdl/TextRenderer.hpp"

#ifndef PM_HOST_ACTIVITY_JAR
#define PM_HOST_ACTIVITY_JAR "host-activity.jar"
#endif
#ifndef PM_APP_ACTIVITY_CLASS_NAME
#define PM_APP_ACTIVITY_CLASS_NAME "org/picturematch/host/HostActivity"
#endif

namespace host {

namespace {

constexpr float DefaultFrameInterval = 1.0f / 60.0f;

}  // namespace

Session::Session(HostOptions options, EventWriter& events)
    : options_(std::move(options)), events_(events) {}

// The canvas was made with a reference to the text renderer, and the engine's text measurer calls
// it, so both go while text_ still lives. Resetting the engine here also puts it before java_,
// which the reverse order of the members would otherwise destroy first.
Session::~Session() {
    canvas_.reset();
    engine_.reset();
    // The log goes back to standard error once no event can be written any more.
    if (sinkInstalled_) engine::setLogSink({});
}

void Session::installLogSink() {
    engine::setLogSink(
        [this](engine::LogPriority priority, std::string_view tag, std::string_view text) {
            events_.log(priority, tag, text);
            // Open only while start constructs the settings store; later messages under the same
            // tag are logged but not collected.
            if (capturingSettingsWarnings_ && tag == "settings") {
                settingsWarnings_.push_back(std::string(tag) + ": " + std::string(text));
            }
        });
    sinkInstalled_ = true;
}

// A false return can leave the session partly built; the destructor copes with this, as each
// pointer may be empty and the log sink is taken down only if it was installed.
bool Session::start(const GameLoader& loadGame, std::string& error,
                    const std::function<void(engine::Engine&)>& beforeLaunch) {
    // With an error code the file system calls report failure instead of throwing, so an
    // unreadable path counts as not found.
    std::error_code fileError;
    if (!std::filesystem::is_directory(options_.assets, fileError)) {
        error = "asset folder \"" + options_.assets.string() + "\" not found";
        return false;
    }
    installLogSink();

    // A window's runner fills in its own size beforehand, so this default serves the runs that
    // leave it unset.
    const engine::Size window = options_.window.value_or(engine::Size{640, 1136});
    engine_ = std::make_unique<engine::Engine>(window);
    engine_->textureCache().setAssetRoot(options_.assets);

    // A bare file name has no parent path, and there is then no folder to make.
    if (const auto folder = options_.settings.parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder, fileError);
    }
    // The sink must already be in place here: what the store logs during construction is gathered,
    // then sent as errors once it is done.
    capturingSettingsWarnings_ = true;
    auto settings = std::make_unique<engine::SettingsStore>(options_.settings);
    capturingSettingsWarnings_ = false;
    // A damaged store is not fatal: the game starts with what could be read, or on
    // defaults when the file is left alone. The protocol still hears of it as an error.
    for (const std::string& warning : settingsWarnings_) events_.error(warning);
    // Set after construction, so the observer doesn't report anything the store does while it is
    // being constructed.
    settings->setObserver(
        {[this](const std::string& key, bool value) { events_.settingsSet(key, value); },
         [this] { events_.settingsFlush(); }});
    engine_->setSettingsStore(std::move(settings));

    std::unique_ptr<engine::AudioPlayer> player;
    if (!options_.headless) player = SdlAudioPlayer::open(options_.assets);
    // Headless or without a sound device: nothing heard, nothing kept, however long it runs.
    if (!player) player = std::make_unique<engine::SilentAudioPlayer>();
    engine_->setAudioPlayer(std::make_unique<ReportingAudioPlayer>(std::move(player), events_));

    // Must exist before beforeLaunch runs, as the window's drawer is built on it there.
    text_ = std::make_unique<TextRenderer>(options_.assets);
    engine_->setTextMeasurer(
        [this](const engine::TextLabel& label) { return text_->measure(label); });
    engine_->setSceneChangeObserver(
        [this](engine::Scene& scene) { events_.scene(engine::screenNameOf(scene)); });

    java_ = JavaBridge::start(
        PM_HOST_ACTIVITY_JAR, PM_APP_ACTIVITY_CLASS_NAME,
        [this](std::string_view method) { events_.host(method); }, error);
    if (!java_) return false;

    // The load hook needs the running virtual machine, and the application object is looked up
    // only after it, since the game library is what makes that object.
    if (loadGame(java_->vm()) == JNI_ERR) {
        error = "the game library's load hook failed";
        return false;
    }
    engine::Application* application = engine::Application::current();
    if (application == nullptr) {
        error = "the game library made no application object";
        return false;
    }
    application->initContextAttributes();
    if (beforeLaunch) beforeLaunch(*engine_);
    // A failed launch is only logged, and start still returns true with the clock published.
    if (!application->onLaunch()) engine::logWarning("host", "the application's launch failed");
    events_.publishClock(engine_->time(), engine_->frameCount());
    return true;
}

float Session::frameInterval() const {
    const float interval = engine_->frameInterval();
    // NaN, infinity, zero and negative intervals all give 1/60 s, so callers can pace by the
    // result without checking it.
    return std::isfinite(interval) && interval > 0 ? interval : DefaultFrameInterval;
}

bool Session::step(float delta) {
    // In the background the engine isn't stepped at all, so this session moves neither its time
    // nor its frame count.
    if (background_) return false;
    const bool ran = engine_->frameStep(delta);
    events_.publishClock(engine_->time(), engine_->frameCount());
    return ran;
}

void Session::touches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches) {
    engine_->handleTouches(phase, touches);
}

void Session::enterBackground() {
    // A window can report the same change twice, as minimized and as a system event; the flag lets
    // the application hear of it once.
    if (background_) return;
    background_ = true;
    if (engine::Application* application = engine::Application::current()) {
        application->onBackground();
    }
}

void Session::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (engine::Application* application = engine::Application::current()) {
        application->onForeground();
    }
}

void Session::printTree() {
    const engine::Scene* scene = engine_->runningScene();
    // With no running scene the tree event still goes out, holding a JSON null.
    events_.tree(scene != nullptr ? treeJson(*scene, *engine_) : std::string("null"));
}

bool Session::screenshot(const std::filesystem::path& file, std::string& error) {
    const engine::Size window = engine_->windowSize();
    const int width = static_cast<int>(std::lround(window.width));
    const int height = static_cast<int>(std::lround(window.height));
    // The canvas is kept from one screenshot to the next and made anew only when the rounded
    // window size differs.
    if (!canvas_ || canvas_->width() != width || canvas_->height() != height) {
        canvas_ = std::make_unique<OffscreenCanvas>(width, height, *text_);
    }
    if (!canvas_->isValid()) {
        error = "no drawing surface for a screenshot";
        return false;
    }
    canvas_->draw(*engine_);
    return canvas_->writePng(file, error);
}

}  // namespace host
