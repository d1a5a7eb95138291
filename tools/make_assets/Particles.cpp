// Keys of the particle emitter file, the same ones the engine's particle system reads:
//   maxParticles, duration, emitterType,
//   particleLifespan, particleLifespanVariance,
//   angle, angleVariance, speed, speedVariance, gravityx, gravityy,
//   sourcePositionVariancex, sourcePositionVariancey,
//   startParticleSize, startParticleSizeVariance,
//   finishParticleSize, finishParticleSizeVariance,
//   startColorRed/Green/Blue/Alpha, startColorVarianceRed/Green/Blue/Alpha,
//   finishColorRed/Green/Blue/Alpha, finishColorVarianceRed/Green/Blue/Alpha,
//   textureFileName.
// Angles are in degrees, sizes in pixels, times in seconds, colours 0..1. The emission
// rate is not a key: maxParticles spread over duration (60 over 0.3 s).
#include "Particles.hpp"

#include <cstdio>
#include <utility>
#include <vector>

namespace assets {

std::string explosionPlist(const std::string& textureFileName) {
    const std::vector<std::pair<const char*, double>> numbers = {
        {"maxParticles", 60},
        {"duration", 0.3},
        {"emitterType", 0},
        {"particleLifespan", 1.0},
        {"particleLifespanVariance", 0.25},
        {"angle", 90},
        {"angleVariance", 180},
        {"speed", 260},
        {"speedVariance", 80},
        {"gravityx", 0},
        {"gravityy", -320},
        {"sourcePositionVariancex", 8},
        {"sourcePositionVariancey", 8},
        {"startParticleSize", 30},
        {"startParticleSizeVariance", 10},
        {"finishParticleSize", 6},
        {"finishParticleSizeVariance", 3},
        {"startColorRed", 1.0},
        {"startColorGreen", 0.8},
        {"startColorBlue", 0.25},
        {"startColorAlpha", 1.0},
        {"startColorVarianceRed", 0},
        {"startColorVarianceGreen", 0.2},
        {"startColorVarianceBlue", 0.25},
        {"startColorVarianceAlpha", 0},
        {"finishColorRed", 1.0},
        {"finishColorGreen", 0.35},
        {"finishColorBlue", 0.6},
        {"finishColorAlpha", 0},
        {"finishColorVarianceRed", 0},
        {"finishColorVarianceGreen", 0.2},
        {"finishColorVarianceBlue", 0.2},
        {"finishColorVarianceAlpha", 0},
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n";
    char value[64];
    for (const auto& [key, number] : numbers) {
        std::snprintf(value, sizeof value, "%g", number);
        xml += std::string("    <key>") + key + "</key>\n    <real>" + value + "</real>\n";
    }
    xml += "    <key>textureFileName</key>\n    <string>" + textureFileName + "</string>\n";
    xml += "</dict>\n</plist>\n";
    return xml;
}

}  // namespace assets
