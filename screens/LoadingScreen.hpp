#pragma once

#include <memory>
#include <vector>

#include "engine/Geometry.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/Touch.hpp"

// The first screen: a full-screen picture with the pulsing title. After 2.5 s on stage it
// opens the title screen; touches do nothing on it.
class LoadingScreen : public engine::Layer {
public:
    ~LoadingScreen() override;
    bool init() override;
    void onTouchesBegan(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);
    void onTouchesMoved(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);
    void onTouchesEnded(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);

    [[nodiscard]] static std::unique_ptr<LoadingScreen> create();
    // A new scene holding a new loading screen: the launch handler's first scene.
    [[nodiscard]] static std::unique_ptr<engine::Scene> createScene();

    // The target of the screen's 2.5 s timer.
    void CallMainMenu();

    engine::Size winSize;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float scaleMin = 0.0f;
    engine::Vec2 touchPoint;
    engine::Picture* background = nullptr;
    engine::Picture* titleSprite = nullptr;
    engine::TouchListener* touchListener = nullptr;
};
