#include "screens/LevelScreen.hpp"

#include <string>

#include "app/GlobalState.hpp"
#include "app/InterfaceJNI.hpp"
#include "app/SceneManager.hpp"
#include "engine/Action.hpp"
#include "engine/Engine.hpp"
#include "screens/ScreenFrame.hpp"

namespace {

struct DesignPoint {
    int x;
    int y;
};

// The places of a page's six cards, design points placed per axis.
constexpr std::array<DesignPoint, CardsPerPage> CardSlots{{
    {164, 855},
    {477, 855},
    {164, 518},
    {477, 518},
    {164, 180},
    {477, 180},
}};

constexpr std::int32_t OffPageShift = 800;
constexpr std::uint8_t DimmedOpacity = 150;
constexpr std::uint8_t FullOpacity = 255;
constexpr float SlideSeconds = 1.2f;
constexpr float ActionDelaySeconds = 0.4f;

int pageOfCard(int card) { return (card - 1) / CardsPerPage + 1; }

}  // namespace

LevelScreen::~LevelScreen() = default;

std::unique_ptr<LevelScreen> LevelScreen::create() { return createScreen<LevelScreen>(); }

bool LevelScreen::init() {
    if (!openSetUp(*this)) {
        return false;
    }
    pageShift = OffPageShift;
    background = addBackground(*this, "Level_bg.png");

    const float cardScale = scaledBy(scaleMin, 0.95);
    for (int n = 1; n <= LevelCardCount; ++n) {
        const auto i = static_cast<std::size_t>(n - 1);
        auto card = engine::Picture::create("Level_Icon.png");
        card->setScale(cardScale);
        levelCards[i] = addChild(std::move(card), 0);

        auto picture = engine::Picture::create("Level_Object_" + std::to_string(n) + ".png");
        picture->setPosition(145.0f, 199.0f);
        levelPictures[i] = levelCards[i]->addChild(std::move(picture), 0);

        auto plate = engine::Picture::create("Level_button.png");
        plate->setPosition(142.0f, 69.0f);
        levelButtons[i] = levelCards[i]->addChild(std::move(plate), 0);
    }

    auto back = engine::Picture::create("BT_Back.png");
    back->setScale(scaleMin);
    back->setPosition(GetPositionMin({320.0f, 1075.0f}, scaleX, scaleY));
    backButton = addChild(std::move(back), 0);

    auto next = engine::Picture::create("NextBtn.png");
    next->setScale(scaledBy(scaleMin, 0.85));
    next->setPosition(GetPositionMin({615.0f, 1075.0f}, scaleX, scaleY));
    nextPageButton = addChild(std::move(next), 0);

    auto prev = engine::Picture::create("PrivBtn.png");
    prev->setScale(scaledBy(scaleMin, 0.85));
    prev->setPosition(GetPositionMin({25.0f, 1075.0f}, scaleX, scaleY));
    prev->setOpacity(DimmedOpacity);
    prevPageButton = addChild(std::move(prev), 0);

    for (int n = 1; n <= LevelCardCount; ++n) {
        levelCards[static_cast<std::size_t>(n - 1)]->setPosition(cardSpot(n, NEXT_GLOABAL));
    }
    setPageButtonOpacities(NEXT_GLOABAL);

    InterfaceJNI::BannerHide();
    return true;
}

engine::Vec2 LevelScreen::cardSpot(int card, int page) const {
    const DesignPoint place = CardSlots[static_cast<std::size_t>((card - 1) % CardsPerPage)];
    const int cardPage = pageOfCard(card);
    // An integer sum first, then placed like every other design point.
    int x = place.x;
    if (cardPage < page) {
        x -= pageShift;
    } else if (cardPage > page) {
        x += pageShift;
    }
    return GetPositionMin({static_cast<float>(x), static_cast<float>(place.y)}, scaleX, scaleY);
}

void LevelScreen::setPageButtonOpacities(int page) {
    nextPageButton->setOpacity(page >= LevelPageCount ? DimmedOpacity : FullOpacity);
    prevPageButton->setOpacity(page <= 1 ? DimmedOpacity : FullOpacity);
}

void LevelScreen::onTouchesBegan(const std::vector<const engine::Touch*>& touches,
                                 engine::TouchEvent&) {
    touchPoint = touchPointOf(*this, touches);
    TouchOnSprite();
}

void LevelScreen::onTouchesMoved(const std::vector<const engine::Touch*>&, engine::TouchEvent&) {}

void LevelScreen::onTouchesEnded(const std::vector<const engine::Touch*>&, engine::TouchEvent&) {}

void LevelScreen::TouchOnSprite() {
    // Three stages, each whatever the ones before it did; a dimmed page button does nothing.
    if (isHit(nextPageButton, touchPoint)) {
        const std::int32_t old = NEXT_GLOABAL;
        NEXT_GLOABAL = old + 1;
        if (old == 1 || old == 2) {
            slidePage(*nextPageButton, old, old + 1);
        } else {
            NEXT_GLOABAL = LevelPageCount;
        }
    }
    if (isHit(prevPageButton, touchPoint)) {
        const std::int32_t old = NEXT_GLOABAL;
        NEXT_GLOABAL = old - 1;
        if (old == 3 || old == 2) {
            slidePage(*prevPageButton, old, old - 1);
        } else {
            NEXT_GLOABAL = 1;
        }
    }

    if (const int card = cardAt(touchPoint); card != 0) {
        frontPress(*levelCards[static_cast<std::size_t>(card - 1)], scaledBy(scaleMin, 0.85),
                   scaledBy(scaleMin, 0.95));
        runAction(engine::sequence(engine::delay(ActionDelaySeconds),
                                   engine::callBack([this] { BubbleAdd(); })));
    } else if (isHit(backButton, touchPoint)) {
        frontPress(*backButton, scaledBy(scaleMin, 0.9), scaleMin);
        runAction(engine::sequence(engine::delay(ActionDelaySeconds),
                                   engine::callBack([this] { GoBack(); })));
    }
}

void LevelScreen::slidePage(engine::Picture& button, int from, int to) {
    frontPress(button, 0.75f * scaleMin, scaledBy(scaleMin, 0.85));
    touchListener->setEnabled(false);

    // Input comes back with the end of the move of the highest-numbered card that moves.
    const int lastCard = (from > to ? from : to) * CardsPerPage;
    for (int n = 1; n <= LevelCardCount; ++n) {
        const int page = pageOfCard(n);
        if (page != from && page != to) {
            continue;
        }
        engine::Picture* card = levelCards[static_cast<std::size_t>(n - 1)];
        auto move = engine::moveTo(SlideSeconds, cardSpot(n, to));
        if (n == lastCard) {
            card->runAction(
                engine::sequence(std::move(move), engine::callBack([this] { TouchEnable(true); })));
        } else {
            card->runAction(std::move(move));
        }
    }
    setPageButtonOpacities(to);
}

void LevelScreen::TouchEnable(bool enabled) { touchListener->setEnabled(enabled); }

int LevelScreen::cardAt(engine::Vec2 point) const {
    for (int n = 1; n <= LevelCardCount; ++n) {
        if (isHit(levelCards[static_cast<std::size_t>(n - 1)], point)) {
            return n;
        }
    }
    return 0;
}

void LevelScreen::BubbleAdd() {
    // The latest touch-down, which need not be the tap that scheduled this call.
    if (const int card = cardAt(touchPoint); card != 0) {
        openActivity(card);
    }
}

void LevelScreen::GoBack() { SceneManager::OnMainMenu(); }
