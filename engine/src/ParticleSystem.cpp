#include "engine/ParticleSystem.hpp"

#include <cmath>
#include <numbers>

#include "engine/Engine.hpp"
#include "engine/PropertyList.hpp"

namespace engine {

ParticleSystem::ParticleSystem() : texture_(Texture::makeEmpty("")) {}

std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& file) {
    auto system = std::make_unique<ParticleSystem>();
    Engine& engine = Engine::current();
    // PropertyList::load logs the one error line for a missing or malformed file.
    if (auto plist = PropertyList::load(engine.textureCache().assetRoot() / file)) {
        system->configure(*plist);
    }
    return system;
}

void ParticleSystem::configure(const PropertyList& p) {
    valid_ = true;
    emitting_ = true;
    maxParticles_ = std::max(0, static_cast<int>(p.number("maxParticles", 0)));
    duration_ = p.number("duration", -1);
    life_ = p.number("particleLifespan", 1);
    lifeVar_ = p.number("particleLifespanVariance");
    angle_ = p.number("angle", 90);
    angleVar_ = p.number("angleVariance");
    speed_ = p.number("speed");
    speedVar_ = p.number("speedVariance");
    gravity_ = {p.number("gravityx"), p.number("gravityy")};
    sourceVar_ = {p.number("sourcePositionVariancex"), p.number("sourcePositionVariancey")};
    startSize_ = p.number("startParticleSize", 8);
    startSizeVar_ = p.number("startParticleSizeVariance");
    endSize_ = p.number("finishParticleSize", startSize_);
    endSizeVar_ = p.number("finishParticleSizeVariance");
    const char* channels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int c = 0; c < 4; ++c) {
        const std::string ch = channels[c];
        startColor_[c] = p.number("startColor" + ch, 1);
        startColorVar_[c] = p.number("startColorVariance" + ch);
        endColor_[c] = p.number("finishColor" + ch, c == 3 ? 0.0f : 1.0f);
        endColorVar_[c] = p.number("finishColorVariance" + ch);
    }
    const float span = duration_ > 0 ? duration_ : life_;
    emitRate_ = span > 0 ? static_cast<float>(maxParticles_) / span : 0.0f;
    const std::string textureFile = p.string("textureFileName");
    if (!textureFile.empty()) texture_ = Engine::current().textureCache().load(textureFile);
    particles_.reserve(static_cast<std::size_t>(maxParticles_));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    if (valid_ && !scheduled_) {
        scheduled_ = true;
        schedule([this](float elapsed) { advance(elapsed); }, 0.0f);
    }
}

float ParticleSystem::random(float base, float variance) {
    // xorshift: deterministic, so screenshots repeat.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    const float unit = static_cast<float>(seed_) / 4294967295.0f * 2.0f - 1.0f;  // -1..1
    return base + variance * unit;
}

void ParticleSystem::emitOne() {
    Particle p;
    p.position = {random(0, sourceVar_.x), random(0, sourceVar_.y)};
    const double a = random(angle_, angleVar_) * std::numbers::pi / 180.0;
    const float speed = random(speed_, speedVar_);
    p.velocity = {static_cast<float>(std::cos(a)) * speed, static_cast<float>(std::sin(a)) * speed};
    p.life = std::max(0.01f, random(life_, lifeVar_));
    p.size = std::max(0.0f, random(startSize_, startSizeVar_));
    const float endSize = std::max(0.0f, random(endSize_, endSizeVar_));
    p.sizeDelta = (endSize - p.size) / p.life;
    for (int c = 0; c < 4; ++c) {
        const float from = std::clamp(random(startColor_[c], startColorVar_[c]), 0.0f, 1.0f);
        const float to = std::clamp(random(endColor_[c], endColorVar_[c]), 0.0f, 1.0f);
        p.color[c] = from;
        p.colorDelta[c] = (to - from) / p.life;
    }
    particles_.push_back(p);
}

void ParticleSystem::advance(float delta) {
    if (!valid_) return;
    if (emitting_ && emitRate_ > 0) {
        emitCounter_ += delta;
        const float interval = 1.0f / emitRate_;
        // The first frame on stage emits one at once, so a burst starts where it is put.
        if (elapsed_ == 0.0f && particles_.empty()) emitOne();
        while (emitCounter_ >= interval && static_cast<int>(particles_.size()) < maxParticles_) {
            emitOne();
            emitCounter_ -= interval;
        }
        elapsed_ += delta;
        if (duration_ >= 0 && elapsed_ >= duration_) emitting_ = false;
    }
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= delta;
        if (p.life <= 0) {
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity = p.velocity + gravity_ * delta;
        p.position = p.position + p.velocity * delta;
        p.size = std::max(0.0f, p.size + p.sizeDelta * delta);
        for (int c = 0; c < 4; ++c) p.color[c] = std::clamp(p.color[c] + p.colorDelta[c] * delta, 0.0f, 1.0f);
        ++i;
    }
}

}  // namespace engine
