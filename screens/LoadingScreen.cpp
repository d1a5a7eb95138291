#include "screens/LoadingScreen.hpp"

#include "app/InterfaceJNI.hpp"
#include "app/SceneManager.hpp"
#include "engine/Action.hpp"
#include "engine/Log.hpp"
#include "screens/ScreenFrame.hpp"

namespace {

constexpr float PulseStepSeconds = 0.5f;
// A repeating timer: the screen's scene ends at the first firing, and the timer with it.
constexpr float WaitSeconds = 2.5f;

}  // namespace

LoadingScreen::~LoadingScreen() = default;

std::unique_ptr<LoadingScreen> LoadingScreen::create() { return createScreen<LoadingScreen>(); }

std::unique_ptr<engine::Scene> LoadingScreen::createScene() {
    auto scene = engine::Scene::create();
    std::unique_ptr<LoadingScreen> screen = create();
    if (!screen) {
        engine::logError("screens",
                         "cannot create the LoadingScreen screen; its scene stays empty");
        return scene;
    }
    scene->addChild(std::move(screen), 0);
    return scene;
}

bool LoadingScreen::init() {
    if (!openSetUp(*this)) {
        return false;
    }

    background = addBackground(*this, "lodding_screen.png");

    auto title = engine::Picture::create("Title.png");
    title->setScale(scaleMin);
    title->setPosition(GetPositionMin({320.0f, 568.0f}, scaleX, scaleY));
    titleSprite = addChild(std::move(title), 2);
    titleSprite->runAction(engine::repeatForever(
        engine::sequence(engine::scaleTo(PulseStepSeconds, scaledBy(scaleMin, 0.9)),
                         engine::scaleTo(PulseStepSeconds, scaleMin))));

    schedule([this](float) { CallMainMenu(); }, WaitSeconds);

    InterfaceJNI::BannerHide();
    return true;
}

void LoadingScreen::onTouchesBegan(const std::vector<const engine::Touch*>& touches,
                                   engine::TouchEvent&) {
    touchPoint = touchPointOf(*this, touches);
}

void LoadingScreen::onTouchesMoved(const std::vector<const engine::Touch*>&, engine::TouchEvent&) {}

void LoadingScreen::onTouchesEnded(const std::vector<const engine::Touch*>&, engine::TouchEvent&) {}

void LoadingScreen::CallMainMenu() { SceneManager::OnMainMenu(); }
