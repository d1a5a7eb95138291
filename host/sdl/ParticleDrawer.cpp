/*
 * Turns a particle system into coloured squares that SDL draws in one call. collect() refills a
 * batch from the particles, draw() issues it, and addBoxes() works out from the same batch which
 * pixels it can touch. They share one vertex layout, four corners a particle in the order top
 * left, top right, bottom left, bottom right; a change to it must be made in both collectQuads()
 * and addBoxes().
 */
#include "sdl/ParticleDrawer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ParticleSystem.hpp"
#include "sdl/DrawGeometry.hpp"

namespace host {

namespace {

// Clamping comes first because a value beyond 0..1 would wrap in the Uint8: 1.2 would give 306 and
// end as 50. In range, 0.5 gives 127.5 and rounds to 128.
SDL_Color vertexColor(float r, float g, float b, float a) {
    const auto channel = [](float v) {
        return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return {channel(r), channel(g), channel(b), channel(a)};
}

}  // namespace

void ParticleDrawer::collect(const engine::ParticleSystem& system, const engine::Affine& m,
                             SDL_Texture* texture, float targetWidth, float targetHeight,
                             ParticleBatch& batch) {
    batch.texture = texture;
    collectQuads(system, m, targetWidth, targetHeight, batch.vertices, batch.indices);
}

void ParticleDrawer::draw(SDL_Renderer* renderer, const ParticleBatch& batch) {
    if (batch.vertices.empty()) return;
    if (batch.texture != nullptr) {
        SDL_SetTextureBlendMode(batch.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(batch.texture, 255);
    } else {
        // With no texture, SDL takes the blend mode from the renderer's draw state instead.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer, batch.texture, batch.vertices.data(),
                       static_cast<int>(batch.vertices.size()), batch.indices.data(),
                       static_cast<int>(batch.indices.size()));
}

void ParticleDrawer::addBoxes(const ParticleBatch& batch, std::vector<SDL_Rect>& boxes) {
    // Four corners a particle, as collectQuads() lays them.
    for (std::size_t i = 0; i + 3 < batch.vertices.size(); i += 4) {
        const SDL_FPoint& first = batch.vertices[i].position;
        const SDL_FPoint& last = batch.vertices[i + 3].position;
        // Corners at 10.3 and 14.6 give left 9 and width 15 + 2 - 9 = 8, so pixels 9 to 16.
        const int left = static_cast<int>(std::floor(std::min(first.x, last.x))) - 1;
        const int top = static_cast<int>(std::floor(std::min(first.y, last.y))) - 1;
        boxes.push_back({left, top,
                         static_cast<int>(std::ceil(std::max(first.x, last.x))) + 2 - left,
                         static_cast<int>(std::ceil(std::max(first.y, last.y))) + 2 - top});
    }
}

void ParticleDrawer::collectQuads(const engine::ParticleSystem& system, const engine::Affine& m,
                                  float targetWidth, float targetHeight,
                                  std::vector<SDL_Vertex>& vertices, std::vector<int>& indices) {
    const float scale = scaleOf(m);
    const float opacity = static_cast<float>(system.opacity()) / 255.0f;
    vertices.clear();
    indices.clear();
    for (const engine::Particle& p : system.particles()) {
        // Only the centre goes through m; the square itself is just scaled and stays upright even
        // if m turns. Size 10 at scale 2 gives half = 10, a square 20 pixels wide.
        const float half = p.size * 0.5f * scale;
        if (half <= 0) continue;
        const engine::Vec2 c = m.apply(p.position);
        if (c.x + half < 0 || c.y + half < 0 || c.x - half > targetWidth ||
            c.y - half > targetHeight) {
            continue;
        }
        const SDL_Color color =
            vertexColor(p.color[0], p.color[1], p.color[2], p.color[3] * opacity);
        // Counted from the vertices, not the particles, since skipped particles add none. The
        // second square kept has first = 4 and the triangles 4, 5, 7 and 4, 7, 6, which share a
        // diagonal.
        const int first = static_cast<int>(vertices.size());
        vertices.push_back({{c.x - half, c.y - half}, color, {0, 0}});
        vertices.push_back({{c.x + half, c.y - half}, color, {1, 0}});
        vertices.push_back({{c.x - half, c.y + half}, color, {0, 1}});
        vertices.push_back({{c.x + half, c.y + half}, color, {1, 1}});
        for (const int i : {0, 1, 3, 0, 3, 2}) indices.push_back(first + i);
    }
}

}  // namespace host
