#include "sdl/SdlTextures.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>

#include "engine/Log.hpp"
#include "sdl/PictureStretch.hpp"

namespace host {

namespace {

// Sizes kept per picture: one picture drawn at a few sizes in one frame (cards at rest and
// one pressed) does not scale again and again, nor does a button that pulses through a few
// dozen sizes, as long as its copies stay within a few full-window pictures' memory.
constexpr std::size_t MinScaledCopies = 4;
constexpr std::size_t MaxScaledCopies = 48;
constexpr std::size_t ScaledBytesPerPicture = 16u << 20;
// A copy not drawn for this many frames goes: more than a pulse of a second, there and back.
constexpr std::uint64_t ScaledKeepFrames = 90;
// The memory of copies no longer drawn that is kept for new ones: a few full-window copies.
constexpr std::size_t SpareBudgetBytes = 64u << 20;

std::size_t bytesOf(int width, int height) { return static_cast<std::size_t>(width) * height * 4; }

// Whether the picture may keep one more copy, or must give one of its own for a new size.
bool hasRoomForCopy(const SdlTextures::Entry& entry, int width, int height) {
    if (entry.scaled.size() < MinScaledCopies) return true;
    if (entry.scaled.size() >= MaxScaledCopies) return false;
    std::size_t bytes = bytesOf(width, height);
    for (const SdlTextures::Scaled& copy : entry.scaled) bytes += bytesOf(copy.width, copy.height);
    return bytes <= ScaledBytesPerPicture;
}

}  // namespace

// The pixels and copies of one picture being made on a decode thread; the drawing thread
// reads the results only after wait().
struct SdlTextures::Preparation {
    struct Stretch {
        SDL_Texture* texture;  // locked until finish()
        void* pixels;
        int pitch;
        int width;
        int height;
    };

    // Held until the drawing thread has waited for the work: the pool lets go of its copy of
    // the job later, at a time of its own.
    std::shared_ptr<engine::Texture> source;
    bool newEntry = false;  // its pixels and opacity are wanted too
    std::vector<Stretch> stretches;
    bool posted = false;

    const std::uint8_t* rgba = nullptr;
    bool opaque = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;

    void run() {
        const std::uint8_t* pixels = source->pixels();  // decodes it here if no one has yet
        const int width = source->width();
        const int height = source->height();
        const bool allOpaque = pixels != nullptr && newEntry && isOpaque(pixels, width, height);
        if (pixels != nullptr) {
            try {
                StretchScratch scratch;
                for (const Stretch& s : stretches) {
                    stretchPicture(pixels, width, height, s.width, s.height, 0, s.height, s.pixels,
                                   s.pitch, scratch);
                }
            } catch (const std::bad_alloc&) {
                pixels = nullptr;  // out of memory for a column table: it shows nothing
            }
        }
        {
            std::lock_guard lock(mutex);
            rgba = pixels;
            opaque = allOpaque;
            done = true;
        }
        changed.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return done; });
    }
    std::uint64_t pixelCount() const {
        std::uint64_t count = 0;
        for (const Stretch& s : stretches) count += static_cast<std::uint64_t>(s.width) * s.height;
        return std::max<std::uint64_t>(
            count, static_cast<std::uint64_t>(source->width()) * source->height());
    }
};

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
    if (it != slots_.end()) {
        finish(it->second.entry);
        return it->second.entry;
    }

    Entry entry;
    entry.rgba = texture->pixels();  // null when the decode failed (it has said so)
    if (entry.rgba != nullptr) {
        entry.width = texture->width();
        entry.height = texture->height();
        entry.opaque = isOpaque(entry.rgba, entry.width, entry.height);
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

void SdlTextures::prepare(const std::shared_ptr<engine::Texture>& texture, int width, int height) {
    if (!software_ || !texture || texture->isEmpty()) return;
    auto it = slots_.find(texture->id());
    Entry* entry = nullptr;
    if (it == slots_.end()) {
        Slot slot{texture, {}};
        slot.entry.width = texture->width();
        slot.entry.height = texture->height();
        entry = &slots_.emplace(texture->id(), std::move(slot)).first->second.entry;
        entry->preparing = std::make_shared<Preparation>();
        entry->preparing->source = texture;
        entry->preparing->newEntry = true;
        toStart_.push_back(entry);
    } else {
        entry = &it->second.entry;
        if (entry->preparing && entry->preparing->posted) return;  // the rest when drawn
        if (!entry->preparing && entry->rgba == nullptr) return;   // nothing to draw
    }
    if (width < 0) return;
    const bool own = width == 0 || (width == entry->width && height == entry->height);
    if (own && entry->texture) return;
    if (!own) {
        if (useScaled(*entry, width, height) != nullptr) return;
        if (!hasRoomForCopy(*entry, width, height)) return;  // scaledCopy() picks one to reuse
    }
    if (!entry->preparing) {
        entry->preparing = std::make_shared<Preparation>();
        entry->preparing->source = texture;
        toStart_.push_back(entry);
    }
    const int w = own ? entry->width : width;
    const int h = own ? entry->height : height;
    // The picture at its own size is copied whole: its texture must be of its size.
    TextureHandle made = own ? TextureHandle{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                               SDL_TEXTUREACCESS_STREAMING, w, h)}
                             : takeTexture(w, h);
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect area{0, 0, w, h};
    if (!made || SDL_LockTexture(made.get(), &area, &pixels, &pitch) != 0) return;
    entry->preparing->stretches.push_back({made.get(), pixels, pitch, w, h});
    if (own) {
        entry->texture = std::move(made);
    } else {
        entry->scaled.push_back({std::move(made), w, h, frame_});
    }
}

