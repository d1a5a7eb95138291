/*
 * Reads a particle emitter from a property list and simulates it. create() loads the file and
 * configure() turns it into ranges and an emission rate; onEnter() schedules advance(), which
 * emits new particles, then ages and moves the living ones. emitOne() fixes a particle's rates of
 * change at birth, so a later step just adds rate times time. Random values come from one seed,
 * drawn in a fixed order.
 */
#include "engine/ParticleSystem.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/PropertyList.hpp"

namespace engine {

namespace {

// Reads the emitter's numbers into the narrower types the system keeps; a value that does
// not fit gets one warning naming the file and the key, and a value that does.
class EmitterReader {
public:
    // Keeps references to both arguments, so a reader must not outlive them.
    EmitterReader(const PropertyList& list, const std::string& file) : list_(list), file_(file) {}

    float real(const std::string& key, float defaultValue) const {
        const std::optional<double> value = list_.findNumber(key);
        if (!value) return defaultValue;
        // Tested before the cast, because converting a double beyond the range of float is
        // undefined: 1e39 gives the default and a warning.
        if (std::isfinite(*value) && std::abs(*value) <= std::numeric_limits<float>::max()) {
            return static_cast<float>(*value);
        }
        warn(key, *value, "not a number a float holds", defaultValue);
        return defaultValue;
    }

    // Whole particles: a fraction is cut off.
    int count(const std::string& key, int defaultValue, int max) const {
        const std::optional<double> value = list_.findNumber(key);
        if (!value) return defaultValue;
        // NaN goes first: it compares false with everything, so it would slip past both limits
        // into the cast, which is undefined for it. Infinities are caught by the limits below and
        // become max or 0.
        if (std::isnan(*value)) {
            warn(key, *value, "not a number", defaultValue);
            return defaultValue;
        }
        if (*value < 0) {
            warn(key, *value, "negative", 0);
            return 0;
        }
        if (*value > max) {
            warn(key, *value, "more than " + std::to_string(max), max);
            return max;
        }
        return static_cast<int>(*value);
    }

private:
    void warn(const std::string& key, double value, const std::string& problem, double used) const {
        logWarning("particles", "particle file \"" + file_ + "\": \"" + key + "\" is " +
                                    shortest(value) + ", " + problem + "; using " + shortest(used));
    }

    static std::string shortest(double value) {
        // The shortest exact text of a double takes at most 24 characters, so it fits.
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value).ptr;
        return std::string(text, end);
    }

    const PropertyList& list_;
    const std::string& file_;
};

}  // namespace

ParticleSystem::ParticleSystem() : texture_(Texture::makeEmpty("")) {}

std::unique_ptr<ParticleSystem> ParticleSystem::create(const std::string& file) {
    auto system = std::make_unique<ParticleSystem>();
    Engine& engine = Engine::current();
    // PropertyList::load logs the one error line for a missing or malformed file.
    const std::filesystem::path path = engine.textureCache().assetRoot() / file;
    // A failed load still returns a system rather than null; configure(), which sets valid_, is
    // then skipped.
    if (auto plist = PropertyList::load(path)) system->configure(*plist, path.string());
    return system;
}

