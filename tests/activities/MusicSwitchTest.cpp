// The music switch: off and on again with the audio and store calls in order, the stored
// choice as later screens read it, the music across changes of screen, and a new launch.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.hpp"
#include "engine/SettingsStore.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/LoadingScreen.hpp"
#include "screens/MainMenu.hpp"
#include "support/ActivityFixture.hpp"
#include "support/EventRecorder.hpp"
#include "support/RecordedActivityTest.hpp"

namespace {

using engine::AudioCall;
using gametest::framesAfterTap;
using gametest::framesFor;
using gametest::RecordedActivityTest;
using Events = std::vector<std::string>;

// The switch's two pictures. Tests read the picture's name to learn which state a screen shows.
const std::string OnPicture = "BT_On_Music.png";
const std::string OffPicture = "BT_Off_Music.png";
// The calls as the audio log holds them; the last value of this one marks the music as looping.
const AudioCall PlayMainSound{AudioCall::Op::PlayMusic, "MainSound.mp3", true};
const AudioCall PauseMusic{AudioCall::Op::PauseMusic, {}};
const AudioCall ResumeMusic{AudioCall::Op::ResumeMusic, {}};

// Gives the engine a settings store backed by a file in a temporary folder. The choice can then be
// checked both as events in the recorder and as what really reached the file.
class MusicSwitchTest : public RecordedActivityTest {
protected:
    // The path is built from the folder, so settingsFolder must stay declared before settingsFile:
    // members are initialised in the order of their declaration.
    MusicSwitchTest() : settingsFile(settingsFolder.path() / "settings") {}

    void SetUp() override {
        RecordedActivityTest::SetUp();
        engine.setSettingsStore(std::make_unique<engine::SettingsStore>(settingsFile));
        // Must follow the replacement above, so that the recorder watches the store which the
        // screens will use.
        recorder->watchSettings(engine.settings());
    }

    // The music on, as the launch leaves it.
    void musicOnAsLaunched() {
        // Writes straight to the store and the player instead of running GameApp. Call it before
        // opening a screen, because the switch takes its picture from the stored choice when the
        // screen is set up.
        engine.settings().setBool("SoundOn", true);
        ASSERT_TRUE(engine.settings().flush());
        audio().playMusic("MainSound.mp3", true);
    }

    // Reads the file through a second store, so a value that was set but not flushed doesn't
    // count. A missing key reads false as well.
    bool storedSoundOn() const {
        return engine::SettingsStore(settingsFile).getBool("SoundOn", false);
    }

    // Opens the column, presses the music switch and waits until the column has folded.
    void switchMusic(ActivityScene& screen) {
        openColumn(screen);
        tapNode(*screen.musicButton);
        // The tap sets menuOpen back to 0 at once; the wait lets the folding finish, so that a
        // later tap meets a column at rest.
        clock.step(framesAfterTap(1.5f));
        ASSERT_EQ(screen.menuOpen, 0);
    }

