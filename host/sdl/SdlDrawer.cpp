#include "sdl/SdlDrawer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Engine.hpp"
#include "engine/GridNode.hpp"
#include "engine/ParticleSystem.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/TextLabel.hpp"
#include "sdl/CopyPlacement.hpp"
#include "sdl/DrawGeometry.hpp"

namespace host {

namespace {

// Below this many pixels a scaled copy saves less than making it costs.
constexpr int ScaledCopyMinArea = 128 * 128;

// Whether a placed copy is drawn from a copy of the picture at its size: the drawing and the
// preparing of a frame must agree, or the work prepared goes unused.
bool takesScaledCopy(const TextureCopy& copy) {
    return !copy.turned && copy.dst.w * copy.dst.h >= ScaledCopyMinArea;
}

struct Bounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;

    void add(float x, float y) {
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
            return;
        }
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    void add(const engine::Rect& r) {
        add(r.minX(), r.minY());
        add(r.maxX(), r.maxY());
    }
};

// What the visible subtree below `node` covers, in the space that parentToSpace maps into.
void addSubtreeBounds(const engine::Node& node, const engine::Affine& parentToSpace,
                      Bounds& bounds) {
    if (!node.isVisible()) return;
    const engine::Affine toSpace = parentToSpace * node.nodeToParentTransform();
    const engine::Size size = node.contentSize();
    if (size.width > 0 && size.height > 0) bounds.add(toSpace.apply(engine::Rect{{0, 0}, size}));
    if (const auto* system = dynamic_cast<const engine::ParticleSystem*>(&node)) {
        for (const engine::Particle& p : system->particles()) {
            const float half = p.size * 0.5f;
            bounds.add(toSpace.apply(
                engine::Rect{{p.position.x - half, p.position.y - half}, {p.size, p.size}}));
        }
    }
    for (const auto& child : node.children()) addSubtreeBounds(*child, toSpace, bounds);
}

}  // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, TextRenderer& text)
    : renderer_(renderer),
      textures_(renderer),
      labels_(renderer, text),
      turned_(renderer),
      backdrop_(renderer),
      warp_(renderer, textures_),
      statistics_(renderer, text) {
    // Colour drawn into a transparent target comes out premultiplied; renderers that take a
    // custom blend mode draw it as it is, the others get it divided back on the processor.
    premultiplied_ = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (const TextureHandle probe{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                    SDL_TEXTUREACCESS_STATIC, 1, 1)}) {
        premultipliedBlend_ = SDL_SetTextureBlendMode(probe.get(), premultiplied_) == 0;
    }
}

SdlDrawer::~SdlDrawer() = default;

void SdlDrawer::drawFrame(engine::Engine& engine) {
    statistics_.countFrame();
    ++frame_;
    textures_.nextFrame();
    turned_.nextFrame();

    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
    cullWidth_ = static_cast<float>(outputWidth_);
    cullHeight_ = static_cast<float>(outputHeight_);

    // World (origin bottom left, window pixels) to output pixels (origin top left).
    const engine::Size window = engine.windowSize();
    const float sx = window.width > 0 ? static_cast<float>(outputWidth_) / window.width : 1.0f;
    const float sy = window.height > 0 ? static_cast<float>(outputHeight_) / window.height : 1.0f;
    const engine::Affine worldToOutput{sx, 0, 0, -sy, 0, static_cast<float>(outputHeight_)};
    const engine::Scene* scene = engine.runningScene();
    if (scene != nullptr && textures_.keepsScaledCopies()) {
        // The pictures of a screen that has gone give their memory to the new one's; what
        // the frame draws is decoded and scaled on the decode threads, side by side.
        textures_.dropUnused();
        preparePictures(*scene, worldToOutput, true);
        textures_.startPrepared(engine.textureCache());
    }
    // The output is cleared when something is first drawn, unless the backdrop covers it.
    backdrop_.beginFrame(frame_, outputWidth_, outputHeight_, textures_.keepsScaledCopies());
    if (scene != nullptr) drawNode(*scene, worldToOutput);
    backdrop_.endRun();
    backdrop_.endFrame();
    if (engine.isStatisticsDisplayed()) statistics_.draw(engine, outputHeight_);

    textures_.dropUnused();
    labels_.dropStale(frame_);
}

