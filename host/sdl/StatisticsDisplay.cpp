/*
 * Times frames with the performance counter and draws the result as one line of text over the
 * finished output. countFrame() must run once a frame to feed the average that draw() shows.
 * draw() builds a new surface and texture on each call and draws nothing if either fails.
 */
#include "sdl/StatisticsDisplay.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/Engine.hpp"
#include "sdl/SdlHandles.hpp"
#include "sdl/TextRenderer.hpp"

namespace host {

StatisticsDisplay::StatisticsDisplay(SDL_Renderer* renderer, TextRenderer& text)
    : renderer_(renderer), text_(text) {}

void StatisticsDisplay::countFrame() {
    const std::uint64_t now = SDL_GetPerformanceCounter();
    // Zero means no frame has been timed yet, so the first call only records its time.
    if (lastFrameTicks_ != 0) {
        const double ms = static_cast<double>(now - lastFrameTicks_) * 1000.0 /
                          static_cast<double>(SDL_GetPerformanceFrequency());
        // The first interval seeds the average, later ones weigh a tenth: 16 ms followed by a 26
        // ms frame gives 17 ms.
        frameMilliseconds_ = frameMilliseconds_ == 0 ? ms : frameMilliseconds_ * 0.9 + ms * 0.1;
    }
    lastFrameTicks_ = now;
}

void StatisticsDisplay::draw(const engine::Engine& engine, int outputHeight) {
    char line[64];
    const double fps = frameMilliseconds_ > 0 ? 1000.0 / frameMilliseconds_ : 0.0;
    std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  frame %llu", frameMilliseconds_, fps,
                  static_cast<unsigned long long>(engine.frameCount()));
    const int pixelSize = std::max(10, outputHeight / 60);
    const SurfaceHandle surface{text_.renderLine(line, pixelSize, SDL_Color{255, 255, 255, 255})};
    if (!surface) return;
    const TextureHandle texture{SDL_CreateTextureFromSurface(renderer_, surface.get())};
    if (!texture) return;
    // The band leaves 8 pixels beside the text and 4 above and below: a 20 pixel line on a 1080
    // high output gets a band from 1052 to 1080, its text at 1056.
    const SDL_Rect backing{0, outputHeight - surface->h - 8, surface->w + 16, surface->h + 8};
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 160);
    SDL_RenderFillRect(renderer_, &backing);
    const SDL_Rect dst{8, outputHeight - surface->h - 4, surface->w, surface->h};
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, texture.get(), nullptr, &dst);
}

}  // namespace host
