// A bare SDL loop that draws what the game's frames draw, against the engine and its drawer,
// at 1080 x 1920 on SDL's software renderer, offscreen:
//   bareLoop/title, bareLoop/activity            the bare loop alone
//   engineAgainstBare/title, .../activity        both side by side, in turns of 20 frames;
//                                                the ratio counter is the engine's median frame
//                                                over the bare loop's (goal: within 1.2)
// The scenes are the title screen two seconds in (the pulsing Play button, the title waving
// in its grid, 13 stars turning) and the first activity in play (its side-button column
// opening and folding, a burst at the right tap's point whenever input is on, as in
// ActivityBench's activityPlayFrame). Before timing, 240 frames of the game are recorded: for
// each frame, every picture's place on the output as the drawer places it (CopyPlacement),
// and every burst's quads. The bare loop then draws those frames again and again: the
// pictures that stand still through all recorded frames and under nothing that moves
// flattened into one opaque picture, the others copied from copies made beforehand at the
// sizes they are drawn at (below 128 x 128 pixels, and turned, from the picture at its own
// size, as the drawer does), the bursts' quads through SDL_RenderGeometry. The title waving in
// its grid is drawn at the places the wave gives its cells, by the drawer's own warp on the
// processor (GridWarp::warpCells) from the grid's vertices as they stood: SDL has no call for
// it (its triangles are ten times slower), and a flat copy would not draw the same pictures
// at the same places. A frame of the engine is its frame step and its drawing; of the bare
// loop its drawing. The differing counter is the share of pixels that differ between the two
// in the last recorded frame, as both draw it (0: the same pictures at the same places).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "activities/ActivityScene.hpp"
#include "app/SceneManager.hpp"
#include "engine/Engine.hpp"
#include "engine/GridNode.hpp"
#include "engine/ParticleSystem.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "screens/ScreenFrame.hpp"
#include "sdl/CopyPlacement.hpp"
#include "sdl/GridWarp.hpp"
#include "sdl/OffscreenCanvas.hpp"
#include "sdl/ParticleDrawer.hpp"
#include "sdl/PictureStretch.hpp"
#include "sdl/SdlHandles.hpp"
#include "sdl/SdlTextures.hpp"
#include "support/DrawnGame.hpp"
#include "support/Taps.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Width = 1080;
constexpr int Height = 1920;
constexpr float Frame = 1.0f / 60.0f;
constexpr int RecordedFrames = 240;
constexpr int ScaledCopyMinArea = 128 * 128;  // as the drawer

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(share * static_cast<double>(values.size() - 1))];
}

// One thing a frame draws: a picture's copy, or a burst's quads.
struct Op {
    std::shared_ptr<engine::Texture> texture;  // null or empty: a burst of plain squares
    host::TextureCopy copy;                    // its place, blend and alpha
    std::vector<SDL_Vertex> vertices;          // a burst: not empty
    std::vector<int> indices;
    // A picture waving in a grid: the grid as it stood, where its cells go, the picture's
    // place at rest.
    std::shared_ptr<engine::GridNode> grid;
    engine::Affine gridToTarget;
    host::CellSpan span{};
    SDL_FRect area{};
    SDL_Rect box{};  // what it covers, in whole pixels

    bool isBurst() const { return !vertices.empty(); }
    bool isGrid() const { return grid != nullptr; }
    auto key() const {
        const SDL_Rect& d = copy.dst;
        const SDL_FRect& f = copy.dstF;
        return std::make_tuple(texture.get(), copy.turned, d.x, d.y, d.w, d.h, f.x, f.y, f.w, f.h,
                               copy.angle, static_cast<int>(copy.flip),
                               static_cast<int>(copy.blend), copy.alpha);
    }
};
using FrameOps = std::vector<Op>;

