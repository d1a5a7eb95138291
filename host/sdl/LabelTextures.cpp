/*
 * Keeps one rendered texture per distinct label look, filed under a string built from the label's
 * font, size, box, alignment, colours and text. find() looks that string up, renders and uploads
 * the label on a miss, and stamps the entry with the caller's frame number. dropStale() compares
 * those stamps with the current frame, so both need the same rising counter.
 */
#include "sdl/LabelTextures.hpp"

#include <cstdio>

#include "engine/TextLabel.hpp"
#include "sdl/TextRenderer.hpp"

namespace host {

namespace {

// Labels not drawn for this many frames give their texture back.
constexpr std::uint64_t LabelKeepFrames = 120;

std::string labelKey(const engine::TextLabel& label) {
    const engine::Color3B c = label.color();
    const engine::Color4B o = label.outlineColor();
    char numbers[160];
    std::snprintf(
        numbers, sizeof numbers, "%g|%gx%g|%d%d|%u,%u,%u|%d:%u,%u,%u,%u|",
        static_cast<double>(label.fontSize()), static_cast<double>(label.dimensions().width),
        static_cast<double>(label.dimensions().height), static_cast<int>(label.hAlign()),
        static_cast<int>(label.vAlign()), c.r, c.g, c.b, label.outlineSize(), o.r, o.g, o.b, o.a);
    // The separator keeps font and text apart: font "a" with text "bc" must not share a key with
    // font "ab" and text "c".
    return numbers + label.fontFile() + '\x1f' + label.text();
}

}  // namespace

LabelTextures::LabelTextures(SDL_Renderer* renderer, TextRenderer& text)
    : renderer_(renderer), text_(text) {}

const LabelTextures::Entry& LabelTextures::find(const engine::TextLabel& label,
                                                std::uint64_t frame) {
    const std::string key = labelKey(label);
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        Entry made;
        if (const SurfaceHandle surface{text_.render(label)}) {
            made.texture.reset(SDL_CreateTextureFromSurface(renderer_, surface.get()));
            made.width = surface->w;
            made.height = surface->h;
            made.number = nextNumber_++;
        }
        // A label that renders to nothing is stored too, with a null texture, so later frames
        // don't try it again.
        it = labels_.emplace(key, std::move(made)).first;
    }
    it->second.lastUsed = frame;
    return it->second;
}

void LabelTextures::dropStale(std::uint64_t frame) {
    for (auto it = labels_.begin(); it != labels_.end();) {
        // An entry last drawn in frame 10 survives frame 130 and goes in 131. The subtraction is
        // unsigned, so a stamp later than `frame` would wrap and drop the entry.
        if (frame - it->second.lastUsed > LabelKeepFrames) {
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace host
