#include <SDL.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/Command.hpp"
#include "desktop/EventWriter.hpp"
#include "desktop/Runners.hpp"
#include "engine/Engine.hpp"
#include "sdl/SdlDrawer.hpp"

namespace host {

namespace {

// A frame that comes late (a stalled machine, a dragged window) advances the game by at
// most this many frame intervals, so that nothing jumps.
constexpr float MaxFramesPerStep = 4.0f;

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void sleepUntil(double seconds) {
    timespec until{};
    until.tv_sec = static_cast<time_t>(seconds);
    until.tv_nsec = static_cast<long>((seconds - static_cast<double>(until.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The 640 x 1136 portrait design, as large as fits nine tenths of the display.
engine::Size fittedWindowSize() {
    SDL_Rect usable{0, 0, 640, 1136};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {640, 1136};
    double height = usable.h * 0.9;
    double width = height * 640.0 / 1136.0;
    if (width > usable.w * 0.9) {
        width = usable.w * 0.9;
        height = width * 1136.0 / 640.0;
    }
    return {static_cast<float>(std::max(1L, std::lround(width))),
            static_cast<float>(std::max(1L, std::lround(height)))};
}

class WindowRun {
public:
    WindowRun(Session& session, SDL_Window* window) : session_(session), window_(window) {}

    bool loadScript(const std::filesystem::path& file) {
        std::ifstream in(file);
        if (!in) return false;
        std::string line;
        LineRead read = LineRead::End;
        while ((read = readProtocolLine(in, line)) == LineRead::Line) script_.push_back(line);
        // Said at once: the script is read whole before the game starts. The window stays
        // when the script is done, as after any script.
        if (read == LineRead::Incomplete) session_.events().error(incompleteLineError(line));
        return true;
    }

    int loop() {
        const double startCpu = processorSeconds();
        const double startWall = monotonicSeconds();
        double lastFrame = -1;
        double nextFrame = startWall;
        std::uint64_t frames = 0;
        while (!quit_) {
            runScript();
            SDL_Event event;
            while (SDL_PollEvent(&event)) handle(event);
            if (quit_) break;
            if (session_.isInBackground()) {
                // Nothing to draw: sleep until the window or the system says something.
                SDL_WaitEventTimeout(nullptr, 250);
                lastFrame = -1;
                continue;
            }
            const double now = monotonicSeconds();
            const float interval = session_.frameInterval();
            const float delta = lastFrame < 0 ? 0.0f
                                              : std::min(static_cast<float>(now - lastFrame),
                                                         interval * MaxFramesPerStep);
            lastFrame = now;
            if (session_.step(delta)) {
                SDL_RenderPresent(renderer_);
                ++frames;
                if (framesLeft_ > 0) --framesLeft_;
            }
            if (waitUntil_ && session_.engine().time() >= *waitUntil_) waitUntil_.reset();
            nextFrame = std::max(nextFrame + interval, monotonicSeconds() - interval);
            sleepUntil(nextFrame);
        }
        const double wall = monotonicSeconds() - startWall;
        const double cpu = processorSeconds() - startCpu;
        std::fprintf(stderr,
                     "picture-match: %llu frames in %.1f s, %.2f ms processor time a frame "
                     "(%s renderer)\n",
                     static_cast<unsigned long long>(frames), wall,
                     frames > 0 ? cpu * 1000.0 / static_cast<double>(frames) : 0.0,
                     rendererName_.c_str());
        return 0;
    }

    void setRenderer(SDL_Renderer* renderer, std::string name) {
        renderer_ = renderer;
        rendererName_ = std::move(name);
    }

private:
    // Runs script lines until one has to wait for frames.
    void runScript() {
        while (!quit_ && framesLeft_ == 0 && !waitUntil_ && next_ < script_.size()) {
            const ParsedLine parsed = parseCommandLine(script_[next_++]);
            if (parsed.status == ParsedLine::Status::Error) {
                session_.events().error(parsed.error);
                continue;
            }
            if (parsed.status == ParsedLine::Status::Empty) continue;
            run(parsed.command);
        }
    }

    void run(const Command& command) {
        switch (command.kind) {
            case Command::Kind::Frames:
                if (!session_.isInBackground()) framesLeft_ = command.frames;
                break;
            case Command::Kind::Wait:
                if (!session_.isInBackground()) {
                    waitUntil_ = engine::endOfWait(session_.engine(), command.seconds);
                }
                break;
            case Command::Kind::Tap:
                pushMouse(SDL_MOUSEBUTTONDOWN, command.touches.front().locationInView);
                pushMouse(SDL_MOUSEBUTTONUP, command.touches.front().locationInView);
                break;
            case Command::Kind::Touches: {
                // The mouse is touch 0; the others go to the engine as they are.
                static constexpr Uint32 MouseEvents[] = {SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION,
                                                         SDL_MOUSEBUTTONUP};
                const auto phase = static_cast<std::size_t>(command.phase);
                if (command.touches.size() == 1 && command.touches.front().id == 0 && phase < 3) {
                    pushMouse(MouseEvents[phase], command.touches.front().locationInView);
                } else {
                    session_.touches(command.phase, command.touches);
                }
                break;
            }
            case Command::Kind::Background:
                session_.enterBackground();
                break;
            case Command::Kind::Foreground:
                session_.enterForeground();
                break;
            case Command::Kind::Tree:
                session_.printTree();
                break;
            case Command::Kind::Screenshot: {
                std::string error;
                if (!session_.screenshot(command.file, error)) {
                    session_.events().error("screenshot: " + error);
                }
                break;
            }
            case Command::Kind::Quit:
                quit_ = true;
                break;
        }
    }

    // Through SDL's queue, so that a scripted click takes the road of a real one.
    void pushMouse(Uint32 type, engine::Vec2 at) {
        SDL_Event event{};
        event.type = type;
        const int x = static_cast<int>(std::lround(at.x));
        const int y = static_cast<int>(std::lround(at.y));
        if (type == SDL_MOUSEMOTION) {
            event.motion.windowID = SDL_GetWindowID(window_);
            event.motion.state = SDL_BUTTON_LMASK;
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.windowID = SDL_GetWindowID(window_);
            event.button.button = SDL_BUTTON_LEFT;
            event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            event.button.clicks = 1;
            event.button.x = x;
            event.button.y = y;
        }
        SDL_PushEvent(&event);
    }

    void mouse(engine::TouchPhase phase, int x, int y) {
        session_.touches(phase, {engine::Touch{0, {static_cast<float>(x), static_cast<float>(y)}}});
    }

    void finger(engine::TouchPhase phase, const SDL_TouchFingerEvent& f) {
        auto it = fingers_.find(f.fingerId);
        if (it == fingers_.end()) {
            if (phase != engine::TouchPhase::Began) return;
            it = fingers_.emplace(f.fingerId, nextFinger_++).first;
        }
        const engine::Size size = session_.engine().windowSize();
        const engine::Touch touch{it->second, {f.x * size.width, f.y * size.height}};
        if (phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Cancelled) {
            fingers_.erase(it);
            if (fingers_.empty()) nextFinger_ = 1;
        }
        session_.touches(phase, {touch});
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Touch screens also send mouse events; their fingers come on their own.
                if (event.button.button != SDL_BUTTON_LEFT ||
                    event.button.which == SDL_TOUCH_MOUSEID)
                    break;
                mouseDown_ = true;
                mouse(engine::TouchPhase::Began, event.button.x, event.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (!mouseDown_ || event.motion.which == SDL_TOUCH_MOUSEID) break;
                mouse(engine::TouchPhase::Moved, event.motion.x, event.motion.y);
                break;
            case SDL_MOUSEBUTTONUP:
                if (!mouseDown_ || event.button.button != SDL_BUTTON_LEFT ||
                    event.button.which == SDL_TOUCH_MOUSEID) {
                    break;
                }
                mouseDown_ = false;
                mouse(engine::TouchPhase::Ended, event.button.x, event.button.y);
                break;
            case SDL_FINGERDOWN:
                finger(engine::TouchPhase::Began, event.tfinger);
                break;
            case SDL_FINGERMOTION:
                finger(engine::TouchPhase::Moved, event.tfinger);
                break;
            case SDL_FINGERUP:
                finger(engine::TouchPhase::Ended, event.tfinger);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                session_.enterBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                session_.enterForeground();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    session_.enterBackground();
                } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
                    session_.enterForeground();
                }
                break;
            default:
                break;
        }
    }

    Session& session_;
    SDL_Window* window_;
    SDL_Renderer* renderer_ = nullptr;
    std::string rendererName_;
    std::vector<std::string> script_;
    std::size_t next_ = 0;
    std::int64_t framesLeft_ = 0;
    std::optional<double> waitUntil_;
    bool quit_ = false;
    bool mouseDown_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int nextFinger_ = 1;
};

}  // namespace

int runWindow(const HostOptions& givenOptions, const GameLoader& loadGame) {
    EventWriter events(EventWriter::Style::Lines, stdout, stderr);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "picture-match: cannot open a window: %s (--headless or --demo DIR need "
                     "no display)\n",
                     SDL_GetError());
        return 2;
    }
    HostOptions options = givenOptions;
    if (!options.window) options.window = fittedWindowSize();
    const int width = static_cast<int>(options.window->width);
    const int height = static_cast<int>(options.window->height);