// A grid with one picture, as the title waves: its cells over the picture's place, as the
// drawer warps them. False for any other grid.
bool recordGrid(const engine::GridNode& grid, const engine::Affine& m, FrameOps& out) {
    if (grid.children().size() != 1) return false;
    const auto* picture = dynamic_cast<const engine::Picture*>(grid.children().front().get());
    if (picture == nullptr || !picture->children().empty()) return false;
    Op op;
    op.texture = picture->texture();
    if (op.texture->isEmpty() || op.texture->pixels() == nullptr) return false;
    const engine::Size size = grid.contentSize();
    const float cellW = size.width / static_cast<float>(grid.gridCols());
    const float cellH = size.height / static_cast<float>(grid.gridRows());
    const engine::Rect rest = picture->boundingBox();
    op.span = {std::clamp(static_cast<int>(std::floor(rest.minX() / cellW)), 0, grid.gridCols()),
               std::clamp(static_cast<int>(std::ceil(rest.maxX() / cellW)), 0, grid.gridCols()),
               std::clamp(static_cast<int>(std::floor(rest.minY() / cellH)), 0, grid.gridRows()),
               std::clamp(static_cast<int>(std::ceil(rest.maxY() / cellH)), 0, grid.gridRows())};
    const engine::Rect placed =
        (m * picture->nodeToParentTransform()).apply(engine::Rect{{0, 0}, picture->contentSize()});
    op.area = {placed.minX(), placed.minY(), placed.size.width, placed.size.height};
    op.copy.alpha = static_cast<std::uint8_t>(picture->opacity() * grid.opacity() / 255);
    op.gridToTarget = m;
    op.grid = std::make_shared<engine::GridNode>();
    op.grid->setContentSize(size);
    op.grid->setGrid(grid.gridCols(), grid.gridRows());
    for (int i = 0; i <= grid.gridCols(); ++i) {
        for (int j = 0; j <= grid.gridRows(); ++j) op.grid->setVertex(i, j, grid.vertex(i, j));
    }
    // What its cells may cover: the place at rest and a margin for the wave.
    op.box = {static_cast<int>(placed.minX()) - 40, static_cast<int>(placed.minY()) - 40,
              static_cast<int>(placed.size.width) + 80, static_cast<int>(placed.size.height) + 80};
    out.push_back(std::move(op));
    return true;
}

// What the drawer would draw of the tree, in its order.
void record(const engine::Node& node, const engine::Affine& toTarget, FrameOps& out) {
    if (!node.isVisible()) return;
    const engine::Affine m = toTarget * node.nodeToParentTransform();
    if (const auto* grid = dynamic_cast<const engine::GridNode*>(&node)) {
        if (grid->hasGrid() && recordGrid(*grid, m, out)) return;
    } else if (const auto* picture = dynamic_cast<const engine::Picture*>(&node)) {
        const engine::Size size = picture->contentSize();
        Op op;
        op.texture = picture->texture();
        if (!op.texture->isEmpty() && op.texture->pixels() != nullptr && picture->opacity() > 0 &&
            host::placeCopy(m, size.width, size.height, Width, Height, op.copy)) {
            op.copy.alpha = picture->opacity();
            const engine::Texture& t = *op.texture;
            const bool opaque = host::isOpaque(t.pixels(), t.width(), t.height());
            op.copy.blend =
                opaque && picture->opacity() == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
            if (op.copy.turned) {
                const SDL_FRect& f = op.copy.dstF;
                const float half = std::hypot(f.w, f.h) / 2;
                const float cx = f.x + f.w / 2, cy = f.y + f.h / 2;
                op.box = {static_cast<int>(cx - half) - 1, static_cast<int>(cy - half) - 1,
                          static_cast<int>(2 * half) + 3, static_cast<int>(2 * half) + 3};
            } else {
                op.box = op.copy.dst;
            }
            out.push_back(std::move(op));
        }
    } else if (const auto* system = dynamic_cast<const engine::ParticleSystem*>(&node)) {
        Op op;
        op.texture = system->texture();
        host::ParticleDrawer::collectQuads(*system, m, Width, Height, op.vertices, op.indices);
        if (!op.vertices.empty()) {
            float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
            for (const SDL_Vertex& v : op.vertices) {
                x0 = std::min(x0, v.position.x), y0 = std::min(y0, v.position.y);
                x1 = std::max(x1, v.position.x), y1 = std::max(y1, v.position.y);
            }
            op.box = {static_cast<int>(x0) - 1, static_cast<int>(y0) - 1,
                      static_cast<int>(x1 - x0) + 3, static_cast<int>(y1 - y0) + 3};
            out.push_back(std::move(op));
        }
    }
    for (const auto& child : node.children()) record(*child, m, out);
}

// The bare loop: its own surface and renderer, the copies made before the loop, the still
// pictures flattened.
class BareLoop {
public:
    explicit BareLoop(std::vector<FrameOps> frames) : frames_(std::move(frames)) {
        surface_.reset(
            SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888));
        renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
        textures_ = std::make_unique<host::SdlTextures>(renderer_.get());
        warp_ = std::make_unique<host::GridWarp>(renderer_.get(), *textures_);
        findStill();
        for (FrameOps& ops : frames_) {
            for (Op& op : ops) prepare(op);
        }
        flatten();
    }

    void drawNext() {
        const FrameOps& ops = frames_[next_];
        next_ = (next_ + 1) % frames_.size();
        SDL_Renderer* r = renderer_.get();
        SDL_RenderCopy(r, flat_.get(), nullptr, nullptr);
        for (const Op& op : ops) {
            if (flattened_.count(op.key()) != 0) continue;
            draw(op);
        }
        SDL_RenderFlush(r);
    }
    std::uint32_t pixel(int x, int y) const {
        return reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(surface_->pixels) +
            static_cast<std::ptrdiff_t>(y) * surface_->pitch)[x];
    }
    void restart(std::size_t frame) { next_ = frame % frames_.size(); }
    std::size_t flattenedCount() const { return flattened_.size(); }

