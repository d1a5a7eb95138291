#pragma once

#include <SDL.h>

#include <vector>

#include "engine/Geometry.hpp"

namespace engine {
class ParticleSystem;
}

namespace host {

// Draws a particle system's particles as squares through SDL_RenderGeometry, each tinted by
// its own colour and the system's opacity, in one batch.
class ParticleDrawer {
public:
    explicit ParticleDrawer(SDL_Renderer* renderer);

    // The particles carried onto the target by m, with `texture` (null: plain squares);
    // those wholly beyond the target's targetWidth x targetHeight pixels are left out.
    void draw(const engine::ParticleSystem& system, const engine::Affine& m, SDL_Texture* texture,
              float targetWidth, float targetHeight);
    // The quads that draw() hands SDL, without drawing them: two triangles a particle.
    static void collectQuads(const engine::ParticleSystem& system, const engine::Affine& m,
                             float targetWidth, float targetHeight,
                             std::vector<SDL_Vertex>& vertices, std::vector<int>& indices);

private:
    SDL_Renderer* renderer_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace host
