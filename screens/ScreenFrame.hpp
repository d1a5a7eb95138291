#pragma once

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/Engine.hpp"
#include "engine/Geometry.hpp"
#include "engine/Node.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/Touch.hpp"

// What every screen class is built on. The screens share no base class beyond the engine's
// layer, so the common parts are free functions over their common members (`winSize`,
// `scaleX`, `scaleY`, `scaleMin`, `touchPoint`, `touchListener`) and their three touch
// handlers (onTouchesBegan, onTouchesMoved, onTouchesEnded).

// Every screen is laid out on a 640 x 1136 portrait design.
inline constexpr float DesignWidth = 640.0f;
inline constexpr float DesignHeight = 1136.0f;

struct ScreenScales {
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float scaleMin = 0.0f;
};

// Window size over design size, per axis in single precision, and the smaller of the two.
ScreenScales computeScales(engine::Size winSize);

// Per-axis placement: the design point (x, y) stands at (x * scaleX, y * scaleY).
engine::Vec2 GetPositionMin(engine::Vec2 design, float scaleX, float scaleY);

// Uniform placement: the design point scaled by scaleMin, shifted right by
// (scaleX - scaleMin) * 320 when the window is wider in proportion than the design, so that
// the design stays centred.
engine::Vec2 GetPositionMinCompass(engine::Vec2 design, float scaleX, float scaleMin);

// A scale times a factor with a fractional part (0.9, 0.85, ...): the product is formed in
// double precision and stored in single precision.
inline float scaledBy(float scale, double factor) {
    return static_cast<float>(static_cast<double>(scale) * factor);
}

// The button feedback of the title screen and the level map: stops every sound effect,
// plays the click, then scales the button to pressedScale and back to restScale, 0.2 s
// each. Input stays on, and the button's other actions run on.
void frontPress(engine::Node& button, float pressedScale, float restScale);

// Hit test: the node's bounding box in its parent's space contains the point, edges
// included. A null node is never hit.
bool isHit(const engine::Node* node, engine::Vec2 point);

// The first touch of an event (the others are ignored), carried from view coordinates into
// the screen's own space.
engine::Vec2 touchPointOf(const engine::Node& screen,
                          const std::vector<const engine::Touch*>& touches);

// create: allocates the screen without throwing, takes the window size and runs the
// screen's set-up. Null when the allocation or the set-up fails.
template <class Screen>
[[nodiscard]] std::unique_ptr<Screen> createScreen() {
    std::unique_ptr<Screen> screen(new (std::nothrow) Screen());
    if (!screen) {
        return nullptr;
    }
    screen->winSize = engine::Engine::current().windowSize();
    screen->touchPoint = {0.0f, 0.0f};
    if (!screen->init()) {
        return nullptr;
    }
    return screen;
}

// The opening of every set-up: the layer's own set-up, then the touch listener for all
// touches at once on the screen itself (the cancel call-back stays unbound), then the
// scales. False when the layer's set-up fails.
template <class Screen>
bool openSetUp(Screen& screen) {
    if (!screen.engine::Layer::init()) {
        return false;
    }
    auto listener = std::make_unique<engine::TouchListener>();
    listener->onTouchesBegan = [&screen](const std::vector<const engine::Touch*>& touches,
                                         engine::TouchEvent& event) {
        screen.onTouchesBegan(touches, event);
    };
    listener->onTouchesMoved = [&screen](const std::vector<const engine::Touch*>& touches,
                                         engine::TouchEvent& event) {
        screen.onTouchesMoved(touches, event);
    };
    listener->onTouchesEnded = [&screen](const std::vector<const engine::Touch*>& touches,
                                         engine::TouchEvent& event) {
        screen.onTouchesEnded(touches, event);
    };
    // Goes away with the screen node, so the call-backs never outlive the screen.
    screen.touchListener =
        engine::Engine::current().eventDispatcher().addListener(std::move(listener), &screen);

    const ScreenScales scales = computeScales(screen.winSize);
    screen.scaleX = scales.scaleX;
    screen.scaleY = scales.scaleY;
    screen.scaleMin = scales.scaleMin;
    return true;
}

// The first child of every screen, at z 0: a picture stretched over the window.
template <class Screen>
engine::Picture* addBackground(Screen& screen, const std::string& file) {
    auto picture = engine::Picture::create(file);
    picture->setScale(screen.scaleX, screen.scaleY);
    picture->setPosition(screen.winSize.width / 2.0f, screen.winSize.height / 2.0f);
    return screen.addChild(std::move(picture), 0);
}