private:
    using Key = decltype(std::declval<Op>().key());

    static bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    }

    // Still: the same copy in every recorded frame. Flattened: still, and under nothing of
    // any frame that is not flattened itself.
    void findStill() {
        std::map<Key, int> seen;
        for (const FrameOps& ops : frames_) {
            for (const Op& op : ops) {
                if (!op.isBurst() && !op.isGrid()) ++seen[op.key()];
            }
        }
        for (const auto& [key, count] : seen) {
            if (count == static_cast<int>(frames_.size())) flattened_.insert(key);
        }
        for (bool changed = true; changed;) {
            changed = false;
            for (const FrameOps& ops : frames_) {
                std::vector<SDL_Rect> moving;
                for (const Op& op : ops) {
                    const bool flat = flattened_.count(op.key()) != 0;
                    if (flat && std::none_of(moving.begin(), moving.end(), [&](const SDL_Rect& m) {
                            return overlap(m, op.box);
                        })) {
                        continue;
                    }
                    if (flat) {
                        flattened_.erase(op.key());
                        changed = true;
                    }
                    moving.push_back(op.box);
                }
            }
        }
    }

    SDL_Texture* original(const engine::Texture& texture) {
        auto& made = originals_[&texture];
        if (!made) made = copyOf(texture, texture.width(), texture.height());
        return made.get();
    }
    SDL_Texture* scaled(const engine::Texture& texture, int w, int h) {
        auto& made = scaled_[{&texture, w, h}];
        if (!made) made = copyOf(texture, w, h);
        return made.get();
    }
    host::TextureHandle copyOf(const engine::Texture& texture, int w, int h) {
        host::TextureHandle made{SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, w, h)};
        void* pixels = nullptr;
        int pitch = 0;
        SDL_LockTexture(made.get(), nullptr, &pixels, &pitch);
        // As the drawer's copies are made.
        host::stretchPicture(texture.pixels(), texture.width(), texture.height(), w, h, 0, h,
                             pixels, pitch, stretchScratch_);
        SDL_UnlockTexture(made.get());
        return made;
    }

    void prepare(Op& op) {
        if (op.isGrid()) return;
        if (op.isBurst()) {
            if (op.texture && !op.texture->isEmpty()) op.copy.texture = original(*op.texture);
            return;
        }
        const SDL_Rect& d = op.copy.dst;
        if (!op.copy.turned && d.w * d.h >= ScaledCopyMinArea) {
            op.copy.texture = scaled(*op.texture, d.w, d.h);
        } else {
            op.copy.texture = original(*op.texture);
        }
    }

    void draw(const Op& op) {
        SDL_Renderer* r = renderer_.get();
        if (op.isGrid()) {
            const engine::Texture& t = *op.texture;
            warp_->warpCells(*op.grid, op.gridToTarget, op.span,
                             {nullptr, t.pixels(), t.width(), t.height(), t.width()}, op.area,
                             op.copy.alpha, Width, Height);
            return;
        }
        if (op.isBurst()) {
            if (op.copy.texture != nullptr) {
                SDL_SetTextureBlendMode(op.copy.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureAlphaMod(op.copy.texture, 255);
            } else {
                SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
            }
            SDL_RenderGeometry(r, op.copy.texture, op.vertices.data(),
                               static_cast<int>(op.vertices.size()), op.indices.data(),
                               static_cast<int>(op.indices.size()));
            return;
        }
        SDL_SetTextureBlendMode(op.copy.texture, op.copy.blend);
        SDL_SetTextureAlphaMod(op.copy.texture, op.copy.alpha);
        if (op.copy.turned) {
            SDL_RenderCopyExF(r, op.copy.texture, nullptr, &op.copy.dstF, op.copy.angle, nullptr,
                              op.copy.flip);
        } else {
            const SDL_Rect source{0, 0, op.copy.dst.w, op.copy.dst.h};
            SDL_RenderCopy(r, op.copy.texture, &source, &op.copy.dst);
        }
    }

    // The flattened pictures drawn once, in order, over black, and kept as one texture.
    void flatten() {
        SDL_Renderer* r = renderer_.get();
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        for (const Op& op : frames_.front()) {
            if (flattened_.count(op.key()) != 0) draw(op);
        }
        SDL_RenderFlush(r);
        flat_.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      Width, Height));
        SDL_UpdateTexture(flat_.get(), nullptr, surface_->pixels, surface_->pitch);
        SDL_SetTextureBlendMode(flat_.get(), SDL_BLENDMODE_NONE);
    }

    std::vector<FrameOps> frames_;
    std::size_t next_ = 0;
    host::SurfaceHandle surface_;
    host::RendererHandle renderer_;
    std::set<Key> flattened_;
    std::map<const engine::Texture*, host::TextureHandle> originals_;
    std::map<std::tuple<const engine::Texture*, int, int>, host::TextureHandle> scaled_;
    host::TextureHandle flat_;
    host::StretchScratch stretchScratch_;
    std::unique_ptr<host::SdlTextures> textures_;  // the warp's, unused
    std::unique_ptr<host::GridWarp> warp_;
};