void ParticleSystem::configure(const PropertyList& p, const std::string& file) {
    const EmitterReader read(p, file);
    valid_ = true;
    emitting_ = true;
    maxParticles_ = read.count("maxParticles", 0, MaxParticles);
    duration_ = read.real("duration", -1);
    life_ = read.real("particleLifespan", 1);
    lifeVar_ = read.real("particleLifespanVariance", 0);
    angle_ = read.real("angle", 90);
    angleVar_ = read.real("angleVariance", 0);
    speed_ = read.real("speed", 0);
    speedVar_ = read.real("speedVariance", 0);
    gravity_ = {read.real("gravityx", 0), read.real("gravityy", 0)};
    sourceVar_ = {read.real("sourcePositionVariancex", 0), read.real("sourcePositionVariancey", 0)};
    startSize_ = read.real("startParticleSize", 8);
    startSizeVar_ = read.real("startParticleSizeVariance", 0);
    // Without a finish size, particles aim for the size they start from, variances aside.
    endSize_ = read.real("finishParticleSize", startSize_);
    endSizeVar_ = read.real("finishParticleSizeVariance", 0);
    const char* channels[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int c = 0; c < 4; ++c) {
        const std::string ch = channels[c];
        startColor_[c] = read.real("startColor" + ch, 1);
        startColorVar_[c] = read.real("startColorVariance" + ch, 0);
        // Alpha alone defaults to 0 at the end, so particles fade out unless the file says
        // otherwise.
        endColor_[c] = read.real("finishColor" + ch, c == 3 ? 0.0f : 1.0f);
        endColorVar_[c] = read.real("finishColorVariance" + ch, 0);
    }
    // A timed emitter spreads its particles over its duration: 100 in 2 seconds is 50 a second. An
    // endless one (duration -1) with a life of 4 seconds emits 25 a second, which keeps about 100
    // alive. A span of 0 or less gives rate 0, and advance() then emits nothing.
    const float span = duration_ > 0 ? duration_ : life_;
    emitRate_ = span > 0 ? static_cast<float>(maxParticles_) / span : 0.0f;
    const std::string textureFile = p.string("textureFileName");
    if (!textureFile.empty()) texture_ = Engine::current().textureCache().load(textureFile);
    // Room for the maximum from the start, so that emitting never moves the particles to new
    // storage.
    particles_.reserve(static_cast<std::size_t>(maxParticles_));
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Entering the stage again must not add a second timer, which would run the particles at
    // double speed.
    if (valid_ && !scheduled_) {
        scheduled_ = true;
        schedule([this](float elapsed) { advance(elapsed); }, 0.0f);
    }
}

// Gives base plus or minus up to variance: 90 and 10 give 80 to 100. The seed moves on even when
// the variance is 0, so adding, removing or reordering calls changes all later particles. A seed
// of 0 would stay 0 for good.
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
    // Braces evaluate from left to right, so x is drawn before y.
    p.position = {random(0, sourceVar_.x), random(0, sourceVar_.y)};
    const double a = random(angle_, angleVar_) * std::numbers::pi / 180.0;
    const float speed = random(speed_, speedVar_);
    p.velocity = {static_cast<float>(std::cos(a)) * speed, static_cast<float>(std::sin(a)) * speed};
    // The lower limit keeps the divisions by life below finite, however large the variance.
    p.life = std::max(0.01f, random(life_, lifeVar_));
    p.size = std::max(0.0f, random(startSize_, startSizeVar_));
    const float endSize = std::max(0.0f, random(endSize_, endSizeVar_));
    // Change per second that reaches the end size as the life runs out: from 8 to 0 in 2 seconds
    // is -4.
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
        // At 50 a second the interval is 0.02, so a frame of 0.05 seconds emits two and carries
        // 0.01 over. While the system is full the counter keeps growing, and places that come free
        // are filled at the next step.
        while (emitCounter_ >= interval && static_cast<int>(particles_.size()) < maxParticles_) {
            emitOne();
            emitCounter_ -= interval;
        }
        elapsed_ += delta;
        // A negative duration never ends; a duration of 0 stops the emission after its first step.
        // Living particles carry on either way.
        if (duration_ >= 0 && elapsed_ >= duration_) emitting_ = false;
    }
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.life -= delta;
        if (p.life <= 0) {
            // The last particle fills the gap, which is cheap but changes the order. i stays put,
            // because the particle moved here has not been stepped yet.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        // Velocity changes first and the new one moves the particle: from rest, with gravity -100
        // and a step of 0.1, velocity becomes -10 and the particle moves by -1.
        p.velocity = p.velocity + gravity_ * delta;
        p.position = p.position + p.velocity * delta;
        p.size = std::max(0.0f, p.size + p.sizeDelta * delta);
        for (int c = 0; c < 4; ++c)
            p.color[c] = std::clamp(p.color[c] + p.colorDelta[c] * delta, 0.0f, 1.0f);
        ++i;
    }
}

}  // namespace engine
