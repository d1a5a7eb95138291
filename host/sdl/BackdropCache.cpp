#include "sdl/BackdropCache.hpp"

#include <algorithm>

namespace host {

namespace {

// Frames between two captures of the backdrop.
constexpr std::uint64_t BackdropCaptureFrames = 30;
// A copy that changed within this many frames is not kept.
constexpr std::uint64_t SteadyFrames = 60;

bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Whether the copy is drawn at its own size, pixel for pixel: a part of it then comes out as
// that part of the whole.
bool isAtOwnSize(const TextureCopy& copy) {
    if (copy.turned) return false;
    if (!copy.whole) return copy.source.w == copy.dst.w && copy.source.h == copy.dst.h;
    int w = 0, h = 0;
    return SDL_QueryTexture(copy.texture, nullptr, nullptr, &w, &h) == 0 && w == copy.dst.w &&
           h == copy.dst.h;
}

long long areaOf(const TextureCopy& copy) {
    return copy.turned ? static_cast<long long>(copy.dstF.w * copy.dstF.h)
                       : static_cast<long long>(copy.dst.w) * copy.dst.h;
}

}  // namespace

BackdropCache::BackdropCache(SDL_Renderer* renderer) : renderer_(renderer) {}

void BackdropCache::beginFrame(std::uint64_t frame, int outputWidth, int outputHeight,
                               bool enabled) {
    frame_ = frame;
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    frameCopies_.clear();
    frameFirstBatch_ = None;
    held_.clear();
    heldBatchCount_ = 0;
    matched_ = 0;
    inRun_ = enabled;
    clearPending_ = true;
    int w = 0, h = 0;
    if (backdrop_) SDL_QueryTexture(backdrop_.get(), nullptr, nullptr, &w, &h);
    if (backdrop_ && (w != outputWidth_ || h != outputHeight_)) {
        backdrop_.reset();
        under_.reset();
        backdropCopies_.clear();
        underAt_ = None;
    }
    plan_ = Plan::None;
    // A capture keeps more than the backdrop in use, which it replaces.
    if (enabled && !captureCopies_.empty()) {
        plan_ = Plan::Capture;
        captureUnderAt_ = None;
        backdropCopies_.clear();
        underAt_ = None;
    } else if (enabled && !backdropCopies_.empty()) {
        plan_ = Plan::Use;
    }
    plannedBoxes_.clear();
    if (plan_ != Plan::None) {
        for (const TextureCopy& c : plannedCopies()) plannedBoxes_.push_back(boxOf(c));
    }
    if (!enabled) clearIfPending();
}

void BackdropCache::clearIfPending() {
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
}

void BackdropCache::draw(const TextureCopy& copy) {
    // An opaque copy over the whole output replaces every pixel the clear would set.
    if (clearPending_ && !copy.turned && copy.blend == SDL_BLENDMODE_NONE && copy.alpha == 255 &&
        copy.dst.x <= 0 && copy.dst.y <= 0 && copy.dst.x + copy.dst.w >= outputWidth_ &&
        copy.dst.y + copy.dst.h >= outputHeight_) {
        clearPending_ = false;
    }
    clearIfPending();
    issueCopy(renderer_, copy);
}

void BackdropCache::draw(const ParticleBatch& batch) {
    clearIfPending();
    ParticleDrawer::draw(renderer_, batch);
}

void BackdropCache::drawPart(const TextureCopy& copy, const SDL_Rect& area) {
    SDL_Rect part;
    if (!SDL_IntersectRect(&copy.dst, &area, &part)) return;
    TextureCopy piece = copy;
    const SDL_Rect from = copy.whole ? SDL_Rect{0, 0, copy.dst.w, copy.dst.h} : copy.source;
    piece.whole = false;
    piece.source = {from.x + part.x - copy.dst.x, from.y + part.y - copy.dst.y, part.w, part.h};
    piece.dst = part;
    draw(piece);
}

bool BackdropCache::overlapsPlannedFrom(const SDL_Rect& box, std::size_t first) const {
    for (std::size_t i = first; i < plannedBoxes_.size(); ++i) {
        if (overlap(box, plannedBoxes_[i])) return true;
    }
    return false;
}

void BackdropCache::submit(const TextureCopy& copy) {
    if (!inRun_) {
        draw(copy);
        return;
    }
    frameCopies_.push_back(copy);
    if (plan_ == Plan::None) {
        draw(copy);
        return;
    }
    const std::vector<TextureCopy>& planned = plannedCopies();
    if (copy.sameAs(planned[matched_])) {
        // A capture draws what it keeps as it comes, up to a batch: what comes after one is
        // drawn at the end, over the kept picture of the output before it.
        if (plan_ == Plan::Use || heldBatchCount_ > 0) {
            held_.push_back({copy, true, false, matched_});
        } else {
            draw(copy);
        }
        ++matched_;
        if (matched_ == planned.size()) completePlan();
        return;
    }
    // Another copy: it may wait until the planned ones are drawn if it covers none of those
    // still to come.
    if (overlapsPlannedFrom(boxOf(copy), matched_)) {
        abandonPlan();
        draw(copy);
        return;
    }
    held_.push_back({copy, false, false, None});
}

void BackdropCache::submit(const ParticleBatch& batch) {
    if (batch.vertices.empty()) return;
    if (!inRun_) {
        draw(batch);
        return;
    }
    if (frameFirstBatch_ == None) frameFirstBatch_ = frameCopies_.size();
    if (plan_ == Plan::None) {
        draw(batch);
        return;
    }
    // The planned copies still to come are drawn again over the batch, in part: they must be
    // at their own size, and what the backdrop keeps from before the batch must not hold any.
    const std::vector<TextureCopy>& planned = plannedCopies();
    const bool fits =
        std::all_of(planned.begin() + static_cast<std::ptrdiff_t>(matched_), planned.end(),
                    [](const TextureCopy& c) { return isAtOwnSize(c); });
    if (!fits || (plan_ == Plan::Use && (underAt_ == None || matched_ < underAt_))) {
        abandonPlan();
        draw(batch);
        return;
    }
    if (plan_ == Plan::Capture && captureUnderAt_ == None) {
        clearIfPending();
        if (!readOutput(under_)) {
            abandonPlan();
            draw(batch);
            return;
        }
        captureUnderAt_ = matched_;
    }
    holdBatch(batch);
}

void BackdropCache::holdBatch(const ParticleBatch& batch) {
    if (heldBatches_.size() == heldBatchCount_) heldBatches_.emplace_back();
    ParticleBatch& kept = heldBatches_[heldBatchCount_];
    kept.texture = batch.texture;
    kept.vertices.assign(batch.vertices.begin(), batch.vertices.end());
    kept.indices.assign(batch.indices.begin(), batch.indices.end());
    held_.push_back({TextureCopy{}, false, true, heldBatchCount_});
    ++heldBatchCount_;
}

void BackdropCache::findHoles() {
    holes_.clear();
    const SDL_Rect output{0, 0, outputWidth_, outputHeight_};
    boxes_.clear();
    for (std::size_t i = 0; i < heldBatchCount_; ++i) {
        ParticleDrawer::addBoxes(heldBatches_[i], boxes_);
    }
    for (const SDL_Rect& box : boxes_) {
        SDL_Rect hole;
        if (SDL_IntersectRect(&box, &output, &hole)) holes_.push_back(hole);
    }
    // Overlapping holes become one, so that nothing is drawn twice into a pixel.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < holes_.size() && !merged; ++i) {
            for (std::size_t j = i + 1; j < holes_.size() && !merged; ++j) {
                if (!overlap(holes_[i], holes_[j])) continue;
                SDL_UnionRect(&holes_[i], &holes_[j], &holes_[i]);
                holes_.erase(holes_.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
}

void BackdropCache::completePlan() {
    if (plan_ == Plan::Use) {
        // Everything it stands for came again: one opaque copy over the whole output.
        clearPending_ = false;
        SDL_SetTextureBlendMode(backdrop_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(backdrop_.get(), 255);
        SDL_RenderCopy(renderer_, backdrop_.get(), nullptr, nullptr);
    } else {
        for (const Held& held : held_) {
            if (held.kept) draw(held.copy);
        }
        capture();
    }
    const std::size_t under = plan_ == Plan::Use ? underAt_ : captureUnderAt_;
    findHoles();
    if (!holes_.empty()) {
        SDL_SetTextureBlendMode(under_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureAlphaMod(under_.get(), 255);
        for (const SDL_Rect& hole : holes_) SDL_RenderCopy(renderer_, under_.get(), &hole, &hole);
    }
    for (const Held& held : held_) {
        if (held.batch) {
            draw(heldBatches_[held.index]);
        } else if (!held.kept) {
            draw(held.copy);
        } else if (held.index >= under) {
            for (const SDL_Rect& hole : holes_) drawPart(held.copy, hole);
        }
    }
    held_.clear();
    heldBatchCount_ = 0;
    plan_ = Plan::None;
}

void BackdropCache::abandonPlan() {
    if (plan_ == Plan::None) return;
    for (const Held& held : held_) {
        if (held.batch) {
            draw(heldBatches_[held.index]);
        } else {
            draw(held.copy);
        }
    }
    held_.clear();
    heldBatchCount_ = 0;
    if (plan_ == Plan::Use) {
        backdropCopies_.clear();
        underAt_ = None;
    }
    captureCopies_.clear();
    plan_ = Plan::None;
}

void BackdropCache::endRun() {
    if (!inRun_) {
        clearIfPending();
        return;
    }
    inRun_ = false;
    abandonPlan();
    clearIfPending();
}

void BackdropCache::endFrame() {
    // Which copies of this frame's run were drawn the same way in the last one, in order.
    std::vector<bool> still(frameCopies_.size(), false);
    std::size_t from = 0;
    for (std::size_t i = 0; i < frameCopies_.size(); ++i) {
        for (std::size_t j = from; j < lastCopies_.size(); ++j) {
            if (frameCopies_[i].sameAs(lastCopies_[j])) {
                still[i] = true;
                from = j + 1;
                break;
            }
        }
        if (!still[i]) {
            const std::uint64_t id = frameCopies_[i].identity;
            const bool drawnBefore =
                std::any_of(lastCopies_.begin(), lastCopies_.end(),
                            [id](const TextureCopy& c) { return c.identity == id; });
            if (drawnBefore) changedAt_[id] = frame_;
        }
    }
    // The copies to keep: still, not changed lately, under nothing that is not kept.
    std::vector<TextureCopy> keep;
    std::vector<SDL_Rect> notKept;
    long long area = 0;
    for (std::size_t i = 0; i < frameCopies_.size(); ++i) {
        const TextureCopy& c = frameCopies_[i];
        const SDL_Rect box = boxOf(c);
        const auto changed = changedAt_.find(c.identity);
        // One after a particle batch is drawn again in part where the batch falls.
        const bool steady =
            still[i] && (changed == changedAt_.end() || frame_ - changed->second > SteadyFrames) &&
            (i < frameFirstBatch_ || isAtOwnSize(c));
        if (steady && std::none_of(notKept.begin(), notKept.end(),
                                   [&](const SDL_Rect& b) { return overlap(b, box); })) {
            keep.push_back(c);
            area += areaOf(c);
        } else {
            notKept.push_back(box);
        }
    }
    lastCopies_.swap(frameCopies_);
    for (auto it = changedAt_.begin(); it != changedAt_.end();) {
        it = frame_ - it->second > SteadyFrames ? changedAt_.erase(it) : std::next(it);
    }
    // The backdrop is copied whole, so it must save more than a screenful of plain copies;
    // a capture reads the whole output back: more kept than now, and not too often. One that
    // would take the place of a backdrop in use must keep a quarter of the output more.
    captureCopies_.clear();
    const long long output = static_cast<long long>(outputWidth_) * outputHeight_;
    long long keptNow = 0;
    for (const TextureCopy& c : backdropCopies_) keptNow += areaOf(c);
    const bool worth = backdropCopies_.empty()
                           ? area * 2 >= output
                           : area * 2 >= output && (area - keptNow) * 4 >= output;
    if (worth && keep.size() > backdropCopies_.size() &&
        (lastCapture_ == 0 || frame_ - lastCapture_ >= BackdropCaptureFrames)) {
        captureCopies_ = std::move(keep);
    }
}

bool BackdropCache::readOutput(TextureHandle& into) {
    if (!into) {
        into.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, outputWidth_, outputHeight_));
        if (!into) return false;
    }
    backdropPixels_.resize(static_cast<std::size_t>(outputWidth_) * outputHeight_);
    // Whatever came before is drawn into the output: the read gives it back.
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                backdropPixels_.data(), outputWidth_ * 4) == 0 &&
           SDL_UpdateTexture(into.get(), nullptr, backdropPixels_.data(), outputWidth_ * 4) == 0;
}

void BackdropCache::capture() {
    if (!readOutput(backdrop_)) return;
    backdropCopies_ = captureCopies_;
    underAt_ = captureUnderAt_;
    captureCopies_.clear();
    lastCapture_ = frame_;
}

}  // namespace host
