#include "sdl/SdlDrawer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/Engine.hpp"
#include "engine/GridNode.hpp"
#include "engine/Log.hpp"
#include "engine/ParticleSystem.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/TextLabel.hpp"
#include "sdl/TextRenderer.hpp"

namespace host {

namespace {

// Frames between two captures of the backdrop.
constexpr std::uint64_t BackdropCaptureFrames = 30;

// Below this many pixels a scaled copy saves less than making it costs.
constexpr int ScaledCopyMinArea = 128 * 128;

// Labels not drawn for this many frames give their texture back.
constexpr std::uint64_t LabelKeepFrames = 120;

// Camera distance of the grid's perspective, in units of the grid's height: a 60 degree
// field of view, so a vertex raised by z grows by D / (D - z) around the grid's centre.
constexpr float GridEyeDistance = 0.8660254f;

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

// Vertex (i, j) of the grid as the eye sees it, carried onto the target by m.
engine::Vec2 projectedVertex(const engine::GridNode& grid, const engine::Affine& m, int i, int j) {
    const engine::Size size = grid.contentSize();
    const float eye = GridEyeDistance * size.height;
    const engine::Vec2 centre{size.width * 0.5f, size.height * 0.5f};
    const engine::Vec3 v = grid.vertex(i, j);
    const float f = eye / std::max(eye - v.z, eye * 0.1f);
    return m.apply(engine::Vec2{centre.x + (v.x - centre.x) * f, centre.y + (v.y - centre.y) * f});
}

float scaleOf(const engine::Affine& m) { return std::sqrt(std::fabs(m.a * m.d - m.b * m.c)); }

std::string labelKey(const engine::TextLabel& label) {
    const engine::Color3B c = label.color();
    const engine::Color4B o = label.outlineColor();
    char numbers[160];
    std::snprintf(
        numbers, sizeof numbers, "%g|%gx%g|%d%d|%u,%u,%u|%d:%u,%u,%u,%u|",
        static_cast<double>(label.fontSize()), static_cast<double>(label.dimensions().width),
        static_cast<double>(label.dimensions().height), static_cast<int>(label.hAlign()),
        static_cast<int>(label.vAlign()), c.r, c.g, c.b, label.outlineSize(), o.r, o.g, o.b, o.a);
    return numbers + label.fontFile() + '\x1f' + label.text();
}

SDL_Color vertexColor(float r, float g, float b, float a) {
    const auto channel = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(r), channel(g), channel(b), channel(a)};
}

}  // namespace

SdlDrawer::SdlDrawer(SDL_Renderer* renderer, TextRenderer& text)
    : renderer_(renderer), text_(text), textures_(renderer) {
    // Colour drawn into a transparent target comes out premultiplied; renderers that take a
    // custom blend mode draw it as it is, the others get it divided back on the processor.
    premultiplied_ = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (SDL_Texture* probe = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                               SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        premultipliedBlend_ = SDL_SetTextureBlendMode(probe, premultiplied_) == 0;
        SDL_DestroyTexture(probe);
    }
}

SdlDrawer::~SdlDrawer() {
    for (auto& [key, label] : labels_) SDL_DestroyTexture(label.texture);
    if (gridTarget_ != nullptr) SDL_DestroyTexture(gridTarget_);
    if (gridStream_ != nullptr) SDL_DestroyTexture(gridStream_);
    if (gridWarp_ != nullptr) SDL_DestroyTexture(gridWarp_);
    if (backdrop_ != nullptr) SDL_DestroyTexture(backdrop_);
}