    gametest::TempFolder settingsFolder;
    std::filesystem::path settingsFile;
};

struct ResumeCase {
    const char* name;
    // Empty leaves the answer to the recorder, which then says yes. False makes the player deny
    // that music plays, which brings the extra resume step.
    std::optional<bool> playingAnswer;  // what the player says after "MainSound.mp3" is played
    Events onEvents;
    std::vector<AudioCall> onCalls;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }

// Runs the same off and on sequence for both answers of the player; they differ only in what
// follows when the music is started again.
class MusicSwitchResumeTest : public MusicSwitchTest,
                              public testing::WithParamInterface<ResumeCase> {};

// Each event notes the switch's picture at that moment.
INSTANTIATE_TEST_SUITE_P(
    Player, MusicSwitchResumeTest,
    testing::Values(
        ResumeCase{"ReportsMusicPlaying",
                   std::nullopt,
                   {"stop effects [BT_Off_Music.png]", "store SoundOn true [BT_Off_Music.png]",
                    "flush [BT_Off_Music.png]", "music MainSound.mp3 looping [BT_Off_Music.png]",
                    "playing? yes [BT_Off_Music.png]", "effect PlayButton.mp3 [BT_On_Music.png]"},
                   {gametest::StopAllEffects, PlayMainSound, gametest::ClickSound}},
        ResumeCase{"ReportsNoMusic",
                   false,
                   {"stop effects [BT_Off_Music.png]", "store SoundOn true [BT_Off_Music.png]",
                    "flush [BT_Off_Music.png]", "music MainSound.mp3 looping [BT_Off_Music.png]",
                    "playing? no [BT_Off_Music.png]", "resume music [BT_Off_Music.png]",
                    "effect PlayButton.mp3 [BT_On_Music.png]"},
                   {gametest::StopAllEffects, PlayMainSound, ResumeMusic, gametest::ClickSound}}),
    [](const auto& test) { return std::string(test.param.name); });

// Switching off turns the picture before the music pauses, while switching on turns it after the
// music has started. The bracketed picture names pin both orders down.
TEST_P(MusicSwitchResumeTest, OffAndOnAgainRunTheirStepsInOrder) {
    const ResumeCase& c = GetParam();
    musicOnAsLaunched();
    ActivityScene* screen = start();
    ASSERT_EQ(screen->musicButton->pictureName(), OnPicture);
    // From here on each event carries the picture shown at that moment, which is the text in
    // brackets in the expected lists.
    recorder->state = [screen] { return screen->musicButton->pictureName(); };

    openColumn(*screen);
    tapNode(*screen->musicButton);
    // The choice is stored and flushed while the old picture still shows. The click comes last,
    // after the effects were stopped, so it is not cut off.
    EXPECT_EQ(recorder->takeEvents(),
              (Events{"stop effects [BT_On_Music.png]", "store SoundOn false [BT_On_Music.png]",
                      "flush [BT_On_Music.png]", "pause music [BT_Off_Music.png]",
                      "effect PlayButton.mp3 [BT_Off_Music.png]"}));
    EXPECT_EQ(takeAudioCalls(),
              (std::vector<AudioCall>{gametest::StopAllEffects, PauseMusic, gametest::ClickSound}));
    EXPECT_FALSE(storedSoundOn()) << "flushed";
    EXPECT_FALSE(recorder->isMusicOn());
    EXPECT_EQ(screen->menuOpen, 0) << "the open column folds";
    // The column has to finish folding before it can be opened again for the second press.
    clock.step(framesAfterTap(1.5f));

    openColumn(*screen);
    // Set before the tap, because the question to the player is asked while the tap is handled.
    recorder->musicPlayingAnswer = c.playingAnswer;
    tapNode(*screen->musicButton);
    EXPECT_EQ(recorder->takeEvents(), c.onEvents);
    EXPECT_EQ(takeAudioCalls(), c.onCalls);
    EXPECT_TRUE(storedSoundOn());
    EXPECT_TRUE(recorder->isMusicOn());
    EXPECT_EQ(screen->musicButton->pictureName(), OnPicture);
    EXPECT_EQ(screen->menuOpen, 0);
}

// Nothing is stored beforehand, so the switch starts on the off picture and one press writes true.
// The events have no brackets since no state function is set.
TEST_F(MusicSwitchTest, AMissingStoredChoiceReadsOffSoTheSwitchTurnsTheMusicOn) {
    ActivityScene* screen = start();
    EXPECT_EQ(screen->musicButton->pictureName(), OffPicture);
    openColumn(*screen);
    tapNode(*screen->musicButton);
    EXPECT_EQ(recorder->takeEvents(),
              (Events{"stop effects", "store SoundOn true", "flush", "music MainSound.mp3 looping",
                      "playing? yes", "effect PlayButton.mp3"}));
    EXPECT_TRUE(storedSoundOn());
    EXPECT_EQ(screen->musicButton->pictureName(), OnPicture);
}

// Follows the stored choice through four activities: switched off on the first, read on the second
// and third, switched on there and read on the fourth.
TEST_F(MusicSwitchTest, TheNextActivityScreenShowsTheStoredChoice) {
    musicOnAsLaunched();
    ActivityScene* first = start(1);
    switchMusic(*first);
    // Makes sure the choice is in the file, as the new store below can learn it from nowhere else.
    ASSERT_FALSE(storedSoundOn());

    const ActivityScene* second = start(6);
    EXPECT_EQ(second->musicButton->pictureName(), OffPicture);
    EXPECT_TRUE(takeAudioCalls().empty()) << "the set-up only reads the choice";

    // The engine reads the store afresh, as after a restart of the process without a launch.
    engine.setSettingsStore(std::make_unique<engine::SettingsStore>(settingsFile));
    ActivityScene* third = start(7);
    EXPECT_EQ(third->musicButton->pictureName(), OffPicture);

    switchMusic(*third);
    EXPECT_TRUE(storedSoundOn());
    // A screen opened after the switch was pressed again must show the on picture, so the choice
    // is read anew for each screen.
    EXPECT_EQ(start(8)->musicButton->pictureName(), OnPicture);
}

// Runs with the music on (true) and off (false). The parameter is both the state set up at the
// start and the one expected after each change of screen.
class MusicAcrossScreensTest : public MusicSwitchTest, public testing::WithParamInterface<bool> {
protected:
    // No screen change plays, pauses or resumes the music, nor stores the choice.
    void expectMusicUntouched(const std::string& where) {
        const bool on = GetParam();
        for (const AudioCall& call : takeAudioCalls()) {
            EXPECT_NE(call.op, AudioCall::Op::PlayMusic) << where;
            EXPECT_NE(call.op, AudioCall::Op::PauseMusic) << where;
            EXPECT_NE(call.op, AudioCall::Op::ResumeMusic) << where;
        }
        for (const std::string& event : recorder->takeEvents()) {
            // A change of the choice is logged as "store SoundOn ...", so finding that word
            // anywhere in an event fails the check.
            EXPECT_EQ(event.find("store"), std::string::npos) << where << ": " << event;
        }
        EXPECT_EQ(recorder->isMusicOn(), on) << where;
        EXPECT_EQ(storedSoundOn(), on) << where;
        // The level map and the title screen have no music switch, so the picture is checked on
        // activities alone.
        if (auto* activity = runningScreen<ActivityScene>()) {
            EXPECT_EQ(activity->musicButton->pictureName(), on ? OnPicture : OffPicture) << where;
        }
    }

