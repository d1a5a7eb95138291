#pragma once

#include "support/ActivityFixture.hpp"
#include "support/EventRecorder.hpp"

namespace gametest {

// An activity test whose audio player is an EventRecorder, for the side buttons: what a press
// asks of the audio player, the settings store and the host, in one order.
class RecordedActivityTest : public ActivityTest {
protected:
    void SetUp() override {
        ActivityTest::SetUp();
        recorder = &EventRecorder::install(engine);
    }

    // openAndStartScripted, with the events of the intro dropped.
    ActivityScene* start(int level = 1) {
        ActivityScene* screen = openAndStartScripted(level);
        recorder->takeEvents();
        return screen;
    }

    // Opens the column with the settings button and waits until it is open; drops the events
    // and sounds of the opening.
    void openColumn(ActivityScene& screen) {
        tapNode(*screen.settingsButton);
        clock.step(framesAfterTap(1.2f));
        ASSERT_EQ(screen.menuOpen, 1);
        recorder->takeEvents();
        takeAudioCalls();
    }

    EventRecorder* recorder = nullptr;
};

}  // namespace gametest
