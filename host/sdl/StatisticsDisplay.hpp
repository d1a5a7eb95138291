#pragma once

#include <SDL.h>

#include <cstdint>

namespace engine {
class Engine;
}

namespace host {

class TextRenderer;

// The statistics display: milliseconds a frame (smoothed), frames a second and the engine's
// frame count, in a line on a dark band at the bottom left of the output.
class StatisticsDisplay {
public:
    StatisticsDisplay(SDL_Renderer* renderer, TextRenderer& text);

    // A frame begins: the time since the last one goes into the smoothed frame time.
    void countFrame();
    // Draws the line over what the output shows, outputHeight pixels high.
    void draw(const engine::Engine& engine, int outputHeight);

private:
    SDL_Renderer* renderer_;
    TextRenderer& text_;
    std::uint64_t lastFrameTicks_ = 0;
    double frameMilliseconds_ = 0;
};

}  // namespace host
