// The activity screens at 1080 x 1920 over the generated assets, drawn offscreen with SDL's
// software renderer, the game driven by its own touches and switcher entries:
//   levelMapToActivity   card 1 of the level map to its activity, up to the first frame drawn
//   activityPlayFrame    a frame of play with the side-button column moving and a burst
//   popupFrame           a frame of the completion popup over a finished board, two bursts
//   popupNextToActivity  the popup's Next to the next activity, up to the first frame drawn
// A change of screen is measured with the decode pool on eight cores (taskset -c 0-7) and on
// one (taskset -c 3, where the pool's eight threads share the core with the drawing); a frame
// on one core. Goals: a change within 16.7 ms on eight cores and 25 ms on one, a frame under
// 6 ms. The times are wall times of the measured span only (manual time); the CPU column
// counts the untimed set-up too.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "activities/ActivityScene.hpp"
#include "app/SceneManager.hpp"
#include "engine/Engine.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/ScreenFrame.hpp"
#include "sdl/OffscreenCanvas.hpp"
#include "support/DrawnGame.hpp"
#include "support/Taps.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float Frame = 1.0f / 60.0f;
constexpr const char* BurstFile = "explosion_0.plist";
// Where a right tap puts its burst, a design point placed uniformly; and its mirror image.
constexpr engine::Vec2 BurstPoint{232.0f, 913.0f};
constexpr engine::Vec2 MirroredBurstPoint{DesignWidth - 232.0f, 913.0f};

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The game at 1080 x 1920 over the generated assets, drawn as the host draws it.
struct Stage : testsupport::DrawnGame {
    Stage() : DrawnGame(1080, 1920, PM_ASSET_DIR, 0) {}

    void step() { engine.frameStep(Frame); }
    void stepAndDraw() {
        step();
        canvas.draw(engine);
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += Frame) step();
    }
    void runDrawn(float seconds) {
        for (float t = 0; t < seconds; t += Frame) stepAndDraw();
    }

    template <class Screen>
    Screen* screen() const {
        return testsupport::runningScreen<Screen>(engine);
    }
    void tap(const engine::Node& node) { testsupport::tapNode(engine, node); }

    // Waits for the pixels of every picture that the cache holds, the new screen's whole set.
    void waitForEveryPicture() {
        engine::TextureCache& cache = engine.textureCache();
        for (const std::string& name : cache.names())
            benchmark::DoNotOptimize(cache.load(name)->pixels());
    }
};

// Plays the activity just asked for, from its set-up to the completion popup, by eight right
// taps, each as soon as input is on and a new target is shown (a tap during a target's
// grow-in can bring input back before the next target comes); the frames are stepped, not
// drawn. False when a tap missed (the state says why).
bool playToPopup(Stage& stage, benchmark::State& state) {
    stage.step();
    ActivityScene* activity = stage.screen<ActivityScene>();
    if (activity == nullptr) {
        state.SkipWithError("no activity is running");
        return false;
    }
    const auto targetSlot = [activity] {
        return static_cast<std::size_t>(std::max(activity->targetNumber, 1) - 1);
    };
    const auto ready = [&] {
        return activity->touchListener->isEnabled() && activity->targetNumber != 0 &&
               activity->pinkBoxes[targetSlot()]->isVisible();
    };
    for (int matched = 1; matched <= SlotCount; ++matched) {
        for (int i = 0; i < 300 && !ready(); ++i) stage.step();
        stage.tap(*activity->smallPictures[targetSlot()]);
        if (activity->matchedCount != matched) {
            state.SkipWithError("a tap on the target's small picture was not a right tap");
            return false;
        }
    }
    for (int i = 0; i < 300 && activity->popupMenu == nullptr; ++i) stage.step();
    if (activity->popupMenu == nullptr) {
        state.SkipWithError("no completion popup");
        return false;
    }
    return true;
}

