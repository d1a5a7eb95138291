#include "app/GameApp.hpp"

#include "app/GlobalState.hpp"
#include "engine/Engine.hpp"
#include "engine/Scene.hpp"
#include "screens/LoadingScreen.hpp"

GameApp::~GameApp() = default;

bool GameApp::onLaunch() {
    NEXT_GLOABAL = 1;
    engine::Engine& engine = engine::Engine::current();
    engine.setStatisticsDisplayed(false);
    engine.setFrameInterval(0.016666668f);
    engine.settings().setBool("SoundOn", true);
    // A failed flush logs itself (or the store said on reading that it leaves the file
    // alone); the value stays in memory and the music plays all the same.
    (void)engine.settings().flush();
    engine.audio().playMusic("MainSound.mp3", true);
    engine.runFirstScene(LoadingScreen::createScene());
    return true;
}

void GameApp::onBackground() { engine::Engine::current().stopFrameLoop(); }

void GameApp::onForeground() { engine::Engine::current().startFrameLoop(); }

void GameApp::initContextAttributes() {
    engine::ContextAttributes attributes;
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
    attributes.samples = 0;
    engine::DrawingSurface::setContextAttributes(attributes);
}
