#include "sdl/SdlTextures.hpp"

#include <algorithm>
#include <string>

#include "engine/Log.hpp"

namespace host {

namespace {

// Sizes kept per picture: one picture drawn at a few sizes in one frame (cards at rest and
// one pressed) does not scale again and again.
constexpr std::size_t MaxScaledCopies = 4;
// A copy not drawn for this many frames goes.
constexpr std::uint64_t ScaledKeepFrames = 30;

// Writes the picture, scaled to the rectangle's size by its nearest pixels, into 32-bit
// rows of `pitch` bytes.
void stretch(const SdlTextures::Entry& entry, int width, int height, void* out, int pitch,
             std::vector<int>& columns) {
    columns.resize(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        columns[static_cast<std::size_t>(x)] = std::min(
            entry.width - 1,
            static_cast<int>((static_cast<long long>(x) * 2 + 1) * entry.width / (2LL * width)));
    }
    int previous = -1;
    for (int y = 0; y < height; ++y) {
        const int sy = std::min(
            entry.height - 1,
            static_cast<int>((static_cast<long long>(y) * 2 + 1) * entry.height / (2LL * height)));
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch);
        if (sy == previous) {
            // Enlarged: this row repeats the one above.
            std::copy_n(reinterpret_cast<const std::uint32_t*>(
                            reinterpret_cast<std::uint8_t*>(row) - pitch),
                        width, row);
            continue;
        }
        previous = sy;
        const std::uint8_t* from = entry.rgba + static_cast<std::size_t>(sy) * entry.width * 4;
        for (int x = 0; x < width; ++x) {
            row[x] = SdlTextures::argb(from + columns[static_cast<std::size_t>(x)] * 4);
        }
    }
}

}  // namespace

SdlTextures::SdlTextures(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

SdlTextures::~SdlTextures() { clear(); }

SdlTextures::Entry& SdlTextures::find(const std::shared_ptr<engine::Texture>& texture) {
    static Entry none;
    if (!texture || texture->isEmpty()) return none;
    auto it = slots_.find(texture->id());
    if (it != slots_.end()) return it->second.entry;

    Entry entry;
    entry.rgba = texture->pixels();  // null when the decode failed (it has said so)
    if (entry.rgba != nullptr) {
        entry.width = texture->width();
        entry.height = texture->height();
        entry.opaque = true;
        const std::size_t count = static_cast<std::size_t>(entry.width) * entry.height;
        for (std::size_t i = 0; i < count && entry.opaque; ++i)
            entry.opaque = entry.rgba[i * 4 + 3] == 255;
    }
    it = slots_.emplace(texture->id(), Slot{texture, std::move(entry)}).first;
    Entry& made = it->second.entry;
    // A renderer of its own (OpenGL) scales as it draws: it only ever needs this copy.
    if (!software_ && made.rgba != nullptr && original(made) == nullptr) {
        engine::logError("drawing",
                         "cannot upload picture \"" + texture->name() + "\": " + SDL_GetError());
        made.rgba = nullptr;
    }
    return made;
}

SDL_Texture* SdlTextures::original(Entry& entry) {
    if (entry.texture || entry.rgba == nullptr) return entry.texture.get();
    TextureHandle made{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, entry.width, entry.height)};
    void* pixels = nullptr;
    int pitch = 0;
    if (!made || SDL_LockTexture(made.get(), nullptr, &pixels, &pitch) != 0) return nullptr;
    stretch(entry, entry.width, entry.height, pixels, pitch, columns_);
    SDL_UnlockTexture(made.get());
    SDL_SetTextureBlendMode(made.get(), SDL_BLENDMODE_BLEND);
    entry.texture = std::move(made);
    return entry.texture.get();
}

SDL_Texture* SdlTextures::scaledCopy(Entry& entry, int width, int height) {
    if (!software_ || entry.rgba == nullptr || width <= 0 || height <= 0 ||
        (width == entry.width && height == entry.height)) {
        return original(entry);
    }
    for (Scaled& copy : entry.scaled) {
        if (copy.width == width && copy.height == height) {
            copy.lastUsed = frame_;
            return copy.texture.get();
        }
    }
    // Reuse the least recently used copy when it is big enough, else make one.
    Scaled* slot = nullptr;
    if (entry.scaled.size() >= MaxScaledCopies) {
        slot = &*std::min_element(
            entry.scaled.begin(), entry.scaled.end(),
            [](const Scaled& a, const Scaled& b) { return a.lastUsed < b.lastUsed; });
    }
    int capacityW = 0, capacityH = 0;
    if (slot != nullptr) {
        SDL_QueryTexture(slot->texture.get(), nullptr, nullptr, &capacityW, &capacityH);
    }
    if (slot == nullptr || capacityW < width || capacityH < height) {
        TextureHandle made{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height)};
        if (!made) return original(entry);
        if (slot == nullptr) {
            entry.scaled.emplace_back();
            slot = &entry.scaled.back();
        }
        slot->texture = std::move(made);
    }
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect area{0, 0, width, height};
    SDL_Texture* texture = slot->texture.get();
    if (SDL_LockTexture(texture, &area, &pixels, &pitch) != 0) return original(entry);
    stretch(entry, width, height, pixels, pitch, columns_);
    SDL_UnlockTexture(texture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    slot->width = width;
    slot->height = height;
    slot->lastUsed = frame_;
    return texture;
}

void SdlTextures::nextFrame() {
    ++frame_;
    for (auto& [id, slot] : slots_) {
        auto& copies = slot.entry.scaled;
        for (auto it = copies.begin(); it != copies.end();) {
            if (frame_ - it->lastUsed > ScaledKeepFrames) {
                it = copies.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void SdlTextures::dropUnused() {
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.source.expired()) {
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlTextures::clear() { slots_.clear(); }

}  // namespace host