// The bursts a benchmark started with the screen's own call, and their particles alive.
class Bursts {
public:
    void start(ActivityScene& activity, engine::Vec2 point) {
        activity.CallPartical(point, BurstFile);
        started_.push_back(activity.particle);
        // A burst removes itself after 3 s; its handle then reads as null.
        std::erase_if(started_, [](const auto& burst) { return burst.get() == nullptr; });
    }
    std::size_t particles() const {
        std::size_t count = 0;
        for (const auto& burst : started_) {
            if (const engine::ParticleSystem* system = burst.get()) {
                count += system->particles().size();
            }
        }
        return count;
    }

private:
    std::vector<engine::NodeHandle<engine::ParticleSystem>> started_;
};

// Frame times of a run: the median, the 95th percentile and the slowest, in milliseconds.
void reportFrames(benchmark::State& state, std::vector<double> frames) {
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    const auto at = [&frames](double share) {
        return frames[static_cast<std::size_t>(share * static_cast<double>(frames.size() - 1))];
    };
    state.counters["p50_ms"] = at(0.5);
    state.counters["p95_ms"] = at(0.95);
    state.counters["max_ms"] = frames.back();
}

// A frame step and its drawing timed in each iteration, after the frame's input, untimed.
// Counters: the bursts' particles a frame, the frame-time spread.
template <class Input>
void timeFrames(benchmark::State& state, Stage& stage, const Bursts& bursts, Input input) {
    std::vector<double> frames;
    double particles = 0;
    for (auto _ : state) {
        input();
        const auto start = Clock::now();
        stage.stepAndDraw();
        const double ms = millisecondsSince(start);
        frames.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
        particles += static_cast<double>(bursts.particles());
    }
    benchmark::DoNotOptimize(stage.canvas.pixel(540, 960));
    state.counters["particles"] =
        particles / static_cast<double>(std::max<std::size_t>(frames.size(), 1));
    reportFrames(state, std::move(frames));
}

// The change of screen whose set-up ran from `start` to now: draws its first frame and
// waits for the pictures that frame did not draw; the whole is the iteration's time.
class ChangeTimes {
public:
    void finish(Stage& stage, benchmark::State& state, Clock::time_point start) {
        const double setUp = millisecondsSince(start);
        stage.canvas.draw(stage.engine);
        const double drawn = millisecondsSince(start);
        stage.waitForEveryPicture();
        const double total = millisecondsSince(start);
        setUp_ += setUp;
        draw_ += drawn - setUp;
        undrawn_ += total - drawn;
        totals_.push_back(total);
        state.SetIterationTime(total / 1000.0);
    }
    // Means of the parts, and the spread of the whole.
    void report(benchmark::State& state) {
        const auto n = static_cast<double>(std::max<std::size_t>(totals_.size(), 1));
        state.counters["setup_ms"] = setUp_ / n;
        state.counters["draw_ms"] = draw_ / n;
        state.counters["undrawn_ms"] = undrawn_ / n;
        reportFrames(state, std::move(totals_));
    }

private:
    double setUp_ = 0;
    double draw_ = 0;
    double undrawn_ = 0;
    std::vector<double> totals_;
};

// Tapping card 1 of the level map, which opens the first activity 0.4 s later: the frame in
// which that happens, timed from the start of its frame step to the end of its drawing. The
// step empties the texture cache, runs the activity's create (its set-up, which reads its
// pictures and posts their decodes to the pool) and puts the new scene in place of the map;
// the drawing waits for the pixels of what it draws, and then the two pictures it does not
// draw yet (the hidden tick frame, the music button's "on" picture) are waited for too, so
// that every picture of the set-up is decoded. The level map is built anew before each change and
// drawn for a few frames, untimed. Counters: means of the set-up (the frame step), the drawing and
// the wait for the pictures not drawn; the spread of the whole.
void levelMapToActivity(benchmark::State& state) {
    Stage stage;
    ChangeTimes times;
    for (auto _ : state) {
        SceneManager::OnLevelScreen();
        stage.runDrawn(5 * Frame);
        LevelScreen* map = stage.screen<LevelScreen>();
        if (map == nullptr) {
            state.SkipWithError("no level map");
            break;
        }
        stage.tap(*map->levelCards[0]);
        bool changed = false;
        for (int i = 0; i < 60 && !changed; ++i) {
            const auto start = Clock::now();
            stage.step();
            changed = stage.screen<PlayArea>() != nullptr;
            if (changed) {
                times.finish(stage, state, start);
            } else {
                stage.canvas.draw(stage.engine);
            }
        }
        if (!changed) {
            state.SkipWithError("card 1 opened no activity");
            break;
        }
    }
    benchmark::DoNotOptimize(stage.canvas.pixel(540, 960));
    times.report(state);
}
BENCHMARK(levelMapToActivity)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

