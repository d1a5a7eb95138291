/*
 * Checks how one screen replaces another: what the texture cache holds, when the change happens,
 * which of two requests wins and what a failed set-up leaves behind. An entry of SceneManager
 * builds the new screen and swaps the cache at once, but the running scene changes only at the
 * next frame. The tests therefore look both before and after a clock step. The list shownScreens
 * records which screens really came on stage.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GlobalState.hpp"
#include "app/SceneManager.hpp"
#include "engine/Scene.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/LoadingScreen.hpp"
#include "screens/MainMenu.hpp"
#include "support/GameFixture.hpp"

namespace {

using gametest::GameTest;
using Names = std::vector<std::string>;

// The 24 pictures of the level map, in the order the cache reports them. Sorting is by characters,
// so number 10 comes before number 2 and capitals before small letters.
Names levelScreenPictures() {
    Names names{"BT_Back.png",      "Level_Icon.png", "Level_bg.png",
                "Level_button.png", "NextBtn.png",    "PrivBtn.png"};
    for (int n = 1; n <= 18; ++n) {
        names.push_back("Level_Object_" + std::to_string(n) + ".png");
    }
    std::sort(names.begin(), names.end());
    return names;
}

class SceneManagerTest : public GameTest {
protected:
    void runLoadingScreen() {
        // This only queues the scene; the step after it puts the screen on stage.
        engine.runFirstScene(LoadingScreen::createScene());
        clock.step();
        ASSERT_NE(runningScreen<LoadingScreen>(), nullptr);
    }
};

TEST_F(SceneManagerTest, CacheHoldsOnlyTheNewScreensPictures) {
    runLoadingScreen();
    ASSERT_EQ(engine.textureCache().names(), (Names{"Title.png", "lodding_screen.png"}));

    // "Title.png" is on both screens: emptied after the set-up, the cache would lack it.
    SceneManager::OnMainMenu();
    // Checked before the next frame, while the loading screen is still running: its own background
    // is already gone from the cache.
    EXPECT_EQ(engine.textureCache().names(),
              (Names{"BT_More.png", "PLay_BT.png", "SPlash_BG.png", "Spl_Like.png",
                     "Splash_bird.png", "Splash_house.png", "Splash_light.png",
                     "Splash_perashut.png", "Splash_tiger.png", "Star_2.png", "Title.png"}));

    // Brings the main menu on stage, so that the next change starts from it and not from the
    // loading screen.
    clock.step();
    SceneManager::OnLevelScreen();
    EXPECT_EQ(engine.textureCache().names(), levelScreenPictures());
}

// The old screen's actions still run in the frame that replaces it: the eye's blink, which
// changes its picture every 0.3 s, must not put its pictures back into the emptied cache.
TEST_F(SceneManagerTest, TheOldScreensLastFrameAddsNothingToTheCache) {
    SceneManager::OnMainMenu();
    clock.step();
    // The eye closes at 1.5 s, frame 96, and opens at 1.8 s, between frames 115 and 116. Trying
    // each count from 90 to 120 puts the last frame before, on and after both changes of picture.
    for (int frames = 90; frames <= 120; ++frames) {
        openActivity(1);
        clock.step(1 + frames);  // the eye closes and opens again within these frames
        SceneManager::OnLevelScreen();
        // In this frame the old screen's actions run for the last time, so the cache is looked at
        // only afterwards.
        clock.step();
        ASSERT_NE(runningScreen<LevelScreen>(), nullptr);
        EXPECT_EQ(engine.textureCache().names(), levelScreenPictures()) << frames;
    }
}

TEST_F(SceneManagerTest, ReplacementTakesEffectAtTheNextFrame) {
    runLoadingScreen();
    LoadingScreen* loading = runningScreen<LoadingScreen>();

    SceneManager::OnMainMenu();
    // The same object, not merely the same type: the caller may still be inside one of its own
    // handlers and must not be destroyed there.
    EXPECT_EQ(runningScreen<LoadingScreen>(), loading) << "the caller's screen stays until then";
    EXPECT_TRUE(engine.hasPendingScene());

    clock.step();
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
    EXPECT_FALSE(engine.hasPendingScene());
    EXPECT_EQ(shownScreens, (Names{"LoadingScreen", "MainMenu"}));
}

TEST_F(SceneManagerTest, LaterOfTwoRequestsInOneFrameWins) {
    runLoadingScreen();
    SceneManager::OnMainMenu();
    // Takes the place of the scene that is already waiting; the main menu therefore never appears
    // in shownScreens.
    SceneManager::OnLevelScreen();
    clock.step();
    EXPECT_NE(runningScreen<LevelScreen>(), nullptr);
    EXPECT_EQ(shownScreens, (Names{"LoadingScreen", "LevelScreen"}));
}

TEST_F(SceneManagerTest, WithoutARunningSceneTheEntryRunsTheFirstScene) {
    // With nothing to replace, the entry has to start the first scene instead.
    SceneManager::OnMainMenu();
    clock.step();
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
}

TEST_F(SceneManagerTest, FailedCreateKeepsTheRunningSceneWithOneErrorLine) {
    SceneManager::OnMainMenu();
    clock.step();
    engine::Scene* running = engine.runningScene();
    // Cleared so that the count of one below belongs to the failure alone.
    log.clear();

    // Makes exactly the next layer set-up fail, which here is that of the level screen.
    engine::Layer::failNextInits(1);
    SceneManager::OnLevelScreen();
    EXPECT_FALSE(engine.hasPendingScene()) << "no scene with a null screen is queued";
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].priority, engine::LogPriority::Error);
    EXPECT_NE(lines[0].text.find("LevelScreen"), std::string::npos) << lines[0].text;

    // Several frames, so that a replacement that comes late would be noticed as well.
    clock.step(10);
    EXPECT_EQ(engine.runningScene(), running);
    EXPECT_NE(runningScreen<MainMenu>(), nullptr);
    EXPECT_EQ(shownScreens, Names{"MainMenu"});

    // The failure was one set-up only: the next entry works.
    SceneManager::OnLevelScreen();
    clock.step();
    EXPECT_NE(runningScreen<LevelScreen>(), nullptr);
}

TEST_F(SceneManagerTest, FailedFirstCreateQueuesNothing) {
    // As above, but with no running scene to fall back on: the step below must cope with having
    // nothing to run.
    engine::Layer::failNextInits(1);
    SceneManager::OnMainMenu();
    EXPECT_FALSE(engine.hasPendingScene());
    clock.step();
    EXPECT_EQ(engine.runningScene(), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

// The road of the front screens: the loading screen once, then title, map, title.
TEST_F(SceneManagerTest, LoadingScreenIsNeverShownAgain) {
    runLoadingScreen();
    // No extra frame is needed here, since runLoadingScreen has already taken the one that starts
    // the timer.
    clock.step(gametest::framesFor(2.5f));
    ASSERT_NE(runningScreen<MainMenu>(), nullptr);

    // The loading screen's timer repeats, but it ended with its scene.
    clock.step(gametest::framesFor(10.0f));
    EXPECT_EQ(shownScreens, (Names{"LoadingScreen", "MainMenu"}));

    MainMenu* menu = runningScreen<MainMenu>();
    tap(menu->playButton->position());
    // The tap does not change the screen at once: 0.4 s and one frame pass before the map is the
    // running screen.
    clock.step(1 + gametest::framesFor(0.4f));
    LevelScreen* map = runningScreen<LevelScreen>();
    ASSERT_NE(map, nullptr);
    tap(map->backButton->position());
    clock.step(1 + gametest::framesFor(0.4f));
    // Another four periods, this time after the second title screen, and the list of shown screens
    // must still have just four entries.
    clock.step(gametest::framesFor(10.0f));
    EXPECT_EQ(shownScreens, (Names{"LoadingScreen", "MainMenu", "LevelScreen", "MainMenu"}));
}

}  // namespace