void SdlDrawer::drawNode(const engine::Node& node, const engine::Affine& toTarget) {
    if (!node.isVisible()) return;
    const engine::Affine m = toTarget * node.nodeToParentTransform();
    if (const auto* grid = dynamic_cast<const engine::GridNode*>(&node)) {
        if (grid->hasGrid() && !inGrid_) {
            drawGrid(*grid, m);
            return;
        }
    } else if (const auto* picture = dynamic_cast<const engine::Picture*>(&node)) {
        drawPicture(*picture, m);
    } else if (const auto* label = dynamic_cast<const engine::TextLabel*>(&node)) {
        drawLabel(*label, m);
    } else if (const auto* system = dynamic_cast<const engine::ParticleSystem*>(&node)) {
        drawParticles(*system, m);
    }
    for (const auto& child : node.children()) drawNode(*child, m);
}

void SdlDrawer::copyQuad(std::uint64_t identity, SDL_Texture* texture, SdlTextures::Entry* picture,
                         float w, float h, const engine::Affine& m, std::uint8_t opacity,
                         bool opaque) {
    if ((texture == nullptr && picture == nullptr) || opacity == 0) return;
    TextureCopy copy;
    if (!placeCopy(m, w, h, cullWidth_, cullHeight_, copy)) return;
    copy.identity = identity;
    copy.texture = texture;
    copy.blend = opaque && opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    copy.alpha = opacity;
    if (picture != nullptr) {
        // SDL takes the size of a turned copy's destination in whole pixels, cut short.
        const int turnedW = static_cast<int>(copy.dstF.w);
        const int turnedH = static_cast<int>(copy.dstF.h);
        copy.texture = nullptr;
        if (takesScaledCopy(copy)) {
            copy.texture = textures_.scaledCopy(*picture, copy.dst.w, copy.dst.h);
        } else if (copy.turned && textures_.keepsScaledCopies() &&
                   turnedW * turnedH >= ScaledCopyMinArea &&
                   (turnedW != picture->width || turnedH != picture->height)) {
            copy.texture = turned_.find(identity, *picture, turnedW, turnedH);
        }
        if (copy.texture == nullptr) copy.texture = textures_.original(*picture);
        copy.whole = copy.turned || copy.texture == picture->texture.get();
        copy.source = {0, 0, copy.dst.w, copy.dst.h};
    }
    if (copy.texture == nullptr) return;
    submit(copy);
}

void SdlDrawer::preparePictures(const engine::Node& node, const engine::Affine& toTarget,
                                bool copies) {
    if (!node.isVisible()) return;
    const engine::Affine m = toTarget * node.nodeToParentTransform();
    if (const auto* grid = dynamic_cast<const engine::GridNode*>(&node)) {
        // Its children go through the grid: their pixels are wanted, their copies are not.
        if (grid->hasGrid()) copies = false;
    } else if (const auto* picture = dynamic_cast<const engine::Picture*>(&node)) {
        TextureCopy copy;
        const engine::Size size = picture->contentSize();
        if (!copies || picture->opacity() == 0 ||
            !placeCopy(m, size.width, size.height, cullWidth_, cullHeight_, copy)) {
            textures_.prepare(picture->texture(), -1, -1);
        } else if (takesScaledCopy(copy)) {
            textures_.prepare(picture->texture(), copy.dst.w, copy.dst.h);
        } else {
            textures_.prepare(picture->texture(), 0, 0);
        }
    } else if (const auto* system = dynamic_cast<const engine::ParticleSystem*>(&node)) {
        if (!system->particles().empty()) textures_.prepare(system->texture(), 0, 0);
    }
    for (const auto& child : node.children()) preparePictures(*child, m, copies);
}

void SdlDrawer::submit(const TextureCopy& copy) {
    if (inGrid_) {
        issueCopy(renderer_, copy);
        return;
    }
    backdrop_.submit(copy);
}

