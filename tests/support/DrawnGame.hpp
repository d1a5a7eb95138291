#pragma once

// The game drawn offscreen as the desktop host draws it, shared by the tests and the
// benchmarks that play its screens. Header only, so that a benchmark needs the include path
// and nothing more than the game and the drawer.
#include <cstdint>
#include <random>
#include <string_view>
#include <utility>

#include "app/GlobalState.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "platform/Random.hpp"
#include "sdl/OffscreenCanvas.hpp"
#include "sdl/TextRenderer.hpp"

namespace testsupport {

// An engine of the given size over the assets in `assetDir`, text laid out as the host does,
// a fixed random source (the same layouts and targets in every run), PosRandom set (it is
// drawn at load from the real source: the first activity's layout) and the game's log kept
// quiet (it has no Java machine here, and says so for every host call).
struct DrawnGame {
    DrawnGame(int width, int height, const char* assetDir, std::int32_t posRandom)
        : engine({static_cast<float>(width), static_cast<float>(height)}),
          text(assetDir),
          canvas(width, height, text) {
        engine::setLogSink([](engine::LogPriority, std::string_view, std::string_view) {});
        engine.textureCache().setAssetRoot(assetDir);
        engine.setTextMeasurer(
            [this](const engine::TextLabel& label) { return text.measure(label); });
        previousRandom = platform::setRandomSource([this] { return random(); });
        PosRandom = posRandom;
    }
    ~DrawnGame() {
        platform::setRandomSource(std::move(previousRandom));
        engine::setLogSink({});
    }

    engine::Engine engine;
    host::TextRenderer text;
    host::OffscreenCanvas canvas;
    std::mt19937 random{20261227u};
    platform::RandomSource previousRandom;
};

}  // namespace testsupport
