/*
 * Sends touches through the engine to a menu of two items and checks which item is activated and
 * which touches get past the menu. The menu sits in an offset panel on a screen node that has a
 * listener of its own. Activations and the touches heard by the screen go into two separate
 * records, so a test can tell a claimed touch from one passed on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.hpp"
#include "engine/Menu.hpp"

using namespace engine;
using enginetest::EngineTest;

namespace {

class MenuTest : public EngineTest {
protected:
    void SetUp() override {
        scene = stage();
        std::vector<std::unique_ptr<ImageMenuItem>> items;
        for (int i = 0; i < 2; ++i) {
            // Four bytes per pixel, so a 90 by 90 picture takes 32400 bytes.
            std::vector<std::uint8_t> px(90 * 90 * 4, 255);
            auto normal = Texture::fromPixels("item.png", 90, 90, px.data());
            auto item = std::make_unique<ImageMenuItem>(
                normal, normal, [this, i](ImageMenuItem*) { activated.push_back(i); });
            // With the panel's offset of (50, 50), the centres land at (150, 150) and (350, 150)
            // in the world, so the items span x 105 to 195 and 305 to 395.
            item->setPosition(100.0f + 200.0f * static_cast<float>(i), 100);
            items.push_back(std::move(item));
        }
        screen = scene->addChild(std::make_unique<Node>());
        panel = screen->addChild(std::make_unique<Node>());
        panel->setAnchorPoint({0, 0});
        panel->setPosition(50, 50);
        menu = panel->addChild(Menu::create(std::move(items)));
        // The screen behind the menu hears every touch the menu does not claim.
        auto listener = std::make_unique<TouchListener>();
        // Makes one recorder per phase. Keeping the bare pointer is fine because the phases passed
        // in are string literals, which live as long as the program.
        const auto record = [this](const char* phase) {
            return [this, phase](const std::vector<const Touch*>&, TouchEvent&) {
                log.push_back(std::string("screen:") + phase);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        listener->onTouchesCancelled = record("cancelled");
        engine.eventDispatcher().addListener(std::move(listener), screen);
    }
    void touch(TouchPhase phase, Vec2 view) { engine.handleTouches(phase, {{0, view}}); }
    // View point of a world point.
    Vec2 view(float x, float y) const { return {x, 1136 - y}; }
    Scene* scene = nullptr;
    Node* screen = nullptr;
    Node* panel = nullptr;
    Menu* menu = nullptr;
    std::vector<int> activated;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(MenuTest, ItemsTakeZInOrder) {
    ASSERT_EQ(menu->children().size(), 2u);
    EXPECT_EQ(menu->children()[0]->localZOrder(), 0);
    EXPECT_EQ(menu->children()[1]->localZOrder(), 1);
}

TEST_F(MenuTest, ATapOnAnItemActivatesItAndIsClaimed) {
    touch(TouchPhase::Began, view(150, 150));  // item 0 at world (150, 150)
    EXPECT_NE(menu->selectedItem(), nullptr);
    touch(TouchPhase::Ended, view(150, 150));
    EXPECT_EQ(activated, std::vector<int>{0});
    EXPECT_TRUE(log.empty()) << "the screen behind does not see a claimed touch";
    touch(TouchPhase::Began, view(350, 150));
    touch(TouchPhase::Ended, view(350, 150));
    EXPECT_EQ(activated, (std::vector<int>{0, 1}));
}

TEST_F(MenuTest, MovingOffDeselectsAndNothingActivates) {
    touch(TouchPhase::Began, view(150, 150));
    // World (600, 600) is far outside both items, so the finger leaves the one it pressed.
    touch(TouchPhase::Moved, view(600, 600));
    EXPECT_EQ(menu->selectedItem(), nullptr);
    touch(TouchPhase::Ended, view(600, 600));
    EXPECT_TRUE(activated.empty());
    touch(TouchPhase::Began, view(600, 600));  // not on an item: the screen gets it
    // One entry means that the earlier press, move and release were all kept from the screen, even
    // those away from the items.
    EXPECT_EQ(log, std::vector<std::string>{"screen:began"});
}

TEST_F(MenuTest, WorksWhileTheScreensListenersArePaused) {
    // The menu is a descendant of the screen, and pausing the screen's own listeners must not
    // reach down to it.
    engine.eventDispatcher().pauseListeners(screen);
    // World (105, 195) lies exactly on the corner of item 0, whose box reaches 45 to each side of
    // (150, 150).
    touch(TouchPhase::Began, view(150 - 45, 150 + 45));  // the item's corner counts
    touch(TouchPhase::Ended, view(150 - 45, 150 + 45));
    EXPECT_EQ(activated, std::vector<int>{0});
    EXPECT_TRUE(log.empty());
}