void SdlDrawer::drawPicture(const engine::Picture& picture, const engine::Affine& m) {
    SdlTextures::Entry& entry = textures_.find(picture.texture());
    if (entry.rgba == nullptr) return;
    const engine::Size size = picture.contentSize();
    copyQuad(picture.texture()->id(), nullptr, &entry, size.width, size.height, m,
             picture.opacity(), entry.opaque);
}

void SdlDrawer::drawLabel(const engine::TextLabel& label, const engine::Affine& m) {
    if (label.text().empty() || label.opacity() == 0) return;
    const LabelTextures::Entry& entry = labels_.find(label, frame_);
    if (!entry.texture) return;
    // The text keeps its own pixel size and is centred on the content rectangle, which
    // differs only when no measurer gave the label its real size.
    const engine::Size size = label.contentSize();
    const float w = static_cast<float>(entry.width);
    const float h = static_cast<float>(entry.height);
    const engine::Affine centred =
        m * engine::Affine{1, 0, 0, 1, (size.width - w) * 0.5f, (size.height - h) * 0.5f};
    // Label numbers count down from the top, apart from the pictures' ids.
    copyQuad(~entry.number, entry.texture.get(), nullptr, w, h, centred, label.opacity(), false);
}

void SdlDrawer::drawParticles(const engine::ParticleSystem& system, const engine::Affine& m) {
    if (system.particles().empty() || system.opacity() == 0) return;
    SDL_Texture* texture = textures_.original(textures_.find(system.texture()));
    ParticleDrawer::collect(system, m, texture, cullWidth_, cullHeight_, batch_);
    if (inGrid_) {
        ParticleDrawer::draw(renderer_, batch_);
    } else {
        backdrop_.submit(batch_);
    }
}

