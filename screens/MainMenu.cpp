#include "screens/MainMenu.hpp"

#include <string>

#include "app/GlobalState.hpp"
#include "app/InterfaceJNI.hpp"
#include "app/SceneManager.hpp"
#include "engine/Action.hpp"
#include "engine/AudioPlayer.hpp"
#include "engine/Engine.hpp"
#include "engine/GridNode.hpp"
#include "screens/ScreenFrame.hpp"

namespace {

struct Star {
    float x;
    float y;
    float seconds;  // each half of the twinkle
};

// Stars 1 to 13, placed per axis.
constexpr std::array<Star, MainMenu::StarCount> StarTable{{
    {156.0f, 1079.0f, 1.0f},
    {479.0f, 1027.0f, 0.8f},
    {170.0f, 733.0f, 1.0f},
    {40.0f, 903.0f, 0.9f},
    {593.0f, 889.0f, 0.6f},
    {351.0f, 721.0f, 0.6f},
    {274.0f, 462.0f, 0.5f},
    {74.0f, 494.0f, 1.5f},
    {60.0f, 138.0f, 0.8f},
    {569.0f, 430.0f, 0.5f},
    {262.0f, 134.0f, 1.0f},
    {537.0f, 88.0f, 0.8f},
    {579.0f, 206.0f, 1.5f},
}};

// Window sides of the tablets, on which three figures move further out.
constexpr std::array<float, 4> TabletWidths{1024.0f, 2048.0f, 1536.0f, 768.0f};
constexpr std::array<float, 4> TabletHeights{2048.0f, 1024.0f, 768.0f, 1536.0f};

bool isTablet(engine::Size winSize) {
    for (float width : TabletWidths) {
        if (winSize.width == width) {
            return true;
        }
    }
    for (float height : TabletHeights) {
        if (winSize.height == height) {
            return true;
        }
    }
    return false;
}

constexpr float TitleDropSeconds = 1.0f;
constexpr float PulseStepSeconds = 0.5f;
constexpr float PlayDelaySeconds = 0.4f;
constexpr float WaveSeconds = 20.0f;
constexpr int WaveCols = 15;
constexpr int WaveRows = 10;
constexpr int Waves = 8;
constexpr float WaveAmplitude = 7.0f;

}  // namespace

MainMenu::~MainMenu() = default;

std::unique_ptr<MainMenu> MainMenu::create() { return createScreen<MainMenu>(); }

bool MainMenu::init() {
    if (!openSetUp(*this)) {
        return false;
    }
    auto uniform = [this](float x, float y) {
        return GetPositionMinCompass({x, y}, scaleX, scaleMin);
    };
    // A picture at scale scaleMin, placed uniformly, added at z 0.
    auto addFigure = [&](const char* file, float x, float y) {
        auto picture = engine::Picture::create(file);
        picture->setScale(scaleMin);
        picture->setPosition(uniform(x, y));
        return addChild(std::move(picture), 0);
    };

    background = addBackground(*this, "SPlash_BG.png");

    auto light = engine::Picture::create("Splash_light.png");
    light->setScale(scaleX, scaleY);
    light->setPosition(uniform(320.0f, 673.0f));
    lightSprite = addChild(std::move(light), 0);

    auto title = engine::Picture::create("Title.png");
    title->setScale(scaleMin);
    title->setPosition(uniform(310.0f, 2000.0f));  // above the window

    auto grid = engine::GridNode::create();
    titleSprite = grid->addChild(std::move(title), 2);
    grid->runAction(engine::repeatForever(engine::sequence(std::make_unique<engine::WaveEffect>(
        WaveSeconds, WaveCols, WaveRows, Waves, WaveAmplitude))));
    addChild(std::move(grid), 2);
    titleSprite->runAction(engine::sequence(
        engine::backOut(engine::moveTo(TitleDropSeconds, uniform(310.0f, 721.0f)))));

    playButton = addFigure("PLay_BT.png", 320.0f, 402.0f);
    playButton->runAction(engine::repeatForever(
        engine::sequence(engine::scaleTo(PulseStepSeconds, scaledBy(scaleMin, 0.95)),
                         engine::scaleTo(PulseStepSeconds, scaleMin))));
    moreButton = addFigure("BT_More.png", 112.0f, 458.0f);
    likeButton = addFigure("Spl_Like.png", 528.0f, 458.0f);
    birdSprite = addFigure("Splash_bird.png", 559.0f, 909.0f);
    houseSprite = addFigure("Splash_house.png", 92.0f, 244.0f);
    parachuteSprite = addFigure("Splash_perashut.png", 310.0f, 885.0f);
    tigerSprite = addFigure("Splash_tiger.png", 549.0f, 122.0f);

    if (isTablet(winSize)) {
        birdSprite->setPosition(uniform(664.0f, 909.0f));
        tigerSprite->setPosition(uniform(654.0f, 122.0f));
        houseSprite->setPosition(uniform(12.0f, 244.0f));
    }

    for (std::size_t i = 0; i < StarTable.size(); ++i) {
        const Star& star = StarTable[i];
        auto picture = engine::Picture::create("Star_2.png");
        picture->setScale(scaleMin);
        picture->setPosition(GetPositionMin({star.x, star.y}, scaleX, scaleY));
        engine::Picture* added = addChild(std::move(picture), 3);
        // Starts at full size, so the first half only turns it.
        added->runAction(engine::repeatForever(
            engine::sequence(engine::spawn(engine::scaleTo(star.seconds, scaleMin),
                                           engine::rotateBy(star.seconds, 180.0f)),
                             engine::scaleTo(star.seconds, 0.0f))));
        twinkleStars[i] = added;
    }

    InterfaceJNI::BannerHide();
    // An effect, not music: the background music runs on under it.
    engine::Engine::current().audio().playEffect("TitleOFgame.mp3", false, 1.0f, 0.0f, 1.0f);
    return true;
}

void MainMenu::onTouchesBegan(const std::vector<const engine::Touch*>& touches,
                              engine::TouchEvent&) {
    touchPoint = touchPointOf(*this, touches);
    TouchOnSprite();
}

void MainMenu::onTouchesMoved(const std::vector<const engine::Touch*>&, engine::TouchEvent&) {}

void MainMenu::onTouchesEnded(const std::vector<const engine::Touch*>&, engine::TouchEvent&) {}

void MainMenu::TouchOnSprite() {
    if (isHit(moreButton, touchPoint)) {
        frontPress(*moreButton, scaledBy(scaleMin, 0.9), scaleMin);
        InterfaceJNI::MoreGame();
    } else if (isHit(likeButton, touchPoint)) {
        frontPress(*likeButton, scaledBy(scaleMin, 0.9), scaleMin);
        InterfaceJNI::RateGame();
    } else if (isHit(playButton, touchPoint)) {
        frontPress(*playButton, scaledBy(scaleMin, 0.9), scaleMin);
        runAction(engine::sequence(engine::delay(PlayDelaySeconds),
                                   engine::callBack([this] { BubbleAdd(); })));
    }
}

void MainMenu::BubbleAdd() {
    NEXT_GLOABAL = 1;
    SceneManager::OnLevelScreen();
}