void SdlTextures::startPrepared(engine::TextureCache& pool) {
    // Largest first: the pool ranks them so too, against the decodes still queued.
    std::vector<std::shared_ptr<Preparation>> work;
    for (Entry* entry : toStart_) {
        if (entry->preparing && !entry->preparing->posted) work.push_back(entry->preparing);
    }
    toStart_.clear();
    std::sort(work.begin(), work.end(),
              [](const auto& a, const auto& b) { return a->pixelCount() > b->pixelCount(); });
    for (const auto& preparation : work) {
        preparation->posted = true;
        pool.runInBackground([preparation] { preparation->run(); }, preparation->pixelCount());
    }
}

void SdlTextures::finish(Entry& entry) {
    if (!entry.preparing) return;
    const std::shared_ptr<Preparation> preparation = std::move(entry.preparing);
    if (!preparation->posted) {
        preparation->posted = true;
        preparation->run();
    }
    preparation->wait();
    preparation->source.reset();  // the slot alone tells whether the picture lives on
    if (preparation->newEntry || preparation->rgba == nullptr) {
        entry.rgba = preparation->rgba;
        entry.opaque = preparation->opaque;
    }
    for (const Preparation::Stretch& s : preparation->stretches) {
        SDL_UnlockTexture(s.texture);
        SDL_SetTextureBlendMode(s.texture, SDL_BLENDMODE_BLEND);
    }
    if (entry.rgba == nullptr) {
        // The decode failed (it has said so), or the copies could not be made: they hold
        // nothing.
        entry.width = entry.height = 0;
        keepSpares(entry);
    }
}

