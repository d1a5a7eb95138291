#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "activities/ActivityScene.hpp"
#include "app/GlobalState.hpp"
#include "app/SceneManager.hpp"
#include "platform/Random.hpp"
#include "support/GameFixture.hpp"
#include "support/Taps.hpp"

namespace gametest {

const engine::AudioCall StopAllEffects{engine::AudioCall::Op::StopAllEffects, {}};
const engine::AudioCall ClickSound{
    engine::AudioCall::Op::PlayEffect, "PlayButton.mp3", false, 1.0f, 0.0f, 1.0f};

// An effect played once at pitch 1, pan 0, gain 1, as every sound of play is.
inline engine::AudioCall effect(const std::string& file) {
    return {engine::AudioCall::Op::PlayEffect, file, false, 1.0f, 0.0f, 1.0f};
}
// What a tap on a slot's small picture plays when it is judged right, and wrong.
const std::vector<engine::AudioCall> RightTapSounds{StopAllEffects, ClickSound};
const std::vector<engine::AudioCall> WrongTapSounds{StopAllEffects, effect("Wrong_tap.wav")};

// An activity screen opened through its switcher entry, with the random source scripted.
class ActivityTest : public GameTest {
protected:
    explicit ActivityTest(engine::Size window = {640, 1136}) : GameTest(window) {}

    // Values of the random source from now on, in order, starting over after the last.
    void scriptRandom(std::vector<std::uint32_t> values) {
        random.reset();
        random.emplace(std::move(values));
    }

    // Opens the activity of this level and runs the frame in which it comes on stage; its
    // start of play runs at the next frame.
    ActivityScene* open(int level);
    // Opens the activity and runs its intro to the end of the first grow-in: input is on.
    ActivityScene* openAndStart(int level);
    // openAndStart with PosRandom 1 and the random source scripted 0, 1, ... 7: the board and
    // the draws that the tests of the side column and the popup are written against.
    ActivityScene* openAndStartScripted(int level);

    // Runs frames until `seconds` have passed since the activity's start of play.
    void runUntil(double seconds);
    // Seconds since the start of play of the activity opened last.
    double playTime() const { return engine.time() - playStart; }

    // The centre of a node's box, in world coordinates.
    static engine::Vec2 centreOf(const engine::Node& node) { return testsupport::centreOf(node); }
    void tapNode(const engine::Node& node) { tap(centreOf(node)); }
    void touchDownOn(const engine::Node& node) { touchDown(centreOf(node)); }
    // Taps the small picture of slot k (1 to 8).
    void tapSlot(ActivityScene& screen, int k) { tapNode(*screen.smallPictures[k - 1]); }
    // The slot whose small picture matches the current target.
    static int targetSlot(const ActivityScene& screen);
    // The slot after `slot` that is unsolved and not the target; 0 when there is none.
    static int wrongSlot(const ActivityScene& screen);

    // Plays the whole level with right taps and waits for the completion popup.
    void playToPopup(ActivityScene& screen);
    // No member of the completion popup is set, and no particle burst: a screen before its
    // level end.
    static void expectNoPopup(const ActivityScene& screen);

    std::optional<platform::ScriptedRandom> random;
    double playStart = 0.0;
};

}  // namespace gametest
