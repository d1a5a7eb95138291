#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.hpp"
#include "engine/Texture.hpp"

namespace engine {

class PropertyList;

struct Particle {
    Vec2 position;  // in the system's own space
    Vec2 velocity;
    float life = 0;  // seconds left
    float size = 0;
    float sizeDelta = 0;  // per second
    float color[4] = {};  // 0..1
    float colorDelta[4] = {};
};

// An emitter made from an XML property-list file. It emits and ages its particles with
// each frame step while on stage. A missing or malformed file gives one error line and a
// system that emits nothing. A number of the file that its field cannot hold gets one
// warning naming the file and the key, and a value that fits: maxParticles is cut to 0 ..
// MaxParticles (NaN: 0), any other key that is not finite or beyond float's range reads
// as absent.
class ParticleSystem : public Node {
public:
    // The most particles one system keeps. The game's bursts have 60; this is room for far
    // larger ones while a file asking for a billion costs at most 10000 particles' memory
    // (under 1 MB) and their emission per frame.
    static constexpr int MaxParticles = 10000;

    ParticleSystem();
    [[nodiscard]] static std::unique_ptr<ParticleSystem> create(const std::string& file);

    bool isValid() const { return valid_; }
    bool isEmitting() const { return emitting_; }
    const std::vector<Particle>& particles() const { return particles_; }
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    int maxParticles() const { return maxParticles_; }

    // Ages and emits; the engine calls it once per frame step while on stage.
    void advance(float delta);

protected:
    void onEnter() override;

private:
    void configure(const PropertyList& plist, const std::string& file);
    void emitOne();
    float random(float base, float variance);

    bool valid_ = false;
    bool emitting_ = false;
    std::vector<Particle> particles_;
    std::shared_ptr<Texture> texture_;
    int maxParticles_ = 0;
    float duration_ = 0;  // -1: without end
    float elapsed_ = 0;
    float emitRate_ = 0;
    float emitCounter_ = 0;
    float life_ = 1, lifeVar_ = 0;
    float angle_ = 90, angleVar_ = 0;
    float speed_ = 0, speedVar_ = 0;
    Vec2 gravity_;
    Vec2 sourceVar_;
    float startSize_ = 8, startSizeVar_ = 0, endSize_ = 8, endSizeVar_ = 0;
    float startColor_[4] = {1, 1, 1, 1}, startColorVar_[4] = {};
    float endColor_[4] = {1, 1, 1, 0}, endColorVar_[4] = {};
    std::uint32_t seed_ = 0x2545F491u;
    bool scheduled_ = false;
};

}  // namespace engine
