/*
 * Checks the application from library load to background and return: the launch order, the frame
 * loop, the drawing attributes, the native entry and the random start value of PosRandom. The
 * launch tests run on a real settings file in a temporary folder, in which sound was stored as
 * off. To see the order of the launch steps, an audio player takes a snapshot of the state at the
 * moment music starts. The native entry tests share one process-wide application owner, which has
 * to be emptied after each of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.hpp"
#include "app/GlobalState.hpp"
#include "app/NativeEntry.hpp"
#include "engine/Application.hpp"
#include "engine/SettingsStore.hpp"
#include "platform/LibraryLoad.hpp"
#include "platform/Random.hpp"
#include "screens/LoadingScreen.hpp"
#include "screens/MainMenu.hpp"
#include "support/GameFixture.hpp"
#include "support/JavaHost.hpp"

namespace {

using engine::AudioCall;
using gametest::GameTest;

// What the launch handler had done by the time it started the music.
struct LaunchSnapshot {
    std::int32_t nextGlobal;
    bool statisticsShown;
    float frameInterval;
    // Read back from the file, not from the engine's store, so it is true only if the flush has
    // already happened.
    bool soundOnInFile;
    bool scenePending;
};

// Records the launch's state at the moment the music starts, so that a test sees the order.
class SnapshotAudioPlayer : public engine::RecordingAudioPlayer {
public:
    // The engine owns the player once it is installed, so the reference back to it stays valid for
    // as long as the player is in use there.
    SnapshotAudioPlayer(engine::Engine& engine, std::filesystem::path settingsFile)
        : engine_(engine), settingsFile_(std::move(settingsFile)) {}

    void playMusic(const std::string& file, bool loop) override {
        // The snapshot comes before the base class records the call. The store is opened anew with
        // false as its default, so a missing entry does not pass as sound on. A second start of
        // music would overwrite the snapshot.
        atMusic =
            LaunchSnapshot{NEXT_GLOABAL, engine_.isStatisticsDisplayed(), engine_.frameInterval(),
                           engine::SettingsStore(settingsFile_).getBool("SoundOn", false),
                           engine_.hasPendingScene()};
        RecordingAudioPlayer::playMusic(file, loop);
    }

    // Empty until music starts, which lets a test tell a launch without music from one with wrong
    // values.
    std::optional<LaunchSnapshot> atMusic;

private:
    engine::Engine& engine_;
    std::filesystem::path settingsFile_;
};

class GameAppTest : public GameTest {
protected:
    GameAppTest() : settingsFile(settingsFolder.path() / "settings") {
        // An earlier run switched the music off.
        engine::SettingsStore earlier(settingsFile);
        // Written through a store of its own and flushed, so that the engine's store, opened
        // afterwards on the same file, starts from a value that launch has to change.
        earlier.setBool("SoundOn", false);
        EXPECT_TRUE(earlier.flush());
        engine.setSettingsStore(std::make_unique<engine::SettingsStore>(settingsFile));
    }

    bool storedSoundOn() const {
        // Each call opens the file again, so a value that was set but not flushed is not seen.
        return engine::SettingsStore(settingsFile).getBool("SoundOn", false);
    }

    // Must be declared before settingsFile: members are initialised in this order, and the path is
    // built from the folder.
    gametest::TempFolder settingsFolder;
    std::filesystem::path settingsFile;
};

TEST_F(GameAppTest, LaunchRunsItsStepsInOrder) {
    auto player = std::make_unique<SnapshotAudioPlayer>(engine, settingsFile);
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards.
    SnapshotAudioPlayer* snapshots = player.get();
    engine.setAudioPlayer(std::move(player));
    // All three start values differ from what launch should leave behind, so a skipped step cannot
    // pass unnoticed.
    NEXT_GLOABAL = 3;
    engine.setStatisticsDisplayed(true);
    engine.setFrameInterval(0.5f);

    GameApp app;
    EXPECT_TRUE(app.onLaunch());

    ASSERT_TRUE(snapshots->atMusic.has_value());
    const LaunchSnapshot& atMusic = *snapshots->atMusic;
    EXPECT_EQ(atMusic.nextGlobal, 1);
    EXPECT_FALSE(atMusic.statisticsShown);
    // The float nearest to 1/60 s, compared exactly.
    EXPECT_EQ(atMusic.frameInterval, 0.016666668f);
    EXPECT_TRUE(atMusic.soundOnInFile) << "stored and flushed before the music starts";
    EXPECT_FALSE(atMusic.scenePending) << "the loading screen comes after the music";

    // The whole list is compared, so a second start or any other audio call fails too.
    EXPECT_EQ(snapshots->calls(),
              (std::vector<AudioCall>{{AudioCall::Op::PlayMusic, "MainSound.mp3", true}}));
    EXPECT_TRUE(snapshots->isMusicPlaying());
    EXPECT_TRUE(engine.settings().getBool("SoundOn", false));
    EXPECT_TRUE(engine.hasPendingScene());
    EXPECT_EQ(engine.runningScene(), nullptr) << "the first scene runs at the next frame";

    clock.step();
    EXPECT_NE(runningScreen<LoadingScreen>(), nullptr);
    EXPECT_EQ(shownScreens, std::vector<std::string>{"LoadingScreen"});
    EXPECT_EQ(NEXT_GLOABAL, 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GameAppTest, StoredSoundOffFromAnEarlierRunBecomesOnAndIsFlushed) {
    ASSERT_FALSE(storedSoundOn());
    GameApp app;
    app.onLaunch();
    EXPECT_TRUE(storedSoundOn());
}

TEST_F(GameAppTest, BackgroundStopsTheFrameLoopAndForegroundStartsIt) {
    GameApp app;
    app.onLaunch();
    clock.step();
    // Drops the music start of the launch, so that the later check sees only calls made by the
    // pause and the return.
    takeAudioCalls();

    app.onBackground();
    EXPECT_FALSE(engine.isFrameLoopRunning());
    EXPECT_FALSE(engine.frameStep(gametest::FrameSeconds)) << "no frame runs in the background";
    app.onForeground();
    EXPECT_TRUE(engine.isFrameLoopRunning());
    EXPECT_TRUE(engine.frameStep(gametest::FrameSeconds));

    EXPECT_TRUE(takeAudioCalls().empty()) << "music is not touched";
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_TRUE(storedSoundOn());
    EXPECT_EQ(NEXT_GLOABAL, 1);
}

TEST_F(GameAppTest, TimeInTheBackgroundDoesNotCountTowardTheLoadingWait) {
    GameApp app;
    app.onLaunch();
    clock.step();  // the loading screen comes on stage; its timer counts from here
    // 2.5 s are 160 frames. 100 run before the pause, the first frame after it adds nothing, 59
    // more make 159 with the loading screen still on, and the 160th brings the main menu.
    const int waitFrames = gametest::framesFor(2.5f);
    const int before = 100;
    clock.step(before);

    app.onBackground();
    // Refused outright, so these 100 s do not reach the timer.
    EXPECT_FALSE(engine.frameStep(100.0f));
    app.onForeground();
    // The host's first delta after the return spans the whole pause; it counts as 0.
    EXPECT_TRUE(engine.frameStep(100.0f));

    clock.step(waitFrames - before - 1);
    EXPECT_NE(runningScreen<LoadingScreen>(), nullptr) << "the wait resumes where it stopped";
    clock.step();
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

TEST_F(GameAppTest, SetsTheDrawingContextAttributes) {
    // The attributes are static and outlive a test. Every field gets a value other than the
    // expected one, so each must really be written.
    engine::DrawingSurface::setContextAttributes({1, 2, 3, 4, 5, 6, 4});
    GameApp app;
    app.initContextAttributes();
    const engine::ContextAttributes expected{8, 8, 8, 8, 24, 8, 0};
    EXPECT_EQ(engine::DrawingSurface::contextAttributes(), expected);
}

class NativeEntryTest : public testing::Test {
protected:
    // The owner is global; left filled, it would break the next test, which starts by expecting no
    // current application.
    void TearDown() override { gameAppOwner.reset(); }

    enginetest::LogCapture log;
};

TEST_F(NativeEntryTest, LogsOneDebugLineUnderMainAndMakesTheCurrentApplication) {
    ASSERT_EQ(engine::Application::current(), nullptr);
    nativeEntry(testsupport::currentEnv());

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, engine::LogPriority::Debug);
    EXPECT_EQ(lines[0].tag, "main");
    EXPECT_EQ(lines[0].text, "nativeEntry");
    ASSERT_NE(gameAppOwner, nullptr);
    EXPECT_EQ(engine::Application::current(), gameAppOwner.get());

    // Destroying the application also withdraws it as the current one, so no dangling pointer
    // remains.
    gameAppOwner.reset();
    EXPECT_EQ(engine::Application::current(), nullptr);
}

// The library-load hook runs the entry once per process: this is the only test that loads.
TEST_F(NativeEntryTest, JniLoadFunctionKeepsTheMachineAndRunsTheEntryOnce) {
    JavaVM* vm = testsupport::javaVm();
    // Cleared first, so that the machine found afterwards can only have come from the load
    // function.
    platform::setJavaVm(nullptr);

    EXPECT_EQ(JNI_OnLoad(vm, nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(platform::javaVm(), vm);
    ASSERT_NE(gameAppOwner, nullptr);
    EXPECT_EQ(engine::Application::current(), gameAppOwner.get());
    EXPECT_EQ(log.lines().size(), 1u);

    // With the owner emptied, a second run of the entry would show up as a new application and a
    // second log line.
    gameAppOwner.reset();
    EXPECT_EQ(JNI_OnLoad(vm, nullptr), JNI_VERSION_1_6);
    EXPECT_EQ(gameAppOwner, nullptr) << "a second load makes no second application";
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(PosRandomTest, LiesInZeroTo24AfterLoad) {
    EXPECT_GE(PosRandom, 0);
    EXPECT_LE(PosRandom, 24);
}

TEST(PosRandomTest, StartValueIsTheUnsignedRandomValueModulo25) {
    struct Case {
        std::uint32_t random;
        std::int32_t start;
    };
    // 24 is the largest result and 25 wraps to 0. 4294967295 is 25 * 171798691 + 20; taken as
    // signed it would be -1.
    const Case cases[] = {
        {0u, 0},
        {24u, 24},
        {25u, 0},
        // Taken as a signed value this would give -21.
        {4294967275u, 0},
        {4294967295u, 20},
    };
    for (const Case& c : cases) {
        // The scripted source is in force while this object lives, so each case gets its own and
        // drawPosRandom takes exactly its one value.
        platform::ScriptedRandom scripted({c.random});
        EXPECT_EQ(drawPosRandom(), c.start) << "random value " << c.random;
        EXPECT_EQ(scripted.drawCount(), 1u);
    }
}

}  // namespace
