#include "sdl/BackdropCache.hpp"

namespace host {

namespace {

// Frames between two captures of the backdrop.
constexpr std::uint64_t BackdropCaptureFrames = 30;

}  // namespace

bool TextureCopy::sameAs(const TextureCopy& o) const {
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

void issueCopy(SDL_Renderer* renderer, const TextureCopy& copy) {
    SDL_SetTextureBlendMode(copy.texture, copy.blend);
    SDL_SetTextureAlphaMod(copy.texture, copy.alpha);
    if (copy.turned) {
        SDL_RenderCopyExF(renderer, copy.texture, nullptr, &copy.dstF, copy.angle, nullptr,
                          copy.flip);
    } else {
        SDL_RenderCopy(renderer, copy.texture, copy.whole ? nullptr : &copy.source, &copy.dst);
    }
}

BackdropCache::BackdropCache(SDL_Renderer* renderer) : renderer_(renderer) {}

void BackdropCache::beginFrame(std::uint64_t frame, int outputWidth, int outputHeight,
                               bool enabled) {
    frame_ = frame;
    outputWidth_ = outputWidth;
    outputHeight_ = outputHeight;
    frameCopies_.clear();
    pending_.clear();
    inRun_ = enabled;
    int w = 0, h = 0;
    if (backdrop_) SDL_QueryTexture(backdrop_.get(), nullptr, nullptr, &w, &h);
    if (backdrop_ && (w != outputWidth_ || h != outputHeight_)) {
        backdrop_.reset();
        backdropCopies_.clear();
    }
}

void BackdropCache::submit(const TextureCopy& copy) {
    if (!inRun_) {
        issueCopy(renderer_, copy);
        return;
    }
    const std::size_t index = frameCopies_.size();
    frameCopies_.push_back(copy);
    if (!backdropCopies_.empty() && pending_.size() == index) {
        if (index < backdropCopies_.size() && copy.sameAs(backdropCopies_[index])) {
            pending_.push_back(copy);
            if (pending_.size() == backdropCopies_.size()) {
                // Everything it stands for came again: one opaque copy instead.
                SDL_SetTextureBlendMode(backdrop_.get(), SDL_BLENDMODE_NONE);
                SDL_SetTextureAlphaMod(backdrop_.get(), 255);
                SDL_RenderCopy(renderer_, backdrop_.get(), nullptr, nullptr);
            }
            return;
        }
        if (index < backdropCopies_.size()) {
            // It no longer holds: draw what was held back, and drop it.
            for (const TextureCopy& held : pending_) issueCopy(renderer_, held);
            pending_.clear();
            backdropCopies_.clear();
        }
    }
    issueCopy(renderer_, copy);
    if (captureAt_ != 0 && frameCopies_.size() == captureAt_) capture(captureAt_);
}

void BackdropCache::endFrame() {
    // The copies this frame began with as the last one did, if they are worth keeping: the
    // backdrop is copied whole, so it must save more than a screenful of plain copies.
    std::size_t same = 0;
    long long area = 0;
    long long worthIt = 0;
    while (same < frameCopies_.size() && same < lastCopies_.size() &&
           frameCopies_[same].sameAs(lastCopies_[same])) {
        const TextureCopy& c = frameCopies_[same];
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

void BackdropCache::endRun() {
    if (!inRun_) return;
    inRun_ = false;
    if (!backdropCopies_.empty() && pending_.size() < backdropCopies_.size()) {
        for (const TextureCopy& held : pending_) issueCopy(renderer_, held);
        backdropCopies_.clear();
    }
    pending_.clear();
}

void BackdropCache::capture(std::size_t count) {
    captureAt_ = 0;
    if (!backdrop_) {
        backdrop_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_STREAMING, outputWidth_,
                                          outputHeight_));
        if (!backdrop_) return;
    }
    backdropPixels_.resize(static_cast<std::size_t>(outputWidth_) * outputHeight_);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, backdropPixels_.data(),
                             outputWidth_ * 4) != 0 ||
        SDL_UpdateTexture(backdrop_.get(), nullptr, backdropPixels_.data(), outputWidth_ * 4) !=
            0) {
        return;
    }
    backdropCopies_.assign(frameCopies_.begin(),
                           frameCopies_.begin() + static_cast<std::ptrdiff_t>(count));
    // This frame's copies so far are drawn: as if they had matched.
    pending_ = backdropCopies_;
    lastCapture_ = frame_;
}

}  // namespace host
