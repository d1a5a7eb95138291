#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Texture.hpp"
#include "engine/TextureCache.hpp"
#include "sdl/PictureStretch.hpp"
#include "sdl/SdlHandles.hpp"

namespace host {

// The renderer's copies of engine pictures, one entry per engine texture (by
// Texture::id()), made on first draw. An entry lives while its engine texture does:
// dropUnused() lets go of those whose texture has gone (the cache was emptied and no node
// shows it any more).
//
// On a software renderer a picture drawn larger or smaller keeps copies at the sizes it is
// drawn at, made in one pass from the engine's pixels: SDL's software copy that scales and
// blends at once runs a generic loop five times slower than a plain blended copy (a
// 1080 x 1920 layer: 10 ms against 2). Its copy at its own size is made only when something
// draws it so (turned pictures).
class SdlTextures {
public:
    struct Scaled {
        TextureHandle texture;  // the copy stands in its top-left corner
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct Preparation;
    struct Entry {
        const std::uint8_t* rgba = nullptr;  // the engine's pixels; null: nothing to draw
        int width = 0;
        int height = 0;
        bool opaque = false;    // every pixel fully opaque: may be copied without blending
        TextureHandle texture;  // at its own size; made on demand
        std::vector<Scaled> scaled;
        // Work on the decode threads that the entry waits for before it is drawn.
        std::shared_ptr<Preparation> preparing;
    };

    explicit SdlTextures(SDL_Renderer* renderer);
    ~SdlTextures();
    SdlTextures(const SdlTextures&) = delete;
    SdlTextures& operator=(const SdlTextures&) = delete;

    // Valid until the next dropUnused() or clear(); `rgba` as long as the engine texture
    // lives. Waits for the picture's decode and for what prepare() started for it.
    Entry& find(const std::shared_ptr<engine::Texture>& texture);
    // The picture at its own size; null when it cannot be had.
    SDL_Texture* original(Entry& entry);
    // The picture at width x height pixels, standing in the top-left corner of the texture
    // returned; the picture at its own size when there is no better copy to be had.
    SDL_Texture* scaledCopy(Entry& entry, int width, int height);

    // What a frame is about to draw, on a software renderer: the picture's pixels and its
    // copy at width x height (0 x 0: at its own size; negative: none), made on the decode
    // threads that startPrepared() hands the work to, so that a new screen's pictures are decoded
    // and scaled side by side and not one after the other on the drawing thread.
    void prepare(const std::shared_ptr<engine::Texture>& texture, int width, int height);
    void startPrepared(engine::TextureCache& pool);

    // Starts a frame: copies unused for a while go.
    void nextFrame();
    void dropUnused();
    void clear();
    std::size_t size() const { return slots_.size(); }

    bool keepsScaledCopies() const { return software_; }

private:
    struct Slot {
        std::weak_ptr<engine::Texture> source;
        Entry entry;
    };
    struct Spare {
        TextureHandle texture;
        int width = 0;
        int height = 0;
    };

    // The entry's copy at width x height, marked as drawn in this frame; null when it has none.
    Scaled* useScaled(Entry& entry, int width, int height);
    // A streaming texture of at least width x height: a spare one when one fits, else new.
    TextureHandle takeTexture(int width, int height);
    // Keeps a texture that is no longer drawn for later copies (up to a budget).
    void keepSpare(TextureHandle texture);
    void keepSpares(Entry& entry);
    void finish(Entry& entry);

    SDL_Renderer* renderer_;
    bool software_ = false;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::uint64_t, Slot> slots_;
    StretchScratch scratch_;
    // Memory of copies no longer drawn: a new screen's copies take it, so that a change of
    // screen neither clears fresh memory nor faults its pages in.
    std::vector<Spare> spares_;
    std::size_t spareBytes_ = 0;
    std::vector<Entry*> toStart_;  // prepared this frame, not yet handed to the pool
};

}  // namespace host
