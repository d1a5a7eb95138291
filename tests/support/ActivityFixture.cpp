/*
 * Drives an activity screen from its opening through the intro to the completion popup. Opening
 * sets playStart, the origin of the times given to runUntil, so a screen must be opened first.
 * playToPopup further needs input to be on, as openAndStart leaves it.
 */
#include "support/ActivityFixture.hpp"

namespace gametest {

ActivityScene* ActivityTest::open(int level) {
    openActivity(level);
    clock.step();
    // The start of play is the screen's first action step, at the next frame; that frame's
    // delta is the first that its actions count.
    playStart = engine.time() + FrameSeconds;
    auto* screen = runningScreen<ActivityScene>();
    EXPECT_NE(screen, nullptr) << "level " << level;
    return screen;
}

ActivityScene* ActivityTest::openAndStart(int level) {
    ActivityScene* screen = open(level);
    runUntil(1.5);
    clock.step();
    EXPECT_TRUE(screen->touchListener->isEnabled());
    // Empties the recorded calls of the intro, so that a test sees only what it causes itself.
    takeAudioCalls();
    takeHostCalls();
    return screen;
}

ActivityScene* ActivityTest::openAndStartScripted(int level) {
    PosRandom = 1;
    scriptRandom({0, 1, 2, 3, 4, 5, 6, 7});
    return openAndStart(level);
}

// The time is absolute: runUntil(1.5) at play time 1.0 runs 0.5 seconds more.
void ActivityTest::runUntil(double seconds) { clock.runFor(seconds - playTime()); }

int ActivityTest::targetSlot(const ActivityScene& screen) {
    // Tag 0 stands for the last slot; other tags are the slot number itself.
    return screen.targetTag == 0 ? SlotCount : screen.targetTag;
}

// Scans from slot 1 and returns the lowest match.
int ActivityTest::wrongSlot(const ActivityScene& screen) {
    for (int k = 1; k <= SlotCount; ++k) {
        if (k != targetSlot(screen) && screen.pinkBoxes[k - 1]->isVisible()) {
            return k;
        }
    }
    return 0;
}

void ActivityTest::playToPopup(ActivityScene& screen) {
    for (int turn = 0; turn < SlotCount; ++turn) {
        ASSERT_TRUE(screen.touchListener->isEnabled()) << "turn " << turn + 1;
        // The target is read afresh each turn.
        tapSlot(screen, targetSlot(screen));
        clock.step(framesFor(1.0f) + 1);
    }
    ASSERT_EQ(screen.matchedCount, SlotCount);
    clock.step(framesFor(2.0f) + 1);
    ASSERT_NE(screen.popupMenu, nullptr);
}

void ActivityTest::expectNoPopup(const ActivityScene& screen) {
    EXPECT_EQ(screen.popupShade, nullptr);
    EXPECT_EQ(screen.popupCircle, nullptr);
    EXPECT_EQ(screen.popupPanel, nullptr);
    EXPECT_EQ(screen.popupLabel, nullptr);
    EXPECT_EQ(screen.popupMenu, nullptr);
    EXPECT_EQ(screen.homeItem, nullptr);
    EXPECT_EQ(screen.resetItem, nullptr);
    EXPECT_EQ(screen.nextItem, nullptr);
    EXPECT_FALSE(screen.particle);
}

}  // namespace gametest
