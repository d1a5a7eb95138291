#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "activities/ActivityTable.hpp"
#include "activities/SlotLayouts.hpp"
#include "engine/Geometry.hpp"
#include "engine/Menu.hpp"
#include "engine/ParticleSystem.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/TextLabel.hpp"
#include "engine/Touch.hpp"
#include "screens/ScreenFrame.hpp"

// The one shape of the eighteen activity screens: a board with the animated character, a
// target picture, eight small pictures in pink boxes laid out in one of 25 layouts, and the
// side-button column. The child taps the small picture that matches the target; eight right
// taps end the level with the completion popup. The activities differ only in their
// ActivityContent row, which each of the eighteen classes passes in.
class ActivityScene : public engine::Layer {
public:
    explicit ActivityScene(const ActivityContent& content);
    ~ActivityScene() override;
    bool init() override;
    // The first touch's point, in the screen's space and in board space, then TouchOnSprite.
    void onTouchesBegan(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);
    void onTouchesMoved(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);
    void onTouchesEnded(const std::vector<const engine::Touch*>& touches, engine::TouchEvent&);

    const ActivityContent& content() const { return content_; }

    // The music switch shows the stored music state; the set-up's last step.
    void SoundCheck();
    // Start of play, on the screen's first frame on stage: the pop-in, then the first target
    // one second later.
    void SmallObj_Action();
    // Opens the side-button column when it is folded, folds it otherwise; input is off while
    // the buttons move (1.2 s opening, 1.5 s folding).
    void MenuAnimation();
    void TouchEnable(bool enabled);
    // Draws the next target with its grow-in, or after the eighth match ends the level.
    void CallNextLevel();
    // The dispatch of one touch-down: the side buttons, then the unsolved slots 1 to 8.
    void TouchOnSprite();
    // One step of the praise cycle.
    void RandomSound();
    // Every pink box shows "Pink_Box.png" again; visibility stays.
    void Reset_Pink_box();
    // A particle burst at a point of the screen, removed 3.0 s later.
    void CallPartical(engine::Vec2 point, const char* file);
    // The completion popup; the one-shot timer's target, 2.0 s after the level end.
    void LevelCmpltPopup(float elapsed);
    void CallSound(const char* file);
    // The popup's items: the title screen, this activity anew, the next activity.
    void HomePopup(engine::ImageMenuItem* sender);
    void Restart(engine::ImageMenuItem* sender);
    void goNext(engine::ImageMenuItem* sender);

    engine::Size winSize;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float scaleMin = 0.0f;
    engine::Vec2 touchPoint;
    engine::Vec2 touchPointOnBoard;
    engine::Picture* background = nullptr;
    std::int32_t praiseIndex = 0;  // the next step of the praise cycle, 1 to 13
    engine::Picture* likeButton = nullptr;
    engine::Picture* backButton = nullptr;
    engine::Picture* musicButton = nullptr;
    engine::Picture* settingsButton = nullptr;
    engine::Picture* shareButton = nullptr;
    std::int32_t menuOpen = 0;         // 1 while the column opens or is open
    IntPoint menuOrigin;               // design point of spot 0, the settings button's
    IntPoint menuStep;                 // design step from one spot of the column to the next
    engine::Picture* board = nullptr;  // its own space is board space
    engine::Picture* eyeBlink = nullptr;
    engine::Picture* trunk = nullptr;
    engine::Picture* bigPicture = nullptr;
    std::array<engine::Picture*, SlotCount> smallPictures{};  // [k - 1]: slot k, tag k % 8
    std::array<engine::Picture*, SlotCount> pinkBoxes{};      // visible while unsolved
    std::array<engine::Picture*, SlotCount> rightBoxes{};     // the tick frames
    std::array<IntPoint, SlotCount> slotPositions{};          // board space
    std::int32_t targetNumber = 0;                            // 1 to 8 once drawn
    std::int32_t targetTag = 0;                               // targetNumber % 8
    std::vector<std::int32_t> shownNumbers;
    std::int32_t matchedCount = 0;
    engine::Picture* popupShade = nullptr;
    engine::ImageMenuItem* homeItem = nullptr;
    engine::ImageMenuItem* resetItem = nullptr;
    engine::ImageMenuItem* nextItem = nullptr;
    engine::Menu* popupMenu = nullptr;
    engine::Picture* popupPanel = nullptr;
    engine::Picture* popupCircle = nullptr;
    engine::TextLabel* popupLabel = nullptr;
    // The newest burst; reads as null once the burst has removed itself.
    engine::NodeHandle<engine::ParticleSystem> particle;
    engine::TouchListener* touchListener = nullptr;

protected:
    // create of each activity class: the screen with its row, set up, or null.
    template <class Activity>
    [[nodiscard]] static std::unique_ptr<Activity> createActivity() {
        return createScreen<Activity>();
    }

private:
    // Spot n of the column, placed per axis from the whole-number design point.
    engine::Vec2 menuSpot(int n) const;
    void openColumn();
    void foldColumn();
    void settingsPressed();
    void likePressed();
    void sharePressed();
    void backPressed();
    void musicPressed();
    void judgeSlot(int slot);
    void rightTap(int slot);
    void wrongTap(int slot);
    void endLevel();
    void drawTarget();

    const ActivityContent& content_;
};

// The eighteen activity classes, one per row of the table; each offers its own create.
#define PM_DECLARE_ACTIVITY(cls, level, ...)                                                 \
    class cls final : public ActivityScene {                                                 \
    public:                                                                                  \
        cls() : ActivityScene(ActivityTable[(level)-1]) {}                                   \
        [[nodiscard]] static std::unique_ptr<cls> create() { return createActivity<cls>(); } \
    };
PM_ACTIVITIES(PM_DECLARE_ACTIVITY)
#undef PM_DECLARE_ACTIVITY
