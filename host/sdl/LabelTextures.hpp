#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "sdl/SdlHandles.hpp"

namespace engine {
class TextLabel;
}

namespace host {

class TextRenderer;

// The textures of the labels drawn lately, one per text and look (font, size, box, alignment,
// colour, outline), made on first draw. A label's texture goes when no label has drawn it for
// a while.
class LabelTextures {
public:
    struct Entry {
        TextureHandle texture;     // null: the text renders to nothing
        std::uint64_t number = 0;  // tells label textures apart, as ids do pictures
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };

    LabelTextures(SDL_Renderer* renderer, TextRenderer& text);
    LabelTextures(const LabelTextures&) = delete;
    LabelTextures& operator=(const LabelTextures&) = delete;

    // The label's entry, drawn in frame number `frame`; valid until the next dropStale().
    const Entry& find(const engine::TextLabel& label, std::uint64_t frame);
    // Gives back the textures not drawn for a while before frame number `frame`.
    void dropStale(std::uint64_t frame);

private:
    SDL_Renderer* renderer_;
    TextRenderer& text_;
    std::unordered_map<std::string, Entry> labels_;
    std::uint64_t nextNumber_ = 1;
};

}  // namespace host