void SdlDrawer::drawFrame(engine::Engine& engine) {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    if (lastFrameTicks_ != 0) {
        const double ms = static_cast<double>(now - lastFrameTicks_) * 1000.0 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        frameMilliseconds_ = frameMilliseconds_ == 0 ? ms : frameMilliseconds_ * 0.9 + ms * 0.1;
    }
    lastFrameTicks_ = now;
    ++frame_;
    textures_.nextFrame();

    SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_);
    cullWidth_ = static_cast<float>(outputWidth_);
    cullHeight_ = static_cast<float>(outputHeight_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);

    // World (origin bottom left, window pixels) to output pixels (origin top left).
    const engine::Size window = engine.windowSize();
    const float sx = window.width > 0 ? static_cast<float>(outputWidth_) / window.width : 1.0f;
    const float sy = window.height > 0 ? static_cast<float>(outputHeight_) / window.height : 1.0f;
    const engine::Affine worldToOutput{sx, 0, 0, -sy, 0, static_cast<float>(outputHeight_)};
    beginBackdropRun();
    if (const engine::Scene* scene = engine.runningScene()) drawNode(*scene, worldToOutput);
    endBackdropRun();
    planBackdrop();
    if (engine.isStatisticsDisplayed()) drawStatistics(engine);

    textures_.dropUnused();
    dropStaleLabels();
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
    if ((texture == nullptr && picture == nullptr) || w <= 0 || h <= 0 || opacity == 0) return;
    const engine::Rect box = m.apply(engine::Rect{{0, 0}, {w, h}});
    if (box.maxX() < 0 || box.maxY() < 0 || box.minX() > cullWidth_ || box.minY() > cullHeight_) {
        return;
    }
    // m carries content space (y up, the picture's top row at y = h) into target pixels
    // (y down). Its columns, with y turned down, are the picture's axes on the target:
    // a turn by phi (clockwise on screen) of a scale (sx, sy), mirrored when sx < 0.
    const float eyX = -m.c;
    const float eyY = -m.d;
    const float scaleY = std::hypot(eyX, eyY);
    if (scaleY <= 0) return;
    const double phi = std::atan2(-eyX, eyY);
    const auto cosPhi = static_cast<float>(std::cos(phi));
    const auto sinPhi = static_cast<float>(std::sin(phi));
    const float scaleX = m.a * cosPhi + m.b * sinPhi;
    const engine::Vec2 centre = m.apply(engine::Vec2{w * 0.5f, h * 0.5f});
    const float halfW = std::fabs(scaleX) * w * 0.5f;
    const float halfH = scaleY * h * 0.5f;
    double degrees = phi * 180.0 / std::numbers::pi;
    const bool mirrored = scaleX < 0;

    Copy copy;
    copy.identity = identity;
    copy.texture = texture;
    copy.blend = opaque && opacity == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    copy.alpha = opacity;
    if (!mirrored && std::fabs(degrees) < 0.01) {
        // Whole pixels, rounded the same way on both edges, so that neighbours meet.
        const int left = static_cast<int>(std::lround(centre.x - halfW));
        const int top = static_cast<int>(std::lround(centre.y - halfH));
        copy.dst = {left, top, static_cast<int>(std::lround(centre.x + halfW)) - left,
                    static_cast<int>(std::lround(centre.y + halfH)) - top};
        if (copy.dst.w <= 0 || copy.dst.h <= 0) return;
        if (picture != nullptr) {
            copy.texture = copy.dst.w * copy.dst.h >= ScaledCopyMinArea
                               ? textures_.scaledCopy(*picture, copy.dst.w, copy.dst.h)
                               : textures_.original(*picture);
            copy.whole = copy.texture == picture->texture;
            copy.source = {0, 0, copy.dst.w, copy.dst.h};
        }
    } else {
        if (picture != nullptr) copy.texture = textures_.original(*picture);
        copy.turned = true;
        copy.dstF = {centre.x - halfW, centre.y - halfH, halfW * 2, halfH * 2};
        copy.angle = degrees < 0 ? degrees + 360.0 : degrees;
        copy.flip = mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    }
    if (copy.texture == nullptr) return;
    submit(copy);
}

bool SdlDrawer::Copy::sameAs(const Copy& o) const {
    const auto sameRect = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    };
    if (identity != o.identity || whole != o.whole || turned != o.turned || blend != o.blend ||
        alpha != o.alpha) {
        return false;
    }
    if (turned) {
        return dstF.x == o.dstF.x && dstF.y == o.dstF.y && dstF.w == o.dstF.w &&
               dstF.h == o.dstF.h && angle == o.angle && flip == o.flip;
    }
    return sameRect(dst, o.dst) && (whole || sameRect(source, o.source));
}

void SdlDrawer::issue(const Copy& copy) {
    SDL_SetTextureBlendMode(copy.texture, copy.blend);
    SDL_SetTextureAlphaMod(copy.texture, copy.alpha);
    if (copy.turned) {
        SDL_RenderCopyExF(renderer_, copy.texture, nullptr, &copy.dstF, copy.angle, nullptr,
                          copy.flip);
    } else {
        SDL_RenderCopy(renderer_, copy.texture, copy.whole ? nullptr : &copy.source, &copy.dst);
    }
}

