#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/Geometry.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/Touch.hpp"

// The title screen: a splash picture with figures, twinkling stars and the title, which
// drops in from above and waves inside a grid node. Play opens the level map on page 1,
// More asks the host for its more-games page, Like asks the host to rate the game.
class MainMenu : public engine::Layer {
public:
    static constexpr int StarCount = 13;

    ~MainMenu() override;
    bool init() override;
    void onTouchesBegan(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);
    void onTouchesMoved(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);
    void onTouchesEnded(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);

    [[nodiscard]] static std::unique_ptr<MainMenu> create();

    // The touch-down handler: tests More, Like and Play against touchPoint, first hit acts.
    void TouchOnSprite();
    // The Play action, 0.4 s after a tap on Play: page 1, then the level map.
    void BubbleAdd();

    engine::Size winSize;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float scaleMin = 0.0f;
    engine::Vec2 touchPoint;
    engine::Picture* background = nullptr;
    engine::Picture* moreButton = nullptr;
    engine::Picture* playButton = nullptr;
    engine::Picture* likeButton = nullptr;
    engine::Picture* titleSprite = nullptr;  // a child of the grid node
    engine::Picture* birdSprite = nullptr;
    engine::Picture* houseSprite = nullptr;
    engine::Picture* lightSprite = nullptr;
    engine::Picture* parachuteSprite = nullptr;
    engine::Picture* tigerSprite = nullptr;
    std::array<engine::Picture*, StarCount> twinkleStars{};  // in the order of the star table
    engine::TouchListener* touchListener = nullptr;
};
