#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/Drawer.hpp"
#include "engine/Geometry.hpp"
#include "sdl/BackdropCache.hpp"
#include "sdl/GridWarp.hpp"
#include "sdl/LabelTextures.hpp"
#include "sdl/ParticleDrawer.hpp"
#include "sdl/SdlHandles.hpp"
#include "sdl/SdlTextures.hpp"
#include "sdl/StatisticsDisplay.hpp"
#include "sdl/TurnedCopies.hpp"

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
// through SDL_RenderGeometry (ParticleDrawer); a grid node's children are drawn offscreen and
// then through its cells: triangles where the renderer blends them itself, on the software
// renderer a warp on the processor (GridWarp).
//
// On the software renderer two things keep a frame within a few milliseconds at
// 1080 x 1920: pictures keep copies at the sizes they are drawn at (SdlTextures, and
// TurnedCopies for turned ones), and the copies a frame begins with, when they repeat those
// of the frames before, are kept as one opaque picture (BackdropCache).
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
    // How many copies the kept backdrop stands for (0: none), and how many of those come after
    // a particle batch; for tests.
    std::size_t backdropCopyCount() const { return backdrop_.copyCount(); }
    std::size_t backdropCopiesOverBatches() const { return backdrop_.copiesOverBatches(); }
    // How many turned pictures are kept at the sizes they are drawn at; for tests.
    std::size_t turnedCopyCount() const { return turned_.size(); }

private:
    void drawNode(const engine::Node& node, const engine::Affine& toTarget);
    void drawPicture(const engine::Picture& picture, const engine::Affine& toTarget);
    void drawLabel(const engine::TextLabel& label, const engine::Affine& toTarget);
    void drawParticles(const engine::ParticleSystem& system, const engine::Affine& toTarget);
    void drawGrid(const engine::GridNode& grid, const engine::Affine& toTarget);
    // Copies a texture over a node's content rectangle (w x h, y up) carried by toTarget;
    // a picture's entry may give a copy at the drawn size.
    void copyQuad(std::uint64_t identity, SDL_Texture* texture, SdlTextures::Entry* picture,
                  float w, float h, const engine::Affine& toTarget, std::uint8_t opacity,
                  bool opaque);
    // Asks for what the frame's pictures need (their pixels, copies at the sizes they are
    // drawn at where `copies`) before any is drawn.
    void preparePictures(const engine::Node& node, const engine::Affine& toTarget, bool copies);
    void submit(const TextureCopy& copy);

    SDL_Renderer* renderer_;
    SdlTextures textures_;
    LabelTextures labels_;
    TurnedCopies turned_;
    BackdropCache backdrop_;
    ParticleBatch batch_;
    GridWarp warp_;
    StatisticsDisplay statistics_;
    int outputWidth_ = 0;
    int outputHeight_ = 0;
    float cullWidth_ = 0;  // the current target's size: what lies beyond is skipped
    float cullHeight_ = 0;
    bool inGrid_ = false;  // drawing a grid's children: a grid inside draws them flat
    bool exactGrid_ = false;
    std::uint64_t frame_ = 0;
    bool premultipliedBlend_ = false;  // the renderer blends premultiplied colour itself
    SDL_BlendMode premultiplied_ = SDL_BLENDMODE_BLEND;
    // A grid's offscreen pass: its children drawn into gridTarget_, on renderers without the
    // premultiplied blend read back and unpremultiplied into gridStream_.
    TextureHandle gridTarget_;
    TextureHandle gridStream_;
    std::vector<std::uint32_t> readBack_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace host
