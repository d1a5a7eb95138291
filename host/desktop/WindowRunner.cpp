/*
 * Opens an SDL window and renderer, starts a Session that draws into them, and runs the frame loop
 * until something asks to quit. Each pass of the loop runs script lines, drains SDL's queue, steps
 * and presents one frame, and sleeps until the next is due. Scripted clicks are put on the same
 * queue as real ones. The script and the loop share two waits, a count of frames and an engine
 * time, and no line runs while either is open.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/CommandRunner.hpp"
#include "desktop/EventWriter.hpp"
#include "desktop/FramePacer.hpp"
#include "desktop/ProcessorTime.hpp"
#include "desktop/ProtocolScript.hpp"
#include "desktop/Runners.hpp"
#include "desktop/SdlTouchInput.hpp"
#include "engine/Engine.hpp"
#include "sdl/SdlDrawer.hpp"
#include "sdl/SdlHandles.hpp"

namespace host {

namespace {

// The 640 x 1136 portrait design, as large as fits nine tenths of the display.
engine::Size fittedWindowSize() {
    SDL_Rect usable{0, 0, 640, 1136};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return {640, 1136};
    // Height is tried first, and width takes over if the result is too wide. A usable area of 1920
    // x 1080 gives 972 high and 548 wide; one of 500 x 1000 would need 507 of width where 450 is
    // allowed, so it becomes 450 x 799.
    double height = usable.h * 0.9;
    double width = height * 640.0 / 1136.0;
    if (width > usable.w * 0.9) {
        width = usable.w * 0.9;
        height = width * 1136.0 / 640.0;
    }
    // Neither side may round down to 0, which would be no usable window size.
    return {static_cast<float>(std::max(1L, std::lround(width))),
            static_cast<float>(std::max(1L, std::lround(height)))};
}

// SDL's video and events for as long as it lives.
class SdlVideo {
public:
    // Remembers whether SDL came up, so that the destructor shuts down only what was started.
    SdlVideo() : ready_(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0) {}
    ~SdlVideo() {
        if (ready_) SDL_Quit();
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    bool isReady() const { return ready_; }

private:
    bool ready_;
};

// The window's frame loop: frames paced in real time, SDL's events, and the script's commands.
// A script's frames and waits let the loop run that many frames or that long before its next
// line, and its touches take the road of a person's (the mouse through SDL's queue).
class WindowRunner : public CommandRunner {
public:
    WindowRunner(Session& session, SDL_Window* window, SDL_Renderer* renderer,
                 std::string rendererName)
        : CommandRunner(session),
          window_(window),
          renderer_(renderer),
          rendererName_(std::move(rendererName)),
          input_(session) {}

    ProtocolScript& script() { return script_; }

    // Runs until quit_ is set, by SDL's quit event or by a script line that ends the run, then
    // prints the frame count and cost to standard error. The status is 0 however the loop ended.
    int loop() {
        const ProcessorTime processor;
        FramePacer pacer;
        std::uint64_t frames = 0;
        while (!quit_) {
            // Before the poll, so that clicks the script queues are handled in this same pass,
            // ahead of the frame.
            runScript();
            SDL_Event event;
            while (SDL_PollEvent(&event)) handle(event);
            if (quit_) break;
            // Given a null event, SDL leaves what it finds on the queue for the next poll. The
            // wait ends after 250 ms at the latest, and the loop then looks again.
            if (session().isInBackground()) {
                // Nothing to draw: sleep until the window or the system says something.
                SDL_WaitEventTimeout(nullptr, 250);
                pacer.pause();
                continue;
            }
            const float interval = session().frameInterval();
            const float delta = pacer.beginFrame(interval);
            // The frame is drawn during the step by the drawer attached to the engine, so it can
            // be presented only afterwards. A step that ran no frame is neither shown nor counted
            // towards the script's frames.
            if (session().step(delta)) {
                SDL_RenderPresent(renderer_);
                ++frames;
                if (framesLeft_ > 0) --framesLeft_;
            }
            // The wait is measured on the engine's clock, not in real time, and ends after the
            // first step that reaches or passes it.
            if (waitUntil_ && session().engine().time() >= *waitUntil_) waitUntil_.reset();
            pacer.waitForNextFrame(interval);
        }
        const double wall = pacer.elapsedSeconds();
        // Processor time is averaged over the frames that ran: 1.5 s over 600 frames prints as
        // 2.50 ms. With no frames it prints 0 instead of dividing by zero.
        const double cpu = processor.elapsedSeconds();
        std::fprintf(stderr,
                     "picture-match: %llu frames in %.1f s, %.2f ms processor time a frame "
                     "(%s renderer)\n",
                     static_cast<unsigned long long>(frames), wall,
                     frames > 0 ? cpu * 1000.0 / static_cast<double>(frames) : 0.0,
                     rendererName_.c_str());
        return 0;
    }

protected:
    // Only notes the count and returns; the loop does the frames. After a count of 3, the next
    // script line runs once three steps have succeeded. In the background no frame would bring the
    // count down, so the request is passed over and the script goes on.
    void runFrames(std::int64_t count) override {
        if (!session().isInBackground()) framesLeft_ = count;
    }
    // As with frames, this sets a mark for the loop to reach, and a wait asked for in the
    // background is passed over because engine time stands still there.
    void runWait(double seconds) override {
        if (!session().isInBackground())
            waitUntil_ = engine::endOfWait(session().engine(), seconds);
    }
    void sendTouches(engine::TouchPhase phase, const std::vector<engine::Touch>& touches) override {
        // The mouse is touch 0; the others go to the engine as they are.
        static constexpr Uint32 MouseEvents[] = {SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION,
                                                 SDL_MOUSEBUTTONUP};
        // The phase's number picks the SDL event, so the table's order must match the enumerators'
        // values. A phase past the table, a touch with another id or several touches at once have
        // no mouse event and go straight to the engine.
        const auto index = static_cast<std::size_t>(phase);
        if (touches.size() == 1 && touches.front().id == 0 && index < 3) {
            SdlTouchInput::pushMouse(window_, MouseEvents[index], touches.front().locationInView);
        } else {
            CommandRunner::sendTouches(phase, touches);
        }
    }
    // Press and release are queued together at one point, with no frame run between the two
    // pushes. The list must hold at least one touch, and the first gives the place.
    void sendTap(const std::vector<engine::Touch>& touches) override {
        SdlTouchInput::pushMouse(window_, SDL_MOUSEBUTTONDOWN, touches.front().locationInView);
        SdlTouchInput::pushMouse(window_, SDL_MOUSEBUTTONUP, touches.front().locationInView);
    }

private:
    // Runs script lines until one has to wait for frames.
    void runScript() {
        // One pass may run many lines; it stops at the first that sets a frame count or a wait,
        // and at one for which executeLine returns false, which also ends the loop.
        while (!quit_ && framesLeft_ == 0 && !waitUntil_ && script_.hasNext()) {
            if (!executeLine(script_.takeNext())) quit_ = true;
        }
    }

    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                session().enterBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                session().enterForeground();
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // Minimizing and the system's own background event can both arrive for one
                    // change; the session ignores the repeat.
                    session().enterBackground();
                } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
                    session().enterForeground();
                }
                break;
            default:
                // Everything else is offered to the touch input, which picks out mouse and finger
                // events, scripted clicks among them.
                input_.handle(event);
                break;
        }
    }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::string rendererName_;
    SdlTouchInput input_;
    ProtocolScript script_;
    // Zero means that the script isn't waiting for frames.
    std::int64_t framesLeft_ = 0;
    // Engine time at which the script's wait ends; empty when there is none.
    std::optional<double> waitUntil_;
    bool quit_ = false;
};

}  // namespace

// The order of the locals matters, since they are destroyed in reverse: the drawer goes first,
// then the loop and the session, then the renderer and window they use, and SDL's video last.
// Every failure on the way prints a message and returns 2.
int runWindow(const HostOptions& givenOptions, const GameLoader& loadGame) {
    EventWriter events(EventWriter::Style::Lines, stdout, stderr);
    const SdlVideo video;
    if (!video.isReady()) {
        std::fprintf(stderr,
                     "picture-match: cannot open a window: %s (--headless or --demo DIR need "
                     "no display)\n",
                     SDL_GetError());
        return 2;
    }
    HostOptions options = givenOptions;
    // Needs SDL's video running to ask for the display's size. The result is stored in the
    // options, so that the session's engine gets the size of the window and not its own default.
    if (!options.window) options.window = fittedWindowSize();
    const int width = static_cast<int>(options.window->width);
    const int height = static_cast<int>(options.window->height);

    const WindowHandle window{SDL_CreateWindow("Picture Match", SDL_WINDOWPOS_CENTERED,
                                               SDL_WINDOWPOS_CENTERED, width, height,
                                               SDL_WINDOW_SHOWN)};
    if (!window) {
        std::fprintf(stderr, "picture-match: cannot open a window: %s\n", SDL_GetError());
        return 2;
    }
    // Both hints are read when SDL sets up drawing for the window, so they have to be set before
    // the renderer is created.
    const bool software = options.renderer == RendererKind::Software;
    if (software) {
        // Else SDL may hand the software renderer's frames to the display through an
        // OpenGL texture, and on a machine without a GPU (llvmpipe) that costs four times
        // the drawing itself.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    } else {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    }
    const RendererHandle renderer{SDL_CreateRenderer(
        window.get(), -1, software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED)};
    if (!renderer) {
        std::fprintf(stderr, "picture-match: cannot draw into the window: %s\n", SDL_GetError());
        return 2;
    }
    SDL_RendererInfo info{};
    // The name is kept for the closing line of statistics; info starts zeroed, so a failed query
    // leaves it null and "?" is shown.
    SDL_GetRendererInfo(renderer.get(), &info);

    Session session(options, events);
    WindowRunner run(session, window.get(), renderer.get(), info.name != nullptr ? info.name : "?");
    // Loaded before the session starts, so a script that can't be read ends the run before the
    // game is launched.
    if (options.script && !run.script().load(*options.script, events)) {
        std::fprintf(stderr, "picture-match: cannot read script \"%s\"\n", options.script->c_str());
        return 2;
    }
    std::unique_ptr<SdlDrawer> drawer;
    std::string error;
    // The drawer needs the session's text renderer, which exists only once start has made it, and
    // must be on the engine before the launch. Hence it is built in this callback but owned out
    // here, where it lives through the loop.
    if (!session.start(loadGame, error, [&](engine::Engine& engine) {
            drawer = std::make_unique<SdlDrawer>(renderer.get(), session.text());
            engine.setDrawer(drawer.get());
        })) {
        std::fprintf(stderr, "picture-match: %s\n", error.c_str());
        return 2;
    }
    const int status = run.loop();
    // The engine holds a plain pointer to the drawer, which is destroyed before the session, so
    // the pointer is taken back first.
    session.engine().setDrawer(nullptr);
    return status;
}

}  // namespace host