    SDL_Window* window = SDL_CreateWindow("Picture Match", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        std::fprintf(stderr, "picture-match: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    const bool software = options.renderer == RendererKind::Software;
    if (software) {
        // Else SDL may hand the software renderer's frames to the display through an
        // OpenGL texture, and on a machine without a GPU (llvmpipe) that costs four times
        // the drawing itself.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    }
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) {
        std::fprintf(stderr, "picture-match: cannot draw into the window: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 2;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);

    int status = 0;
    {
        Session session(options, events);
        WindowRun run(session, window);
        run.setRenderer(renderer, info.name != nullptr ? info.name : "?");
        if (options.script && !run.loadScript(*options.script)) {
            std::fprintf(stderr, "picture-match: cannot read script \"%s\"\n",
                         options.script->c_str());
            status = 2;
        }
        std::unique_ptr<SdlDrawer> drawer;
        std::string error;
        if (status == 0 && !session.start(loadGame, error, [&](engine::Engine& engine) {
                drawer = std::make_unique<SdlDrawer>(renderer, session.text());
                engine.setDrawer(drawer.get());
            })) {
            std::fprintf(stderr, "picture-match: %s\n", error.c_str());
            status = 2;
        }
        if (status == 0) status = run.loop();
        if (status == 0) session.engine().setDrawer(nullptr);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace host