    ActivityScene* runningActivity(const std::string& className) {
        auto* activity = runningScreen<ActivityScene>();
        // A fatal ASSERT can't be used in a function that returns a value, so a null result is
        // reported here and passed on. Callers must check it before use.
        EXPECT_NE(activity, nullptr) << className;
        if (activity != nullptr) {
            EXPECT_EQ(activity->content().className, className);
        }
        return activity;
    }
};

// Names the two runs On and Off in the test report.
INSTANTIATE_TEST_SUITE_P(Music, MusicAcrossScreensTest, testing::Values(true, false),
                         [](const auto& test) { return std::string(test.param ? "On" : "Off"); });

// Walks through the map, the title screen, Back, Reset, Next and Home in a single run, so that a
// change made by one step would also show in the steps after it.
TEST_P(MusicAcrossScreensTest, EveryChangeOfScreenLeavesTheMusicAsItWas) {
    musicOnAsLaunched();
    ActivityScene* screen = start(1);
    // The off state comes from a real press of the switch. Its store and pause would count as a
    // change, so the logs are emptied before the first check.
    if (!GetParam()) switchMusic(*screen);
    takeAudioCalls();
    recorder->takeEvents();
    expectMusicUntouched("first activity");

    openColumn(*screen);
    tapNode(*screen->backButton);
    clock.step();
    ASSERT_NE(runningScreen<LevelScreen>(), nullptr);
    expectMusicUntouched("level map by Back");

    SceneManager::OnMainMenu();
    // Gives the title screen a second to run, so that music calls made shortly after its entry are
    // caught too.
    clock.step(framesFor(1.0f));
    ASSERT_NE(runningScreen<MainMenu>(), nullptr);
    expectMusicUntouched("title screen");

    SceneManager::OnLevelScreen();
    clock.step();
    expectMusicUntouched("level map");

    SceneManager::OnAlphabets();
    clock.step();
    screen = runningActivity("Alphabets");
    ASSERT_NE(screen, nullptr);
    // One frame past the 1.5 s intro, so the activity accepts the taps that follow.
    clock.step(framesFor(1.5f) + 1);
    expectMusicUntouched("activity from the map");

    playToPopup(*screen);
    // Looks at the log without emptying it, so the check below still sees these calls. The log was
    // last emptied before this round, so exactly one cheer is expected.
    const auto& calls = audio().calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), gametest::effect("cheer_star.mp3")), 1)
        << "the cheer plays whatever the switch says";
    expectMusicUntouched("completion popup");
    tapNode(*screen->resetItem);
    clock.step();
    // Reset opens the same activity again, so the name stays "Alphabets" although the screen is a
    // new one.
    screen = runningActivity("Alphabets");
    ASSERT_NE(screen, nullptr);
    clock.step(framesFor(1.5f) + 1);
    expectMusicUntouched("Reset");

    playToPopup(*screen);
    tapNode(*screen->nextItem);
    clock.step();
    screen = runningActivity("Animals");
    ASSERT_NE(screen, nullptr);
    clock.step(framesFor(1.5f) + 1);
    expectMusicUntouched("Next");

    playToPopup(*screen);
    tapNode(*screen->homeItem);
    clock.step();
    ASSERT_NE(runningScreen<MainMenu>(), nullptr);
    expectMusicUntouched("Home");
}

// A launch writes true over a stored false, so the player's choice to switch off lasts only until
// the next launch.
TEST_F(MusicSwitchTest, ANewLaunchTurnsTheMusicOnAgain) {
    musicOnAsLaunched();
    ActivityScene* screen = start(3);
    switchMusic(*screen);
    ASSERT_FALSE(storedSoundOn());
    ASSERT_FALSE(recorder->isMusicOn());
    // Clears what the switch caused, so the list below holds the launch alone.
    recorder->takeEvents();
    takeAudioCalls();

    GameApp app;
    EXPECT_TRUE(app.onLaunch());
    // The choice is stored and flushed before the music starts, and the loading screen is built
    // last.
    EXPECT_EQ(recorder->takeEvents(), (Events{"store SoundOn true", "flush",
                                              "music MainSound.mp3 looping", "host BannerHide"}))
        << "the loading screen's set-up hides the banner";
    EXPECT_TRUE(storedSoundOn());
    EXPECT_TRUE(recorder->isMusicOn());
    // The launch only asks for the loading screen; it becomes the running one at the next frame.
    clock.step();
    ASSERT_NE(runningScreen<LoadingScreen>(), nullptr);

    // The same activity that showed the off picture before the launch must now open with the on
    // picture.
    EXPECT_EQ(start(3)->musicButton->pictureName(), OnPicture);
}

}  // namespace