// The game at 1080 x 1920 over the generated assets, as in ActivityBench.
struct Stage : testsupport::DrawnGame {
    Stage() : DrawnGame(Width, Height, PM_ASSET_DIR, 0) {}

    // Sets up the scene: 0 the title, 1 the first activity in play.
    bool open(int scene) {
        if (scene == 0) {
            SceneManager::OnMainMenu();
            for (int i = 0; i < 120; ++i) engine.frameStep(Frame);
            return true;
        }
        SceneManager::OnPlayArea();
        for (int i = 0; i < 120; ++i) engine.frameStep(Frame);
        activity = testsupport::runningScreen<ActivityScene>(engine);
        if (activity == nullptr) return false;
        burstAt = GetPositionMinCompass({232.0f, 913.0f}, activity->scaleX, activity->scaleMin);
        return true;
    }
    // One frame's input, then its step.
    void step() {
        if (activity != nullptr && activity->touchListener->isEnabled()) {
            testsupport::tapNode(engine, *activity->settingsButton);
            activity->CallPartical(burstAt, "explosion_0.plist");
        }
        engine.frameStep(Frame);
    }
    FrameOps ops() const {
        FrameOps out;
        const engine::Affine worldToOutput{1, 0, 0, -1, 0, static_cast<float>(Height)};
        if (const engine::Scene* scene = engine.runningScene()) record(*scene, worldToOutput, out);
        return out;
    }

    ActivityScene* activity = nullptr;
    engine::Vec2 burstAt;
};

// The stage set up, and the next RecordedFrames frames of it recorded, stepped and drawn.
std::vector<FrameOps> recordFrames(Stage& stage) {
    std::vector<FrameOps> frames;
    for (int i = 0; i < RecordedFrames; ++i) {
        stage.step();
        stage.canvas.draw(stage.engine);
        frames.push_back(stage.ops());
    }
    return frames;
}

void bareLoop(benchmark::State& state) {
    Stage stage;
    if (!stage.open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no activity");
        return;
    }
    BareLoop bare(recordFrames(stage));
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        bare.drawNext();
        times.push_back(millisecondsSince(start));
        state.SetIterationTime(times.back() / 1000.0);
    }
    state.counters["p50_ms"] = percentile(times, 0.5);
    state.counters["p90_ms"] = percentile(times, 0.9);
    state.counters["flattened"] = static_cast<double>(bare.flattenedCount());
}
BENCHMARK(bareLoop)
    ->ArgName("scene")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

void engineAgainstBare(benchmark::State& state) {
    Stage stage;
    if (!stage.open(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no activity");
        return;
    }
    BareLoop bare(recordFrames(stage));
    // The last recorded frame as both draw it.
    bare.restart(RecordedFrames - 1);
    bare.drawNext();
    long differing = 0;
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) differing += stage.canvas.pixel(x, y) != bare.pixel(x, y);
    }
    std::vector<double> engineTimes, bareTimes;
    for (auto _ : state) {
        // The engine goes on from the recorded frames; the bare loop draws them again.
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            stage.step();
            stage.canvas.draw(stage.engine);
            engineTimes.push_back(millisecondsSince(start));
        }
        for (int i = 0; i < 20; ++i) {
            const auto start = Clock::now();
            bare.drawNext();
            bareTimes.push_back(millisecondsSince(start));
        }
    }
    const double engineMedian = percentile(engineTimes, 0.5);
    const double bareMedian = percentile(bareTimes, 0.5);
    state.counters["engine_p50_ms"] = engineMedian;
    state.counters["engine_p10_ms"] = percentile(engineTimes, 0.1);
    state.counters["engine_p90_ms"] = percentile(engineTimes, 0.9);
    state.counters["bare_p50_ms"] = bareMedian;
    state.counters["bare_p10_ms"] = percentile(bareTimes, 0.1);
    state.counters["bare_p90_ms"] = percentile(bareTimes, 0.9);
    state.counters["ratio"] = engineMedian / std::max(bareMedian, 1e-9);
    state.counters["differing"] = static_cast<double>(differing) / (Width * Height);
}
BENCHMARK(engineAgainstBare)
    ->ArgName("scene")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(25);

}  // namespace

BENCHMARK_MAIN();
