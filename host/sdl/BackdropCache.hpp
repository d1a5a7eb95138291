#pragma once

#include <SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sdl/SdlHandles.hpp"

namespace host {

// One copy of a texture onto the output, as SDL is asked for it; `identity` names what is
// copied (an engine texture's id, or a label texture's number) for the backdrop.
struct TextureCopy {
    std::uint64_t identity = 0;
    SDL_Texture* texture = nullptr;
    SDL_Rect source{};
    bool whole = true;    // the whole texture, not `source`
    bool turned = false;  // dstF, angle and flip apply; else dst
    SDL_Rect dst{};
    SDL_FRect dstF{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    Uint8 alpha = 255;

    bool sameAs(const TextureCopy& o) const;
};

// Asks SDL for the copy.
void issueCopy(SDL_Renderer* renderer, const TextureCopy& copy);

// What a copy covers on the output, in whole pixels (a turned one: a square around it).
SDL_Rect boxOf(const TextureCopy& copy);

// The backdrop of a software renderer: of the copies a frame begins with (its run of copies,
// up to the first thing that is not a plain copy), those that repeat the frames before and
// that nothing drawn before them and not kept covers, kept as one opaque picture over the
// cleared output while they cover at least half of it. A frame whose run has them again gets
// the one picture first and then, in their order, the copies of the run that are not kept:
// the same pixels, as none of those covers a kept copy that came after it. The output is
// cleared only when the backdrop does not cover it.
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
    // Anything but a plain copy (triangles, another target, the statistics) ends the run of
    // copies a backdrop may stand for; the output is cleared by then.
    void endRun();
    // After the frame's tree: plans the capture of the copies to keep, when they are worth it.
    void endFrame();

    // How many copies the kept backdrop stands for (0: none).
    std::size_t copyCount() const { return backdropCopies_.size(); }

private:
    enum class Plan { None, Use, Capture };
    struct Held {
        TextureCopy copy;
        bool kept;  // one the backdrop stands for
    };

    void draw(const TextureCopy& copy);
    void clearIfPending();
    // The plan no longer holds: what was held back is drawn in its order.
    void abandonPlan();
    void completePlan();
    void capture();
    bool overlapsPlannedFrom(const SDL_Rect& box, std::size_t first) const;

    SDL_Renderer* renderer_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    std::uint64_t frame_ = 0;
    bool clearPending_ = false;
    TextureHandle backdrop_;
    std::vector<TextureCopy> backdropCopies_;  // what it stands for; empty: none
    std::vector<TextureCopy> captureCopies_;   // planned for the next frame's capture
    Plan plan_ = Plan::None;
    const std::vector<TextureCopy>* planned_ = nullptr;  // the plan's copies, in order
    std::vector<SDL_Rect> plannedBoxes_;
    std::size_t matched_ = 0;  // planned copies met so far this frame
    std::vector<Held> held_;
    std::vector<TextureCopy> frameCopies_;  // this frame's run of copies so far
    std::vector<TextureCopy> lastCopies_;   // the last frame's run
    // The frame in which a copy of each identity last changed: what changed lately is not
    // kept, so that a blinking eye does not throw the backdrop away at each blink.
    std::unordered_map<std::uint64_t, std::uint64_t> changedAt_;
    std::vector<std::uint32_t> backdropPixels_;
    bool inRun_ = false;
    std::uint64_t lastCapture_ = 0;
};

}  // namespace host