SDL_Texture* SdlTextures::original(Entry& entry) {
    if (entry.texture || entry.rgba == nullptr) return entry.texture.get();
    TextureHandle made{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, entry.width, entry.height)};
    void* pixels = nullptr;
    int pitch = 0;
    if (!made || SDL_LockTexture(made.get(), nullptr, &pixels, &pitch) != 0) return nullptr;
    stretchPicture(entry.rgba, entry.width, entry.height, entry.width, entry.height, 0,
                   entry.height, pixels, pitch, scratch_);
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
    if (Scaled* copy = useScaled(entry, width, height)) return copy->texture.get();
    // Reuse the least recently used copy when it is big enough, else make one.
    Scaled* slot = nullptr;
    if (!hasRoomForCopy(entry, width, height)) {
        slot = &*std::min_element(
            entry.scaled.begin(), entry.scaled.end(),
            [](const Scaled& a, const Scaled& b) { return a.lastUsed < b.lastUsed; });
    }
    int capacityW = 0, capacityH = 0;
    if (slot != nullptr) {
        SDL_QueryTexture(slot->texture.get(), nullptr, nullptr, &capacityW, &capacityH);
    }
    if (slot == nullptr || capacityW < width || capacityH < height) {
        TextureHandle made = takeTexture(width, height);
        if (!made) return original(entry);
        if (slot == nullptr) {
            entry.scaled.emplace_back();
            slot = &entry.scaled.back();
        }
        keepSpare(std::move(slot->texture));
        slot->texture = std::move(made);
    }
    void* pixels = nullptr;
    int pitch = 0;
    const SDL_Rect area{0, 0, width, height};
    SDL_Texture* texture = slot->texture.get();
    if (SDL_LockTexture(texture, &area, &pixels, &pitch) != 0) return original(entry);
    stretchPicture(entry.rgba, entry.width, entry.height, width, height, 0, height, pixels, pitch,
                   scratch_);
    SDL_UnlockTexture(texture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    slot->width = width;
    slot->height = height;
    slot->lastUsed = frame_;
    return texture;
}

SdlTextures::Scaled* SdlTextures::useScaled(Entry& entry, int width, int height) {
    for (Scaled& copy : entry.scaled) {
        if (copy.width == width && copy.height == height) {
            copy.lastUsed = frame_;
            return &copy;
        }
    }
    return nullptr;
}

TextureHandle SdlTextures::takeTexture(int width, int height) {
    // The smallest spare that holds the copy, as long as it wastes no more than the copy.
    auto best = spares_.end();
    for (auto it = spares_.begin(); it != spares_.end(); ++it) {
        if (it->width < width || it->height < height ||
            bytesOf(it->width, it->height) > 2 * bytesOf(width, height)) {
            continue;
        }
        if (best == spares_.end() ||
            bytesOf(it->width, it->height) < bytesOf(best->width, best->height)) {
            best = it;
        }
    }
    if (best != spares_.end()) {
        TextureHandle texture = std::move(best->texture);
        spareBytes_ -= bytesOf(best->width, best->height);
        spares_.erase(best);
        return texture;
    }
    return TextureHandle{SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, width, height)};
}

void SdlTextures::keepSpare(TextureHandle texture) {
    if (!texture || !software_) return;
    Spare spare;
    SDL_QueryTexture(texture.get(), nullptr, nullptr, &spare.width, &spare.height);
    spare.texture = std::move(texture);
    spareBytes_ += bytesOf(spare.width, spare.height);
    spares_.push_back(std::move(spare));
    // Over the budget the oldest go first.
    std::size_t drop = 0;
    while (spareBytes_ > SpareBudgetBytes && drop < spares_.size()) {
        spareBytes_ -= bytesOf(spares_[drop].width, spares_[drop].height);
        ++drop;
    }
    spares_.erase(spares_.begin(), spares_.begin() + static_cast<std::ptrdiff_t>(drop));
}

void SdlTextures::keepSpares(Entry& entry) {
    for (Scaled& copy : entry.scaled) keepSpare(std::move(copy.texture));
    entry.scaled.clear();
    entry.texture.reset();  // of its own size: not worth keeping
}

void SdlTextures::nextFrame() {
    ++frame_;
    for (auto& [id, slot] : slots_) {
        auto& copies = slot.entry.scaled;
        for (auto it = copies.begin(); it != copies.end();) {
            if (frame_ - it->lastUsed > ScaledKeepFrames) {
                keepSpare(std::move(it->texture));
                it = copies.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void SdlTextures::dropUnused() {
    // Work prepared and not drawn (its node was hidden meanwhile, say) ends with the frame.
    for (auto& [id, slot] : slots_) finish(slot.entry);
    toStart_.clear();
    for (auto it = slots_.begin(); it != slots_.end();) {
        if (it->second.source.expired()) {
            keepSpares(it->second.entry);
            it = slots_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlTextures::clear() {
    for (auto& [id, slot] : slots_) finish(slot.entry);
    toStart_.clear();
    slots_.clear();
    spares_.clear();
    spareBytes_ = 0;
}

}  // namespace host
