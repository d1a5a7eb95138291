// The desktop host's drawing on the game's own screens at 1080 x 1920, offscreen with SDL's
// software renderer on one thread: a frame of the title screen, a change of screen up to
// its first drawn frame, and a screenshot written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/SceneManager.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "sdl/OffscreenCanvas.hpp"
#include "sdl/TextRenderer.hpp"

namespace {

constexpr float Frame = 1.0f / 60.0f;

// An engine at 1080 x 1920 over the generated assets, with the game's log kept quiet (it
// has no Java machine here, and says so for every host call).
struct Stage {
    Stage() : engine({1080, 1920}), text(PM_ASSET_DIR), canvas(1080, 1920, text) {
        engine::setLogSink([](engine::LogPriority, std::string_view, std::string_view) {});
        engine.textureCache().setAssetRoot(PM_ASSET_DIR);
    }
    ~Stage() { engine::setLogSink({}); }

    void run(float seconds) {
        for (float t = 0; t < seconds; t += Frame) engine.frameStep(Frame);
    }

    engine::Engine engine;
    host::TextRenderer text;
    host::OffscreenCanvas canvas;
};

// The title screen two seconds in: the title waving in its grid, 13 stars turning and
// scaling, the splash layers over the whole window.
void titleScreenFrame(benchmark::State& state) {
    Stage stage;
    SceneManager::OnMainMenu();
    stage.run(2.0f);
    stage.canvas.draw(stage.engine);  // the pictures' first upload is not part of a frame
    for (auto _ : state) {
        state.PauseTiming();
        stage.engine.frameStep(Frame);
        state.ResumeTiming();
        stage.canvas.draw(stage.engine);
    }
    benchmark::DoNotOptimize(stage.canvas.pixel(540, 960));
}
BENCHMARK(titleScreenFrame)->Unit(benchmark::kMillisecond);

// From the call of the screen's entry (which empties the texture cache) through its set-up
// with its picture loads to its first frame drawn, SDL textures made anew.
template <void (*Entry)()>
void screenChange(benchmark::State& state) {
    Stage stage;
    Entry();
    stage.engine.frameStep(Frame);
    stage.canvas.draw(stage.engine);
    for (auto _ : state) {
        Entry();
        stage.engine.frameStep(Frame);
        stage.canvas.draw(stage.engine);
    }
    benchmark::DoNotOptimize(stage.canvas.pixel(540, 960));
}
BENCHMARK_TEMPLATE(screenChange, SceneManager::OnMainMenu)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_TEMPLATE(screenChange, SceneManager::OnLevelScreen)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A 1080 x 1920 frame of the title screen written as a PNG; arg 0 the fast setting, 1
// libpng's default.
void screenshot(benchmark::State& state) {
    Stage stage;
    SceneManager::OnMainMenu();
    stage.run(2.0f);
    stage.canvas.draw(stage.engine);
    const auto file = std::filesystem::temp_directory_path() / "pm-bench-screenshot.png";
    const auto effort = state.range(0) == 0 ? host::PngEffort::Fast : host::PngEffort::Default;
    std::string error;
    for (auto _ : state) {
        if (!stage.canvas.writePng(file, error, effort)) state.SkipWithError(error.c_str());
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove(file);
}
BENCHMARK(screenshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