void SdlDrawer::submit(const Copy& copy) {
    if (inGrid_ || !inRun_) {
        issue(copy);
        return;
    }
    const std::size_t index = frameCopies_.size();
    frameCopies_.push_back(copy);
    if (!backdropCopies_.empty() && pending_.size() == index) {
        if (index < backdropCopies_.size() && copy.sameAs(backdropCopies_[index])) {
            pending_.push_back(copy);
            if (pending_.size() == backdropCopies_.size()) {
                // Everything it stands for came again: one opaque copy instead.
                SDL_SetTextureBlendMode(backdrop_, SDL_BLENDMODE_NONE);
                SDL_SetTextureAlphaMod(backdrop_, 255);
                SDL_RenderCopy(renderer_, backdrop_, nullptr, nullptr);
            }
            return;
        }
        if (index < backdropCopies_.size()) {
            // It no longer holds: draw what was held back, and drop it.
            for (const Copy& held : pending_) issue(held);
            pending_.clear();
            backdropCopies_.clear();
        }
    }
    issue(copy);
    if (captureAt_ != 0 && frameCopies_.size() == captureAt_) captureBackdrop(captureAt_);
}

void SdlDrawer::beginBackdropRun() {
    frameCopies_.clear();
    pending_.clear();
    inRun_ = textures_.keepsScaledCopies();
    int w = 0, h = 0;
    if (backdrop_ != nullptr) SDL_QueryTexture(backdrop_, nullptr, nullptr, &w, &h);
    if (backdrop_ != nullptr && (w != outputWidth_ || h != outputHeight_)) {
        SDL_DestroyTexture(backdrop_);
        backdrop_ = nullptr;
        backdropCopies_.clear();
    }
}

void SdlDrawer::planBackdrop() {
    // The copies this frame began with as the last one did, if they are worth keeping: the
    // backdrop is copied whole, so it must save more than a screenful of plain copies.
    std::size_t same = 0;
    long long area = 0;
    long long worthIt = 0;
    while (same < frameCopies_.size() && same < lastCopies_.size() &&
           frameCopies_[same].sameAs(lastCopies_[same])) {
        const Copy& c = frameCopies_[same];
        area += c.turned ? static_cast<long long>(c.dstF.w * c.dstF.h)
                         : static_cast<long long>(c.dst.w) * c.dst.h;
        ++same;
        if (area * 2 >= static_cast<long long>(outputWidth_) * outputHeight_)
            worthIt = static_cast<long long>(same);
    }
    lastCopies_.swap(frameCopies_);
    captureAt_ = 0;
    // Longer than the kept one, and not more than twice a second: a capture reads the
    // whole output back.
    if (worthIt > static_cast<long long>(backdropCopies_.size()) &&
        (lastCapture_ == 0 || frame_ - lastCapture_ >= BackdropCaptureFrames)) {
        captureAt_ = static_cast<std::size_t>(worthIt);
    }
}

void SdlDrawer::endBackdropRun() {
    if (!inRun_) return;
    inRun_ = false;
    if (!backdropCopies_.empty() && pending_.size() < backdropCopies_.size()) {
        for (const Copy& held : pending_) issue(held);
        backdropCopies_.clear();
    }
    pending_.clear();
}