// One frame of the first activity in play, two seconds in (the target shown, no slot
// solved): its frame step and its drawing. Whenever the side-button column comes to rest,
// input is on again and a tap on the settings button opens or folds it (1.2 s, 1.5 s), and
// a burst starts at the point where a right tap puts its own, by the screen's own call: in
// play the two cannot start together, as each turns input off until it is over. A burst's
// particles are gone about 1.5 s into its 3 s, so every frame has the column moving and
// most have a burst of up to 60 particles. Counters: particles a frame, frame-time spread.
void activityPlayFrame(benchmark::State& state) {
    Stage stage;
    SceneManager::OnPlayArea();
    stage.run(2.0f);
    ActivityScene* activity = stage.screen<ActivityScene>();
    if (activity == nullptr || !activity->touchListener->isEnabled()) {
        state.SkipWithError("the activity is not in play");
        return;
    }
    const engine::Vec2 burstAt =
        GetPositionMinCompass(BurstPoint, activity->scaleX, activity->scaleMin);
    stage.canvas.draw(stage.engine);
    Bursts bursts;
    timeFrames(state, stage, bursts, [&] {
        if (activity->touchListener->isEnabled()) {
            stage.tap(*activity->settingsButton);
            bursts.start(*activity, burstAt);
        }
    });
}
BENCHMARK(activityPlayFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// One frame of the completion popup (shade, turning circle, panel with its label and three
// items) over the first activity's finished board, played to its end by eight right taps,
// half a second after the popup came: its frame step and its drawing. Two bursts run at
// once, by the screen's own call, at the right tap's burst point and its mirror image, and
// start again whenever the two have no particle left (in play the last burst goes as the
// popup comes). Counters: particles a frame, frame-time spread.
void popupFrame(benchmark::State& state) {
    Stage stage;
    SceneManager::OnPlayArea();
    if (!playToPopup(stage, state)) return;
    ActivityScene* activity = stage.screen<ActivityScene>();
    stage.runDrawn(0.5f);
    const engine::Vec2 points[] = {
        GetPositionMinCompass(BurstPoint, activity->scaleX, activity->scaleMin),
        GetPositionMinCompass(MirroredBurstPoint, activity->scaleX, activity->scaleMin)};
    Bursts bursts;
    timeFrames(state, stage, bursts, [&] {
        if (bursts.particles() == 0) {
            for (const engine::Vec2 point : points) bursts.start(*activity, point);
        }
    });
}
BENCHMARK(popupFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

// The popup's Next on the first activity's finished board to the second activity: timed
// from the tap (down and up: the item reacts on up, empties the texture cache and runs the
// next activity's create) through the next frame step (the new scene takes the place of the
// old, which goes with its whole tree) to the end of its drawing and of the decodes of
// every picture of the new screen. Before each change the first activity is built anew and
// played to its popup, untimed, its last half second drawn. Counters as levelMapToActivity,
// the set-up here the tap and the frame step.
void popupNextToActivity(benchmark::State& state) {
    Stage stage;
    ChangeTimes times;
    for (auto _ : state) {
        SceneManager::OnPlayArea();
        if (!playToPopup(stage, state)) break;
        stage.runDrawn(0.5f);
        ActivityScene* activity = stage.screen<ActivityScene>();
        const auto start = Clock::now();
        stage.tap(*activity->nextItem);
        stage.step();
        if (stage.screen<Alphabets>() == nullptr) {
            state.SkipWithError("Next opened no second activity");
            break;
        }
        times.finish(stage, state, start);
    }
    benchmark::DoNotOptimize(stage.canvas.pixel(540, 960));
    times.report(state);
}
BENCHMARK(popupNextToActivity)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
