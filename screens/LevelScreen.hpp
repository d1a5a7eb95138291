#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "activities/ActivityTable.hpp"
#include "engine/Geometry.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/Touch.hpp"

// Card n opens the activity whose level number is n; six cards a page.
inline constexpr int LevelCardCount = ActivityCount;
inline constexpr int CardsPerPage = 6;
inline constexpr int LevelPageCount = LevelCardCount / CardsPerPage;

// The level map: eighteen level cards on three pages of six, page buttons and Back. The
// shown page lives in NEXT_GLOABAL, so the map reopens on the page last shown.
class LevelScreen : public engine::Layer {
public:
    ~LevelScreen() override;
    bool init() override;
    void onTouchesBegan(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);
    void onTouchesMoved(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);
    void onTouchesEnded(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);

    [[nodiscard]] static std::unique_ptr<LevelScreen> create();

    // The touch-down handler: the page buttons, then the cards and Back.
    void TouchOnSprite();
    // Switches the screen's input on or off; the last step of a page slide.
    void TouchEnable(bool enabled);
    // The card action, 0.4 s after a card press: the card under the latest touchPoint.
    void BubbleAdd();
    // The Back action, 0.4 s after the Back press: the title screen.
    void GoBack();

    // Card n (1 to 18) whose box contains the point; 0 when none does.
    int cardAt(engine::Vec2 point) const;

    engine::Size winSize;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float scaleMin = 0.0f;
    engine::Vec2 touchPoint;
    engine::Picture* background = nullptr;
    std::array<engine::Picture*, LevelCardCount> levelCards{};     // [n - 1]: card n
    std::array<engine::Picture*, LevelCardCount> levelPictures{};  // children of the cards
    std::array<engine::Picture*, LevelCardCount> levelButtons{};   // plates, children too
    std::int32_t pageShift = 0;  // design pixels beside their places of off-page cards
    engine::Picture* backButton = nullptr;
    engine::Picture* nextPageButton = nullptr;
    engine::Picture* prevPageButton = nullptr;
    engine::TouchListener* touchListener = nullptr;

private:
    // Where card n stands while `page` is shown: its place, or pageShift beside it.
    engine::Vec2 cardSpot(int card, int page) const;
    void setPageButtonOpacities(int page);
    void slidePage(engine::Picture& button, int from, int to);
};