void SdlDrawer::captureBackdrop(std::size_t count) {
    captureAt_ = 0;
    if (backdrop_ == nullptr) {
        backdrop_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, outputWidth_, outputHeight_);
        if (backdrop_ == nullptr) return;
    }
    backdropPixels_.resize(static_cast<std::size_t>(outputWidth_) * outputHeight_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, backdropPixels_.data(),
                             outputWidth_ * 4) != 0 ||
        SDL_UpdateTexture(backdrop_, nullptr, backdropPixels_.data(), outputWidth_ * 4) != 0) {
        return;
    }
    backdropCopies_.assign(frameCopies_.begin(),
                           frameCopies_.begin() + static_cast<std::ptrdiff_t>(count));
    // This frame's copies so far are drawn: as if they had matched.
    pending_ = backdropCopies_;
    lastCapture_ = frame_;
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
    const std::string key = labelKey(label);
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        LabelTexture made;
        if (SDL_Surface* surface = text_.render(label)) {
            made.texture = SDL_CreateTextureFromSurface(renderer_, surface);
            made.width = surface->w;
            made.height = surface->h;
            made.number = nextLabelNumber_++;
            SDL_FreeSurface(surface);
        }
        it = labels_.emplace(key, made).first;
    }
    LabelTexture& entry = it->second;
    entry.lastUsed = frame_;
    if (entry.texture == nullptr) return;
    // The text keeps its own pixel size and is centred on the content rectangle, which
    // differs only when no measurer gave the label its real size.
    const engine::Size size = label.contentSize();
    const float w = static_cast<float>(entry.width);
    const float h = static_cast<float>(entry.height);
    const engine::Affine centred =
        m * engine::Affine{1, 0, 0, 1, (size.width - w) * 0.5f, (size.height - h) * 0.5f};
    // Label numbers count down from the top, apart from the pictures' ids.
    copyQuad(~entry.number, entry.texture, nullptr, w, h, centred, label.opacity(), false);
}

void SdlDrawer::drawParticles(const engine::ParticleSystem& system, const engine::Affine& m) {
    const auto& particles = system.particles();
    if (particles.empty() || system.opacity() == 0) return;
    if (!inGrid_) endBackdropRun();
    SDL_Texture* texture = textures_.original(textures_.find(system.texture()));
    const float scale = scaleOf(m);
    const float opacity = static_cast<float>(system.opacity()) / 255.0f;
    vertices_.clear();
    indices_.clear();
    for (const engine::Particle& p : particles) {
        const float half = p.size * 0.5f * scale;
        if (half <= 0) continue;
        const engine::Vec2 c = m.apply(p.position);
        if (c.x + half < 0 || c.y + half < 0 || c.x - half > cullWidth_ ||
            c.y - half > cullHeight_) {
            continue;
        }
        const SDL_Color color =
            vertexColor(p.color[0], p.color[1], p.color[2], p.color[3] * opacity);
        const int first = static_cast<int>(vertices_.size());
        vertices_.push_back({{c.x - half, c.y - half}, color, {0, 0}});
        vertices_.push_back({{c.x + half, c.y - half}, color, {1, 0}});
        vertices_.push_back({{c.x - half, c.y + half}, color, {0, 1}});
        vertices_.push_back({{c.x + half, c.y + half}, color, {1, 1}});
        for (const int i : {0, 1, 3, 0, 3, 2}) indices_.push_back(first + i);
    }
    if (vertices_.empty()) return;
    if (texture != nullptr) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(texture, 255);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
}

SDL_Texture* SdlDrawer::gridTexture(SDL_Texture*& texture, int access, int width, int height) {
    int w = 0, h = 0;
    if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    if (texture == nullptr || w < width || h < height) {
        if (texture != nullptr) SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, std::max(w, width),
                                    std::max(h, height));
    }
    return texture;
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

    // SDL's software triangles blend pixel by pixel in a generic loop, ten times slower than
    // its copies: the title's cells at 1080 x 1920 took 9 ms. There the cells are warped on
    // the processor instead, each as the rectangle between its edges' mean places. That is
    // exact for cells that move and scale, and within a pixel for the wave's slight bends.
    endBackdropRun();
    const bool warp =
        textures_.keepsScaledCopies() && !exactGrid_ && m.b == 0 && m.c == 0 && m.a > 0 && m.d < 0;
    if (warp && warpOnePicture(grid, m, span)) return;

    const float rx0 = static_cast<float>(span.i0) * cellW;
    const float ry1 = static_cast<float>(span.j1) * cellH;
    const float s = scaleOf(m);
    const int tw =
        std::max(1, static_cast<int>(std::ceil(static_cast<float>(span.i1 - span.i0) * cellW * s)));
    const int th =
        std::max(1, static_cast<int>(std::ceil(static_cast<float>(span.j1 - span.j0) * cellH * s)));
    SDL_Texture* target = gridTexture(gridTarget_, SDL_TEXTUREACCESS_TARGET, tw, th);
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
            warpCells(grid, m, span, {readBack_.data(), nullptr, tw, th, tw},
                      {origin.x, origin.y, static_cast<float>(tw), static_cast<float>(th)},
                      grid.opacity());
            return;
        }
        cells = gridTexture(gridStream_, SDL_TEXTUREACCESS_STREAMING, tw, th);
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