void SdlDrawer::drawGrid(const engine::GridNode& grid, const engine::Affine& m) {
    const int cols = grid.gridCols();
    const int rows = grid.gridRows();
    const engine::Size size = grid.contentSize();
    if (size.width <= 0 || size.height <= 0 || grid.opacity() == 0) return;
    const float cellW = size.width / static_cast<float>(cols);
    const float cellH = size.height / static_cast<float>(rows);

    // Only the cells under the children are drawn: the others would show nothing. What lies
    // outside the grid's content is not drawn at all, as the grid carries only its content.
    Bounds bounds;
    for (const auto& child : grid.children()) addSubtreeBounds(*child, engine::Affine{}, bounds);
    if (!bounds.any) return;
    const CellSpan span{std::clamp(static_cast<int>(std::floor(bounds.minX / cellW)), 0, cols),
                        std::clamp(static_cast<int>(std::ceil(bounds.maxX / cellW)), 0, cols),
                        std::clamp(static_cast<int>(std::floor(bounds.minY / cellH)), 0, rows),
                        std::clamp(static_cast<int>(std::ceil(bounds.maxY / cellH)), 0, rows)};
    if (span.i0 >= span.i1 || span.j0 >= span.j1) return;

    // On the software renderer the cells are warped on the processor (see GridWarp) where
    // the grid is neither turned nor mirrored.
    backdrop_.endRun();
    const bool warp =
        textures_.keepsScaledCopies() && !exactGrid_ && m.b == 0 && m.c == 0 && m.a > 0 && m.d < 0;
    if (warp && warp_.warpOnePicture(grid, m, span, cullWidth_, cullHeight_)) return;

    const float rx0 = static_cast<float>(span.i0) * cellW;
    const float ry1 = static_cast<float>(span.j1) * cellH;
    const float s = scaleOf(m);
    const int tw =
        std::max(1, static_cast<int>(std::ceil(static_cast<float>(span.i1 - span.i0) * cellW * s)));
    const int th =
        std::max(1, static_cast<int>(std::ceil(static_cast<float>(span.j1 - span.j0) * cellH * s)));
    SDL_Texture* target =
        textureOfAtLeast(renderer_, gridTarget_, SDL_TEXTUREACCESS_TARGET, tw, th);
    if (target == nullptr) return;

    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (SDL_SetRenderTarget(renderer_, target) != 0) return;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    const float keepW = cullWidth_, keepH = cullHeight_;
    cullWidth_ = static_cast<float>(tw);
    cullHeight_ = static_cast<float>(th);
    inGrid_ = true;
    const engine::Affine gridToTexture{s, 0, 0, -s, -s * rx0, s * ry1};
    for (const auto& child : grid.children()) drawNode(*child, gridToTexture);
    inGrid_ = false;
    cullWidth_ = keepW;
    cullHeight_ = keepH;

    // Colour drawn into a transparent target comes out premultiplied. Renderers with a
    // custom blend mode draw it so; for the others it is divided back on the processor.
    SDL_Texture* cells = target;
    Uint8 tint = 255;
    if (premultipliedBlend_) {
        SDL_SetTextureBlendMode(target, premultiplied_);
        tint = grid.opacity();
    } else {
        readBack_.resize(static_cast<std::size_t>(tw) * th);
        const SDL_Rect area{0, 0, tw, th};
        if (SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_ARGB8888, readBack_.data(),
                                 tw * 4) != 0) {
            SDL_SetRenderTarget(renderer_, previous);
            return;
        }
        for (std::uint32_t& p : readBack_) {
            const std::uint32_t a = p >> 24;
            if (a == 0 || a == 255) continue;
            std::uint32_t out = a << 24;
            for (int shift = 0; shift <= 16; shift += 8) {
                const std::uint32_t c = ((p >> shift) & 0xff) * 255 / a;
                out |= std::min<std::uint32_t>(c, 255) << shift;
            }
            p = out;
        }
        SDL_SetRenderTarget(renderer_, previous);
        if (warp) {
            const engine::Vec2 origin = m.apply(engine::Vec2{rx0, ry1});
            warp_.warpCells(grid, m, span, {readBack_.data(), nullptr, tw, th, tw},
                            {origin.x, origin.y, static_cast<float>(tw), static_cast<float>(th)},
                            grid.opacity(), cullWidth_, cullHeight_);
            return;
        }
        cells = textureOfAtLeast(renderer_, gridStream_, SDL_TEXTUREACCESS_STREAMING, tw, th);
        if (cells == nullptr) return;
        SDL_UpdateTexture(cells, &area, readBack_.data(), tw * 4);
        SDL_SetTextureBlendMode(cells, SDL_BLENDMODE_BLEND);
    }
    SDL_SetRenderTarget(renderer_, previous);
    int allocW = 0, allocH = 0;
    SDL_QueryTexture(cells, nullptr, nullptr, &allocW, &allocH);
    SDL_SetTextureAlphaMod(cells, 255);
    SDL_SetTextureColorMod(cells, 255, 255, 255);

    const SDL_Color color{tint, tint, tint, grid.opacity()};
    const int across = span.i1 - span.i0 + 1;
    const int up = span.j1 - span.j0 + 1;
    vertices_.clear();
    indices_.clear();
    for (int i = span.i0; i <= span.i1; ++i) {
        for (int j = span.j0; j <= span.j1; ++j) {
            const engine::Vec3 rest = grid.originalVertex(i, j);
            const engine::Vec2 seen = projectedVertex(grid, m, i, j);
            // SDL refuses the whole batch for a coordinate a rounding error outside 0..1.
            vertices_.push_back(
                {{seen.x, seen.y},
                 color,
                 {std::clamp((rest.x - rx0) * s / static_cast<float>(allocW), 0.0f, 1.0f),
                  std::clamp((ry1 - rest.y) * s / static_cast<float>(allocH), 0.0f, 1.0f)}});
        }
    }
    for (int i = 0; i + 1 < across; ++i) {
        for (int j = 0; j + 1 < up; ++j) {
            const int a = i * up + j;
            const int b = (i + 1) * up + j;
            for (const int k : {a, b, b + 1, a, b + 1, a + 1}) indices_.push_back(k);
        }
    }
    SDL_RenderGeometry(renderer_, cells, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

}  // namespace host
