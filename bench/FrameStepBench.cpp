// The engine's own costs, without drawing:
//   frameStep/N             one frame step of a scene of N pictures, each repeating a move, a
//                           scale and a call-back without end
//   plainStructs/N          the same arithmetic over N plain structs, one loop: what a frame
//                           step could cost at the least
//   frameStepAgainstPlain/N both side by side, in turns; the ratio counter is the frame
//                           step's median over the loop's (goal: within 5 at 1,000 and 100,000)
//   buildScene/N            N pictures added with z values in no order, each starting an
//                           action and a timer
//   replaceScene/N          the frame step that puts an empty scene in place of such a scene
//                           of N pictures: the old one leaves the stage, stops its actions and
//                           timers and goes with its whole tree (goal: 100,000 under 100 ms)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Action.hpp"
#include "engine/Engine.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr float Frame = 1.0f / 60.0f;

double microsecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::shared_ptr<engine::Texture> benchTexture() {
    static const std::vector<std::uint8_t> pixels(100 * 100 * 4, 200);
    return engine::Texture::fromPixels("bench.png", 100, 100, pixels.data());
}

float moveSeconds(int i) { return 0.5f + 0.001f * static_cast<float>(i % 1000); }

// A running scene of `count` pictures, each repeating a move, a scale and a call-back.
class PictureScene {
public:
    PictureScene(engine::Engine& engine, int count) {
        auto scene = engine::Scene::create();
        engine::Scene* stage = scene.get();
        engine.runFirstScene(std::move(scene));
        engine.frameStep(0.0f);
        const auto texture = benchTexture();
        for (int i = 0; i < count; ++i) {
            auto* p = stage->addChild(std::make_unique<engine::Picture>(texture), i % 7);
            const auto f = static_cast<float>(i % 1000);
            p->setPosition(f, f);
            p->runAction(engine::repeatForever(engine::sequence(
                engine::moveTo(moveSeconds(i), {f + 100, f}), engine::scaleTo(0.3f, 1.5f),
                engine::callBack([this] { ++calls; }))));
        }
        engine.frameStep(Frame);
    }
    long calls = 0;
};

// The same pictures as plain structs, and the same arithmetic: each round a move to a point,
// then a scale, then a call; the time past a round's end carries into the next.
class PlainStructs {
public:
    explicit PlainStructs(int count) {
        for (int i = 0; i < count; ++i) {
            const auto f = static_cast<float>(i % 1000);
            items_.push_back({f, f, 1, f, f, 1, f + 100, f, moveSeconds(i), 0});
        }
    }
    void step(float delta) {
        for (Item& item : items_) {
            item.elapsed += delta;
            const double round = static_cast<double>(item.moveSeconds) + 0.3;
            while (item.elapsed >= round) {
                item.x = item.toX, item.y = item.toY, item.scale = 1.5f;
                ++calls;
                item.elapsed -= round;
                item.fromX = item.x, item.fromY = item.y, item.fromScale = item.scale;
            }
            const auto t = static_cast<float>(item.elapsed);
            if (t < item.moveSeconds) {
                const float share = t / item.moveSeconds;
                item.x = item.fromX + (item.toX - item.fromX) * share;
                item.y = item.fromY + (item.toY - item.fromY) * share;
            } else {
                item.x = item.toX, item.y = item.toY;
                const float share = (t - item.moveSeconds) / 0.3f;
                item.scale = item.fromScale + (1.5f - item.fromScale) * share;
            }
        }
    }
    const void* data() const { return items_.data(); }
    long calls = 0;

private:
    struct Item {
        float x, y, scale;
        float fromX, fromY, fromScale;
        float toX, toY;
        float moveSeconds;
        double elapsed;
    };
    std::vector<Item> items_;
};

void frameStep(benchmark::State& state) {
    engine::Engine engine({1080, 1920});
    PictureScene scene(engine, static_cast<int>(state.range(0)));
    for (auto _ : state) engine.frameStep(Frame);
    benchmark::DoNotOptimize(scene.calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(frameStep)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void plainStructs(benchmark::State& state) {
    PlainStructs items(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        items.step(Frame);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(items.calls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(plainStructs)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Rounds of 20 frames each way, in turns, so that both see the same moments of a shared
// machine; times in microseconds a frame.
void frameStepAgainstPlain(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::Engine engine({1080, 1920});
    PictureScene scene(engine, count);
    PlainStructs items(count);
    std::vector<double> engineTimes, plainTimes;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < 20; ++i) engine.frameStep(Frame);
        engineTimes.push_back(microsecondsSince(start) / 20);
        start = Clock::now();
        for (int i = 0; i < 20; ++i) {
            items.step(Frame);
            benchmark::ClobberMemory();
        }
        plainTimes.push_back(microsecondsSince(start) / 20);
    }
    benchmark::DoNotOptimize(scene.calls + items.calls);
    state.counters["engine_us"] = median(engineTimes);
    state.counters["plain_us"] = median(plainTimes);
    state.counters["ratio"] = median(engineTimes) / std::max(median(plainTimes), 1e-9);
}
BENCHMARK(frameStepAgainstPlain)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A scene of `count` pictures with z values in no order, each with a run and a timer.
std::unique_ptr<engine::Scene> buildScene(int count, long& calls) {
    auto scene = engine::Scene::create();
    const auto texture = benchTexture();
    std::uint32_t z = 12345;
    for (int i = 0; i < count; ++i) {
        z = z * 1664525u + 1013904223u;
        auto* p = scene->addChild(std::make_unique<engine::Picture>(texture),
                                  static_cast<int>(z >> 16) % 1000);
        p->runAction(engine::repeatForever(engine::rotateBy(1.0f, 90.0f)));
        p->schedule([&calls](float) { ++calls; }, 0.5f);
    }
    return scene;
}

void buildScene(benchmark::State& state) {
    engine::Engine engine({1080, 1920});
    long calls = 0;
    for (auto _ : state) {
        auto scene = buildScene(static_cast<int>(state.range(0)), calls);
        benchmark::DoNotOptimize(scene->children().data());
        state.PauseTiming();
        scene.reset();
        engine.frameStep(Frame);  // lets go of the stopped runs and timers
        state.ResumeTiming();
    }
}
BENCHMARK(buildScene)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void replaceScene(benchmark::State& state) {
    engine::Engine engine({1080, 1920});
    long calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine.replaceScene(buildScene(static_cast<int>(state.range(0)), calls));
        engine.frameStep(Frame);
        engine.frameStep(Frame);
        engine.replaceScene(engine::Scene::create());
        state.ResumeTiming();
        engine.frameStep(Frame);
    }
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(replaceScene)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