bool SdlDrawer::warpOnePicture(const engine::GridNode& grid, const engine::Affine& m,
                               const CellSpan& span) {
    // The title's case: one picture, not turned, with nothing below it. Its cells are warped
    // from the picture's own pixels, with no offscreen pass.
    const engine::Picture* picture = nullptr;
    for (const auto& child : grid.children()) {
        if (!child->isVisible()) continue;
        if (picture != nullptr) return false;
        picture = dynamic_cast<const engine::Picture*>(child.get());
        if (picture == nullptr || !picture->children().empty()) return false;
    }
    if (picture == nullptr) return true;  // nothing to draw
    const engine::Affine pm = m * picture->nodeToParentTransform();
    if (pm.b != 0 || pm.c != 0 || pm.a <= 0 || pm.d >= 0) return false;
    const SdlTextures::Entry& entry = textures_.find(picture->texture());
    if (entry.rgba == nullptr) return true;
    const engine::Rect box = pm.apply(engine::Rect{{0, 0}, picture->contentSize()});
    warpCells(grid, m, span, {nullptr, entry.rgba, entry.width, entry.height, entry.width},
              {box.minX(), box.minY(), box.size.width, box.size.height},
              static_cast<std::uint8_t>(picture->opacity() * grid.opacity() / 255));
    return true;
}

