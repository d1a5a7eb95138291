#pragma once

#include <SDL.h>

#include <cstdint>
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

// The backdrop of a software renderer: the copies a frame begins with, when they repeat those
// of the frames before and cover at least half the output (the screen's background layers),
// kept as one opaque picture until one of them changes. A frame that begins with them again
// gets the one picture in their place.
class BackdropCache {
public:
    explicit BackdropCache(SDL_Renderer* renderer);
    BackdropCache(const BackdropCache&) = delete;
    BackdropCache& operator=(const BackdropCache&) = delete;

    // Starts frame number `frame` at the output's size; its copies count towards a backdrop
    // only when `enabled`. A kept backdrop of another size goes.
    void beginFrame(std::uint64_t frame, int outputWidth, int outputHeight, bool enabled);
    // Draws the copy, or holds it back while the frame's copies match the backdrop's.
    void submit(const TextureCopy& copy);
    // Anything but a plain copy (triangles, another target, the statistics) ends the run of
    // copies a backdrop may stand for.
    void endRun();
    // After the frame's tree: plans the capture of the copies it began with, when they are
    // worth keeping.
    void endFrame();

    // How many copies the kept backdrop stands for (0: none).
    std::size_t copyCount() const { return backdropCopies_.size(); }

private:
    void capture(std::size_t count);

    SDL_Renderer* renderer_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    std::uint64_t frame_ = 0;
    TextureHandle backdrop_;
    std::vector<TextureCopy> backdropCopies_;  // what it stands for; empty: none
    std::vector<TextureCopy> pending_;         // copies held back while they match it
    std::vector<TextureCopy> frameCopies_;     // this frame's run of copies so far
    std::vector<TextureCopy> lastCopies_;      // the last frame's run
    std::vector<std::uint32_t> backdropPixels_;
    bool inRun_ = false;
    std::size_t captureAt_ = 0;  // capture after this many copies of this frame
    std::uint64_t lastCapture_ = 0;
};

}  // namespace host
