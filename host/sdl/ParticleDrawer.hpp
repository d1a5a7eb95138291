#pragma once

#include <SDL.h>

#include <vector>

#include "engine/Geometry.hpp"

namespace engine {
class ParticleSystem;
}

namespace host {

// A particle system's squares as SDL_RenderGeometry is asked for them: two triangles a
// particle, each tinted by its own colour and the system's opacity, in one batch.
struct ParticleBatch {
    SDL_Texture* texture = nullptr;  // null: plain squares
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

// Draws particle systems through SDL_RenderGeometry.
class ParticleDrawer {
public:
    // The batch of the particles carried onto the target by m, with `texture`; those wholly
    // beyond the target's targetWidth x targetHeight pixels are left out.
    static void collect(const engine::ParticleSystem& system, const engine::Affine& m,
                        SDL_Texture* texture, float targetWidth, float targetHeight,
                        ParticleBatch& batch);
    // The quads that collect() lays into its batch, into the caller's own lists.
    static void collectQuads(const engine::ParticleSystem& system, const engine::Affine& m,
                             float targetWidth, float targetHeight,
                             std::vector<SDL_Vertex>& vertices, std::vector<int>& indices);
    static void draw(SDL_Renderer* renderer, const ParticleBatch& batch);
    // The whole pixels that drawing the batch may change, a rectangle a particle, with a
    // pixel to spare around each for SDL's rounding of the corners.
    static void addBoxes(const ParticleBatch& batch, std::vector<SDL_Rect>& boxes);
};

}  // namespace host