void SdlDrawer::warpCells(const engine::GridNode& grid, const engine::Affine& m,
                          const CellSpan& span, const Pixels& source, SDL_FRect area,
                          std::uint8_t opacity) {
    if (area.w <= 0 || area.h <= 0 || opacity == 0) return;
    const engine::Size size = grid.contentSize();
    const float cellW = size.width / static_cast<float>(grid.gridCols());
    const float cellH = size.height / static_cast<float>(grid.gridRows());

    // Each cell: where it rests on the target and the rectangle between its edges' mean
    // places. Neighbours share edges, so the rectangles meet; one pixel more to the right
    // and below covers what rounding might leave at their corners.
    cells_.clear();
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = span.i0; i < span.i1; ++i) {
        for (int j = span.j0; j < span.j1; ++j) {
            const engine::Vec2 a = m.apply(
                engine::Vec2{static_cast<float>(i) * cellW, static_cast<float>(j + 1) * cellH});
            const engine::Vec2 b = m.apply(
                engine::Vec2{static_cast<float>(i + 1) * cellW, static_cast<float>(j) * cellH});
            const engine::Vec2 topLeft = projectedVertex(grid, m, i, j + 1);
            const engine::Vec2 topRight = projectedVertex(grid, m, i + 1, j + 1);
            const engine::Vec2 bottomLeft = projectedVertex(grid, m, i, j);
            const engine::Vec2 bottomRight = projectedVertex(grid, m, i + 1, j);
            const float x0 = std::round((topLeft.x + bottomLeft.x) * 0.5f);
            const float x1 = std::round((topRight.x + bottomRight.x) * 0.5f) + 1;
            const float y0 = std::round((topLeft.y + topRight.y) * 0.5f);
            const float y1 = std::round((bottomLeft.y + bottomRight.y) * 0.5f) + 1;
            if (x1 - 1 <= x0 || y1 - 1 <= y0) continue;
            cells_.push_back({a.x, a.y, b.x - a.x, b.y - a.y, x0, y0, x1, y1});
            if (cells_.size() == 1) {
                minX = x0, minY = y0, maxX = x1, maxY = y1;
            } else {
                minX = std::min(minX, x0), minY = std::min(minY, y0);
                maxX = std::max(maxX, x1), maxY = std::max(maxY, y1);
            }
        }
    }
    const int left = std::max(0, static_cast<int>(minX));
    const int top = std::max(0, static_cast<int>(minY));
    const int right = std::min(static_cast<int>(cullWidth_), static_cast<int>(maxX));
    const int bottom = std::min(static_cast<int>(cullHeight_), static_cast<int>(maxY));
    if (cells_.empty() || left >= right || top >= bottom) return;
    const int width = right - left;
    const int height = bottom - top;
    SDL_Texture* out = gridTexture(gridWarp_, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (out == nullptr) return;
    void* locked = nullptr;
    int pitch = 0;
    const SDL_Rect whole{0, 0, width, height};
    if (SDL_LockTexture(out, &whole, &locked, &pitch) != 0) return;
    auto* pixels = static_cast<std::uint32_t*>(locked);
    const int stride = pitch / 4;
    for (int y = 0; y < height; ++y) std::fill_n(pixels + y * stride, width, 0u);

    // Nearest texel of the source for each pixel: a column table and a row table per cell.
    const float texelsX = static_cast<float>(source.width) / area.w;
    const float texelsY = static_cast<float>(source.height) / area.h;
    for (const WarpCell& c : cells_) {
        const int cx0 = std::max(left, static_cast<int>(c.x0));
        const int cx1 = std::min(right, static_cast<int>(c.x1));
        const int cy0 = std::max(top, static_cast<int>(c.y0));
        const int cy1 = std::min(bottom, static_cast<int>(c.y1));
        if (cx0 >= cx1 || cy0 >= cy1) continue;
        const float spanX = c.x1 - 1 - c.x0;
        const float spanY = c.y1 - 1 - c.y0;
        columns_.resize(static_cast<std::size_t>(cx1 - cx0));
        for (int x = cx0; x < cx1; ++x) {
            const float rest = c.restX + (static_cast<float>(x) + 0.5f - c.x0) * c.restW / spanX;
            const float texel = (rest - area.x) * texelsX;
            columns_[static_cast<std::size_t>(x - cx0)] =
                texel >= 0 && texel < static_cast<float>(source.width) ? static_cast<int>(texel)
                                                                       : -1;
        }
        for (int y = cy0; y < cy1; ++y) {
            const float rest = c.restY + (static_cast<float>(y) + 0.5f - c.y0) * c.restH / spanY;
            const float texel = (rest - area.y) * texelsY;
            std::uint32_t* row = pixels + (y - top) * stride + (cx0 - left);
            if (texel < 0 || texel >= static_cast<float>(source.height)) {
                std::fill_n(row, cx1 - cx0, 0u);
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(texel) * source.stride;
            if (source.argb != nullptr) {
                const std::uint32_t* from = source.argb + at;
                for (int x = 0; x < cx1 - cx0; ++x) {
                    const int column = columns_[static_cast<std::size_t>(x)];
                    row[x] = column >= 0 ? from[column] : 0u;
                }
            } else {
                const std::uint8_t* from = source.rgba + at * 4;
                for (int x = 0; x < cx1 - cx0; ++x) {
                    const int column = columns_[static_cast<std::size_t>(x)];
                    row[x] = column >= 0 ? SdlTextures::argb(from + column * 4) : 0u;
                }
            }
        }
    }
    SDL_UnlockTexture(out);
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    SDL_SetTextureAlphaMod(out, opacity);
    SDL_SetTextureColorMod(out, 255, 255, 255);
    const SDL_Rect to{left, top, width, height};
    SDL_RenderCopy(renderer_, out, &whole, &to);
}

void SdlDrawer::drawStatistics(engine::Engine& engine) {
    char line[64];
    const double fps = frameMilliseconds_ > 0 ? 1000.0 / frameMilliseconds_ : 0.0;
    std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  frame %llu", frameMilliseconds_, fps,
                  static_cast<unsigned long long>(engine.frameCount()));
    const int pixelSize = std::max(10, outputHeight_ / 60);
    SDL_Surface* surface = text_.renderLine(line, pixelSize, SDL_Color{255, 255, 255, 255});
    if (surface == nullptr) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (texture != nullptr) {
        const SDL_Rect backing{0, outputHeight_ - surface->h - 8, surface->w + 16, surface->h + 8};
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 160);
        SDL_RenderFillRect(renderer_, &backing);
        const SDL_Rect dst{8, outputHeight_ - surface->h - 4, surface->w, surface->h};
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(renderer_, texture, nullptr, &dst);
        SDL_DestroyTexture(texture);
    }
    SDL_FreeSurface(surface);
}

void SdlDrawer::dropStaleLabels() {
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame_ - it->second.lastUsed > LabelKeepFrames) {
            if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace host
