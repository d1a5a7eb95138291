#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Drawer.hpp"
#include "engine/Geometry.hpp"
#include "sdl/SdlTextures.hpp"

namespace engine {
class GridNode;
class Node;
class ParticleSystem;
class Picture;
class TextLabel;
}  // namespace engine

namespace host {

class TextRenderer;

// Draws the running scene with one SDL renderer: a window's or a software one over a
// surface, so that a screenshot shows what the window shows. It walks the tree in drawing
// order (a node before its children, children in their kept order); a hidden node hides its
// subtree. Opacity is each node's own, as the engine's nodes do not pass theirs on to their
// children. Pictures and labels are copied as rectangles (turned with SDL_RenderCopyEx,
// which the software renderer does faster and more exactly than triangles); particles go
// through SDL_RenderGeometry; a grid node's children are drawn offscreen and then through
// its cells: triangles where the renderer blends them itself, on the software renderer a
// warp on the processor (see drawGrid).
//
// On the software renderer two things keep a frame within a few milliseconds at
// 1080 x 1920: pictures keep copies at the sizes they are drawn at (SdlTextures), and the
// copies a frame begins with, when they repeat those of the frames before and cover at
// least half the output (the screen's background layers), are kept as one opaque picture,
// the backdrop, until one of them changes.
class SdlDrawer : public engine::Drawer {
public:
    SdlDrawer(SDL_Renderer* renderer, TextRenderer& text);
    ~SdlDrawer() override;
    SdlDrawer(const SdlDrawer&) = delete;
    SdlDrawer& operator=(const SdlDrawer&) = delete;

    // Clears the renderer's output and draws the running scene into it; the caller presents.
    void drawFrame(engine::Engine& engine) override;

    SdlTextures& textures() { return textures_; }
    // Tests: grids as exact triangles on the software renderer too, to compare with the warp.
    void setExactGrid(bool on) { exactGrid_ = on; }
    // How many copies the kept backdrop stands for (0: none); for tests.
    std::size_t backdropCopyCount() const { return backdropCopies_.size(); }

private:
    struct LabelTexture {
        SDL_Texture* texture = nullptr;
        std::uint64_t number = 0;  // tells label textures apart, as ids do pictures
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };

    void drawNode(const engine::Node& node, const engine::Affine& toTarget);
    void drawPicture(const engine::Picture& picture, const engine::Affine& toTarget);
    void drawLabel(const engine::TextLabel& label, const engine::Affine& toTarget);
    void drawParticles(const engine::ParticleSystem& system, const engine::Affine& toTarget);
    void drawGrid(const engine::GridNode& grid, const engine::Affine& toTarget);
    struct CellSpan {
        int i0, i1, j0, j1;  // the cells drawn: i0 <= i < i1, j0 <= j < j1
    };
    struct Pixels {
        const std::uint32_t* argb;  // straight alpha, 0xAARRGGBB; or else
        const std::uint8_t* rgba;   // the engine's byte order
        int width, height, stride;  // stride in pixels
    };
    bool warpOnePicture(const engine::GridNode& grid, const engine::Affine& toTarget,
                        const CellSpan& span);
    // The cells of `span` warped from pixels that show `area` of the target at rest.
    void warpCells(const engine::GridNode& grid, const engine::Affine& toTarget,
                   const CellSpan& span, const Pixels& source, SDL_FRect area,
                   std::uint8_t opacity);
    SDL_Texture* gridTexture(SDL_Texture*& texture, int access, int width, int height);
    void drawStatistics(engine::Engine& engine);

    // One copy onto the output, as SDL is asked for it; `identity` names what is copied
    // (an engine texture's id, or a label texture's number) for the backdrop.
    struct Copy {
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
        bool sameAs(const Copy& o) const;
    };
    void submit(const Copy& copy);
    void issue(const Copy& copy);
    // Anything but a plain copy (triangles, another target, the statistics) ends the run of
    // copies a backdrop may stand for.
    void beginBackdropRun();
    void endBackdropRun();
    void planBackdrop();
    void captureBackdrop(std::size_t count);
    // Copies a texture over a node's content rectangle (w x h, y up) carried by toTarget;
    // a picture's entry may give a copy at the drawn size.
    void copyQuad(std::uint64_t identity, SDL_Texture* texture, SdlTextures::Entry* picture,
                  float w, float h, const engine::Affine& toTarget, std::uint8_t opacity,
                  bool opaque);
    void dropStaleLabels();

    SDL_Renderer* renderer_;
    TextRenderer& text_;
    SdlTextures textures_;
    std::unordered_map<std::string, LabelTexture> labels_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    float cullWidth_ = 0;  // the current target's size: what lies beyond is skipped
    float cullHeight_ = 0;
    bool inGrid_ = false;  // drawing a grid's children: a grid inside draws them flat
    bool exactGrid_ = false;
    std::uint64_t frame_ = 0;
    bool premultipliedBlend_ = false;  // the renderer blends premultiplied colour itself
    SDL_BlendMode premultiplied_ = SDL_BLENDMODE_BLEND;
    SDL_Texture* gridTarget_ = nullptr;
    SDL_Texture* gridStream_ = nullptr;
    SDL_Texture* gridWarp_ = nullptr;
    std::vector<std::uint32_t> readBack_;
    struct WarpCell {
        float restX, restY, restW, restH;
        float x0, y0, x1, y1;
    };
    std::vector<WarpCell> cells_;
    std::vector<int> columns_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    // The backdrop: on a software renderer, the first copies of a frame that repeat those
    // of the frames before and cover much of the output are kept as one picture.
    SDL_Texture* backdrop_ = nullptr;
    std::vector<Copy> backdropCopies_;  // what it stands for; empty: none
    std::vector<Copy> pending_;         // copies held back while they match it
    std::vector<Copy> frameCopies_;     // this frame's run of copies so far
    std::vector<Copy> lastCopies_;      // the last frame's run
    std::vector<std::uint32_t> backdropPixels_;
    bool inRun_ = false;
    std::size_t captureAt_ = 0;  // capture after this many copies of this frame
    std::uint64_t lastCapture_ = 0;
    std::uint64_t nextLabelNumber_ = 1;

    std::uint64_t lastFrameTicks_ = 0;
    double frameMilliseconds_ = 0;
};

}  // namespace host
