#include "screens/ScreenFrame.hpp"

#include "engine/Action.hpp"
#include "engine/AudioPlayer.hpp"

namespace {

constexpr float PressStepSeconds = 0.2f;

}  // namespace

ScreenScales computeScales(engine::Size winSize) {
    ScreenScales scales;
    scales.scaleX = winSize.width / DesignWidth;
    scales.scaleY = winSize.height / DesignHeight;
    scales.scaleMin = scales.scaleX < scales.scaleY ? scales.scaleX : scales.scaleY;
    return scales;
}

engine::Vec2 GetPositionMin(engine::Vec2 design, float scaleX, float scaleY) {
    return {design.x * scaleX, design.y * scaleY};
}

engine::Vec2 GetPositionMinCompass(engine::Vec2 design, float scaleX, float scaleMin) {
    const float shift = scaleX > scaleMin ? (scaleX - scaleMin) * (DesignWidth / 2.0f) : 0.0f;
    return {design.x * scaleMin + shift, design.y * scaleMin};
}

void frontPress(engine::Node& button, float pressedScale, float restScale) {
    engine::AudioPlayer& audio = engine::Engine::current().audio();
    audio.stopAllEffects();
    audio.playEffect("PlayButton.mp3", false, 1.0f, 0.0f, 1.0f);
    button.runAction(engine::sequence(engine::scaleTo(PressStepSeconds, pressedScale),
                                      engine::scaleTo(PressStepSeconds, restScale)));
}

bool isHit(const engine::Node* node, engine::Vec2 point) {
    return node != nullptr && node->boundingBox().containsPoint(point);
}

engine::Vec2 touchPointOf(const engine::Node& screen,
                          const std::vector<const engine::Touch*>& touches) {
    // The engine never delivers an empty list; an empty one stays harmless all the same.
    if (touches.empty()) {
        return {};
    }
    const engine::Vec2 world =
        engine::Engine::current().convertToWorld(touches.front()->locationInView);
    return screen.convertToNodeSpace(world);
}
