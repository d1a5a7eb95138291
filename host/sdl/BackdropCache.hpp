#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sdl/ParticleDrawer.hpp"
#include "sdl/SdlHandles.hpp"
#include "sdl/TextureCopy.hpp"

namespace host {

// The backdrop of a software renderer: of the copies a frame begins with (its run of copies
// and particle batches, up to the first thing that is neither), those that repeat the frames
// before and that nothing drawn before them and not kept covers, kept as one opaque picture
// over the cleared output while they cover at least half of it. A frame whose run has them
// again gets the one picture first and then, in their order, the copies of the run that are
// not kept: the same pixels, as none of those covers a kept copy that came after it.
//
// Particle batches move, and may come between kept copies (bursts under a still shade): a
// backdrop that stands for copies after a batch also keeps the output as it was before the
// first batch. Where the batches fall, that is put back, and the batches and the kept copies
// after it are drawn again there alone, in their order; the kept copies after a batch are
// copied at their own size, so that a part of one is drawn to the pixel as the whole is.
// The output is cleared only when the backdrop does not cover it.
class BackdropCache {
public:
    explicit BackdropCache(SDL_Renderer* renderer);
    BackdropCache(const BackdropCache&) = delete;
    BackdropCache& operator=(const BackdropCache&) = delete;

    // Starts frame number `frame` at the output's size: the output is cleared (to opaque
    // black) before anything is drawn into it, unless the backdrop covers it. Its copies
    // count towards a backdrop only when `enabled`. A kept backdrop of another size goes.
    void beginFrame(std::uint64_t frame, int outputWidth, int outputHeight, bool enabled);
    // Draws the copy, or holds it back while the frame's copies may still match the backdrop.
    void submit(const TextureCopy& copy);
    // The same for a batch of particles; a held one is copied.
    void submit(const ParticleBatch& batch);
    // Anything but a copy or a particle batch (a grid, another target, the statistics) ends
    // the run that a backdrop may stand for; the output is cleared by then.
    void endRun();
    // After the frame's tree: plans the capture of the copies to keep, when they are worth it.
    void endFrame();

    // How many copies the kept backdrop stands for (0: none).
    std::size_t copyCount() const { return backdropCopies_.size(); }
    // How many of those come after a particle batch (0 when none does); for tests.
    std::size_t copiesOverBatches() const {
        return underAt_ < backdropCopies_.size() ? backdropCopies_.size() - underAt_ : 0;
    }

private:
    enum class Plan { None, Use, Capture };
    static constexpr std::size_t None = static_cast<std::size_t>(-1);
    // What a frame holds back while its plan lasts, in its order.
    struct Held {
        TextureCopy copy;
        bool kept = false;   // one the plan stands for; `index` is its place in the plan
        bool batch = false;  // a particle batch; `index` is its place in heldBatches_
        std::size_t index = None;
    };

    void draw(const TextureCopy& copy);
    void draw(const ParticleBatch& batch);
    // The part of a copy (at its own size) that falls within `area`.
    void drawPart(const TextureCopy& copy, const SDL_Rect& area);
    void holdBatch(const ParticleBatch& batch);
    void clearIfPending();
    // The plan no longer holds: what was held back is drawn in its order.
    void abandonPlan();
    void completePlan();
    // Reads the output back into `into` (made when missing); false when it cannot.
    bool readOutput(TextureHandle& into);
    void capture();
    // Where the held batches fall, as rectangles that overlap none of the others.
    void findHoles();
    bool overlapsPlannedFrom(const SDL_Rect& box, std::size_t first) const;
    // The plan's copies, in order; only while there is a plan.
    const std::vector<TextureCopy>& plannedCopies() const {
        return plan_ == Plan::Use ? backdropCopies_ : captureCopies_;
    }

    SDL_Renderer* renderer_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    std::uint64_t frame_ = 0;
    bool clearPending_ = false;
    TextureHandle backdrop_;
    std::vector<TextureCopy> backdropCopies_;  // what it stands for; empty: none
    std::vector<TextureCopy> captureCopies_;   // planned for the next frame's capture
    // The output before the first particle batch, under the backdrop's copies from underAt_
    // on (None: no copy of the backdrop comes after a batch).
    TextureHandle under_;
    std::size_t underAt_ = None;
    std::size_t captureUnderAt_ = None;  // the same, for the capture under way
    Plan plan_ = Plan::None;
    std::vector<SDL_Rect> plannedBoxes_;
    std::size_t matched_ = 0;  // planned copies met so far this frame
    std::vector<Held> held_;
    std::vector<ParticleBatch> heldBatches_;  // their memory kept from frame to frame
    std::size_t heldBatchCount_ = 0;
    std::vector<SDL_Rect> boxes_;
    std::vector<SDL_Rect> holes_;
    std::vector<TextureCopy> frameCopies_;  // this frame's run of copies so far
    std::size_t frameFirstBatch_ = None;    // how many of them came before its first batch
    std::vector<TextureCopy> lastCopies_;   // the last frame's run
    // The frame in which a copy of each identity last changed: what changed lately is not
    // kept, so that a blinking eye does not throw the backdrop away at each blink.
    std::unordered_map<std::uint64_t, std::uint64_t> changedAt_;
    std::vector<std::uint32_t> backdropPixels_;
    bool inRun_ = false;
    std::uint64_t lastCapture_ = 0;
};

}  // namespace host
