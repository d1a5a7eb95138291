// One frame step of a scene of 1,000 pictures, each repeating a move, a scale and a
// call-back without end.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Action.hpp"
#include "engine/Engine.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"

namespace {

void frameStepOfAThousandPictures(benchmark::State& state) {
    engine::Engine engine({1080, 1920});
    auto scene = engine::Scene::create();
    engine::Scene* stage = scene.get();
    engine.runFirstScene(std::move(scene));
    engine.frameStep(0.0f);

    std::vector<std::uint8_t> pixels(100 * 100 * 4, 200);
    auto texture = engine::Texture::fromPixels("bench.png", 100, 100, pixels.data());
    long calls = 0;
    for (int i = 0; i < 1000; ++i) {
        auto* p = stage->addChild(std::make_unique<engine::Picture>(texture), i % 7);
        const auto f = static_cast<float>(i);
        p->setPosition(f, f);
        p->runAction(engine::repeatForever(engine::sequence(
            engine::moveTo(0.5f + 0.001f * f, {f + 100, f}), engine::scaleTo(0.3f, 1.5f),
            engine::callBack([&calls] { ++calls; }))));
    }
    engine.frameStep(1.0f / 60);
    for (auto _ : state) {
        engine.frameStep(1.0f / 60);
    }
    benchmark::DoNotOptimize(calls);
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(frameStepOfAThousandPictures)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
