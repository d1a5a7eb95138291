/*
 * Builds the requested screen, wraps it in a new scene and makes that the running one. The named
 * entries and openActivity's level numbers all end in showScreen. Activity entries and switch
 * cases are both generated from the PM_ACTIVITIES table, so a new row there gets both.
 */
#include "app/SceneManager.hpp"

#include <memory>
#include <string>

#include "activities/ActivityScene.hpp"
#include "engine/Engine.hpp"
#include "engine/Log.hpp"
#include "engine/Scene.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/MainMenu.hpp"

namespace {

template <class Screen>
void showScreen(const char* screenName) {
    engine::Engine& engine = engine::Engine::current();
    // Emptied before the set-up, so that the cache ends up holding only the new screen's
    // pictures; the running screen's nodes keep the textures they show.
    engine.textureCache().clear();
    std::unique_ptr<Screen> screen = Screen::create();
    // The cache was cleared before this check, so a failed create keeps the running scene but not
    // its cached pictures.
    if (!screen) {
        engine::logError("scenes", std::string("cannot create the ") + screenName +
                                       " screen; the running scene stays");
        return;
    }
    auto scene = engine::Scene::create();
    scene->addChild(std::move(screen), 0);
    if (engine.runningScene() != nullptr) {
        engine.replaceScene(std::move(scene));
    } else {
        engine.runFirstScene(std::move(scene));
    }
}

}  // namespace

void SceneManager::OnMainMenu() { showScreen<MainMenu>("MainMenu"); }

void SceneManager::OnLevelScreen() { showScreen<LevelScreen>("LevelScreen"); }

#define PM_ACTIVITY_ENTRY(cls, ...) \
    void SceneManager::On##cls() { showScreen<cls>(#cls); }
PM_ACTIVITIES(PM_ACTIVITY_ENTRY)
#undef PM_ACTIVITY_ENTRY

void openActivity(int levelNumber) {
    switch (levelNumber) {
// Each level number becomes a case label, so two table rows with the same number would not
// compile.
#define PM_ACTIVITY_CASE(cls, level, ...) \
    case level:                           \
        SceneManager::On##cls();          \
        return;
        PM_ACTIVITIES(PM_ACTIVITY_CASE)
#undef PM_ACTIVITY_CASE
        default:
            engine::logError("scenes", "no activity of level " + std::to_string(levelNumber));
    }
}
