/*
 * Runs one picture-matching screen from set-up to completion popup. init builds the board, eight
 * slots and a folded column of side buttons, then play runs as a chain of timed actions:
 * CallNextLevel draws a target, a tap goes through TouchOnSprite to judgeSlot, and a right tap
 * leads back to CallNextLevel until eight matches end the level. The steps share the touch
 * listener's on/off state: a step that animates switches input off, and a callback at the end of
 * its sequence switches it on again. targetTag, matchedCount, shownNumbers and the visibility of
 * the pink boxes hold the progress of the round.
 */
#include "activities/ActivityScene.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "activities/PraiseCycle.hpp"
#include "activities/SlotLayouts.hpp"
#include "app/GlobalState.hpp"
#include "app/InterfaceJNI.hpp"
#include "app/SceneManager.hpp"
#include "engine/Action.hpp"
#include "engine/AudioPlayer.hpp"
#include "engine/Engine.hpp"
#include "platform/Random.hpp"

namespace {

constexpr const char* SoundOnKey = "SoundOn";
constexpr const char* MusicFile = "MainSound.mp3";
constexpr const char* ClickFile = "PlayButton.mp3";
constexpr const char* MusicOnPicture = "BT_On_Music.png";
constexpr const char* MusicOffPicture = "BT_Off_Music.png";
constexpr const char* PinkBoxPicture = "Pink_Box.png";
constexpr const char* BurstFile = "explosion_0.plist";

constexpr float BounceStepSeconds = 0.15f;
constexpr float ColumnMoveSeconds = 0.3f;
// How long back, music and like wait before folding: one, two and three moves of share.
constexpr float LikeFoldDelaySeconds = 0.3f;
constexpr float MusicFoldDelaySeconds = 0.6f;
constexpr float BackFoldDelaySeconds = 0.9f;
constexpr float PopInSeconds = 0.5f;
// Counted from the start of the pop-in, which takes 0.5 s, so the small pictures stand at full
// size for half a second before the first target is drawn.
constexpr float HandOverSeconds = 1.0f;
constexpr float GrowInSeconds = 0.5f;
constexpr float PictureBounceStepSeconds = 0.2f;
constexpr float RightFeedbackSeconds = 1.0f;
constexpr float WrongFeedbackSeconds = 0.5f;
constexpr float BurstSeconds = 3.0f;
constexpr float TickShrinkSeconds = 0.5f;
constexpr float PopupDelaySeconds = 2.0f;
constexpr float EyeFrameSeconds = 0.3f;
constexpr float CircleTurnSeconds = 5.0f;

// Two separate stacks share this list. Pink boxes, small pictures and ticks are children of the
// board and are ordered only among themselves (1, 3, 5); the others are children of the screen,
// where the shade at 550 has to stay above the side buttons and the burst.
constexpr int BoardZ = 2;
constexpr int PinkBoxZ = 1;
constexpr int SmallPictureZ = 3;
constexpr int RightBoxZ = 5;
constexpr int SideButtonZ = 10;
// One above the other side buttons: folded, the whole column rests on the same spot, and the
// settings button has to cover the other four.
constexpr int SettingsButtonZ = 11;
constexpr int BurstZ = 50;
constexpr int ShadeZ = 550;
constexpr int PopupZ = 551;

engine::AudioPlayer& audio() { return engine::Engine::current().audio(); }

void playEffect(const char* file) { audio().playEffect(file, false, 1.0f, 0.0f, 1.0f); }

// The side buttons' feedback: down to 0.8 of scaleMin and back to their rest scale, 0.9 of
// it; no sound of its own, and whatever else runs on the button runs on.
void pressBounce(engine::Node& button, float scaleMin) {
    button.runAction(engine::sequence(engine::scaleTo(BounceStepSeconds, scaledBy(scaleMin, 0.8)),
                                      engine::scaleTo(BounceStepSeconds, scaledBy(scaleMin, 0.9))));
}

engine::Vec2 toVec(IntPoint p) { return {static_cast<float>(p.x), static_cast<float>(p.y)}; }

// Builds names such as "Small_Toy_3.png" from prefix "Small_", key "Toy" and k = 3. The underscore
// before the number is added here, so the key must not end in one.
std::string slotPicture(std::string_view prefix, std::string_view key, int k) {
    return std::string(prefix) + std::string(key) + "_" + std::to_string(k) + ".png";
}

}  // namespace

// content_ is a reference, so the row must outlive the screen. The activity classes pass rows of
// the constant ActivityTable, which lasts for the whole run.
ActivityScene::ActivityScene(const ActivityContent& content) : content_(content) {}

ActivityScene::~ActivityScene() = default;

bool ActivityScene::init() {
    // Has to come first: the scales and touchListener are used further down, and no other
    // statement of this class assigns them.
    if (!openSetUp(*this)) {
        return false;
    }
    // The remainder is 0 to 10, so a screen starts its praise at step 1 to 11 of the 13; steps 12
    // and 13 are reached only by moving on from an earlier one.
    praiseIndex = static_cast<std::int32_t>(platform::random32() % 11u) + 1;
    matchedCount = 0;

    background = addBackground(*this, "Play_BG_1.png");

    auto boardPicture = engine::Picture::create("play_area.png");
    boardPicture->setScale(scaledBy(scaleMin, 0.93));
    boardPicture->setPosition(GetPositionMinCompass({321.0f, 605.0f}, scaleX, scaleMin));
    // addChild takes over ownership and returns a plain pointer. The node pointers kept in members
    // this way own nothing and hold only as long as the node stays in the tree.
    board = addChild(std::move(boardPicture), BoardZ);

    auto eye = engine::Picture::create("CloseEyeDummy.png");
    eye->setPosition(88.0f, 1075.0f);
    eyeBlink = board->addChild(std::move(eye));
    // Six frames of 0.3 s make a 1.8 s loop: the first picture shows for 1.5 s, the other for 0.3
    // s.
    std::vector<std::string> blink(5, "CloseEyeDummy.png");
    blink.emplace_back("CloseEye.png");
    eyeBlink->runAction(
        engine::repeatForever(std::make_unique<engine::FrameAnimation>(blink, EyeFrameSeconds)));

    auto trunkPicture = engine::Picture::create("trunk.png");
    trunkPicture->setPosition(64.0f, 949.0f);
    trunk = board->addChild(std::move(trunkPicture));

    auto target = engine::Picture::create(slotPicture("Big_", content_.pictureKey, 1));
    // Scale 0 keeps the target unseen. Picture 1 is only a placeholder, since drawTarget puts in
    // the drawn picture before the grow-in makes anything visible.
    target->setScale(0.0f);
    target->setPosition(toVec(TargetPoint));
    bigPicture = board->addChild(std::move(target));

    // Must run before the loops below, which read slotPositions. PosRandom outlives the screen and
    // moves on with each set-up: at 1 it takes row "BFCAEDGH", so slot 1 stands at B (456, 758)
    // and slot 2 at F (526, 548), and the next screen gets row 2.
    takeSlotLayout(PosRandom, slotPositions);

    for (int k = 1; k <= SlotCount; ++k) {
        auto box = engine::Picture::create(PinkBoxPicture);
        box->setPosition(toVec(slotPositions[k - 1]));
        pinkBoxes[k - 1] = board->addChild(std::move(box), PinkBoxZ);
    }
    for (int k = 1; k <= SlotCount; ++k) {
        auto picture = engine::Picture::create(slotPicture("Small_", content_.pictureKey, k));
        picture->setScale(0.0f);
        picture->setPosition(toVec(slotPositions[k - 1]));
        smallPictures[k - 1] = board->addChild(std::move(picture), SmallPictureZ);
        // Slots 1 to 7 get their own number as tag and slot 8 gets 0. That is the same numbering
        // as the 0 to 7 drawn in drawTarget, so judgeSlot can compare the two directly.
        smallPictures[k - 1]->setTag(k % SlotCount);
    }

    // Input stays off until the first target has grown in; the start of play waits for the
    // screen's first frame on stage.
    touchListener->setEnabled(false);
    runAction(engine::sequence(engine::callBack([this] { SmallObj_Action(); })));

    for (int k = 1; k <= SlotCount; ++k) {
        auto tick = engine::Picture::create("Right_Box.png");
        tick->setPosition(toVec(slotPositions[k - 1]));
        rightBoxes[k - 1] = board->addChild(std::move(tick), RightBoxZ);
        rightBoxes[k - 1]->setVisible(false);
    }

    // Spot n lies at design point (595, 1093 - 100n), so the open column ends with share on spot 4
    // at (595, 693).
    menuOrigin = {595, 1093};
    menuStep = {0, -100};
    // The same 0.9 of scaleMin at which pressBounce ends. If only one of them changes, a button
    // keeps a different size after its first press.
    const float buttonScale = scaledBy(scaleMin, 0.9);
    auto addSideButton = [&](const char* file, int z) {
        auto button = engine::Picture::create(file);
        button->setPosition(menuSpot(0));
        button->setScale(buttonScale);
        return addChild(std::move(button), z);
    };
    settingsButton = addSideButton("BT_setting.png", SettingsButtonZ);
    backButton = addSideButton("BT_Back.png", SideButtonZ);
    musicButton = addSideButton(MusicOnPicture, SideButtonZ);
    likeButton = addSideButton("BT_like.png", SideButtonZ);
    shareButton = addSideButton("BT_Share.png", SideButtonZ);
    menuOpen = 0;

    SoundCheck();
    return true;
}

void ActivityScene::SoundCheck() {
    // With no stored choice the default is false, so the button shows music as off. musicPressed
    // reads the key with the same default, which keeps the picture and the first toggle in step.
    const bool on = engine::Engine::current().settings().getBool(SoundOnKey, false);
    musicButton->setPicture(on ? MusicOnPicture : MusicOffPicture);
}

void ActivityScene::SmallObj_Action() {
    for (engine::Picture* picture : smallPictures) {
        picture->runAction(
            engine::sequence(engine::delay(0.0f), engine::scaleTo(PopInSeconds, 1.0f)));
    }
    // No match has been made yet, so this first CallNextLevel goes to drawTarget. Its grow-in ends
    // with TouchEnable, which gives the child input about 1.5 s after the pop-in began.
    runAction(engine::sequence(engine::delay(HandOverSeconds),
                               engine::callBack([this] { CallNextLevel(); })));
}

engine::Vec2 ActivityScene::menuSpot(int n) const {
    // The step is multiplied out in whole design units and scaled only afterwards: spot 3 is (595,
    // 1093 - 300) = (595, 793) before placement on the screen.
    const IntPoint design{menuOrigin.x + n * menuStep.x, menuOrigin.y + n * menuStep.y};
    return GetPositionMin(toVec(design), scaleX, scaleY);
}

void ActivityScene::MenuAnimation() {
    // Input comes back through the callback at the end of share's sequence in openColumn or
    // foldColumn. A changed sequence must keep that last step, or the screen stops reacting to
    // touches.
    touchListener->setEnabled(false);
    const bool opening = menuOpen == 0;
    // Flipped before the buttons move, so menuOpen tells where the column is heading, not whether
    // it has arrived.
    menuOpen = opening ? 1 : 0;
    settingsButton->setPosition(menuSpot(0));
    if (opening) {
        openColumn();
    } else {
        foldColumn();
    }
}

// The buttons set off together and drop out one by one at spots 1 to 4, after 0.3, 0.6, 0.9 and
// 1.2 s. Share travels longest, so its sequence carries the callback that restores input.
void ActivityScene::openColumn() {
    auto move = [this](int spot) { return engine::moveTo(ColumnMoveSeconds, menuSpot(spot)); };
    pressBounce(*settingsButton, scaleMin);
    backButton->runAction(move(1));
    musicButton->runAction(engine::sequence(move(1), move(2)));
    likeButton->runAction(engine::sequence(move(1), move(2), move(3)));
    shareButton->runAction(engine::sequence(move(1), move(2), move(3), move(4),
                                            engine::callBack([this] { TouchEnable(true); })));
}

void ActivityScene::foldColumn() {
    // Each first move goes to the spot where the button rests, so the column closes up from
    // the bottom: share picks up like, then music, then back.
    auto move = [this](int spot) { return engine::moveTo(ColumnMoveSeconds, menuSpot(spot)); };
    // Delay and moves add up to 1.5 s for each button: back 0.9 + 2 x 0.3, music 0.6 + 3 x 0.3,
    // like 0.3 + 4 x 0.3, share 5 x 0.3. They reach spot 0 together, so a new button or another
    // move time means working out the delays again.
    backButton->runAction(engine::sequence(engine::delay(BackFoldDelaySeconds), move(1), move(0)));
    musicButton->runAction(
        engine::sequence(engine::delay(MusicFoldDelaySeconds), move(2), move(1), move(0)));
    likeButton->runAction(
        engine::sequence(engine::delay(LikeFoldDelaySeconds), move(3), move(2), move(1), move(0)));
    shareButton->runAction(engine::sequence(move(4), move(3), move(2), move(1), move(0),
                                            engine::callBack([this] { TouchEnable(true); })));
}

void ActivityScene::TouchEnable(bool enabled) { touchListener->setEnabled(enabled); }

void ActivityScene::onTouchesBegan(const std::vector<const engine::Touch*>& touches,
                                   engine::TouchEvent&) {
    if (touches.empty()) {
        return;
    }
    const engine::Vec2 world =
        engine::Engine::current().convertToWorld(touches.front()->locationInView);
    // The side buttons are children of the screen and the small pictures are children of the
    // board, so the hit tests need the same touch in both spaces. Further fingers in the same
    // event are ignored.
    touchPoint = convertToNodeSpace(world);
    touchPointOnBoard = board->convertToNodeSpace(world);
    TouchOnSprite();
}

// Only touch-downs act.
void ActivityScene::onTouchesMoved(const std::vector<const engine::Touch*>&, engine::TouchEvent&) {}

void ActivityScene::onTouchesEnded(const std::vector<const engine::Touch*>&, engine::TouchEvent&) {}

void ActivityScene::TouchOnSprite() {
    // Settings is tested first because the other four buttons lie under it while the column is
    // folded; in another order a tap there could set off a hidden button.
    if (isHit(settingsButton, touchPoint)) {
        settingsPressed();
    } else if (isHit(likeButton, touchPoint)) {
        likePressed();
    } else if (isHit(shareButton, touchPoint)) {
        sharePressed();
    } else if (isHit(backButton, touchPoint)) {
        backPressed();
    } else if (isHit(musicButton, touchPoint)) {
        musicPressed();
    } else {
        // A solved slot lets the touch through to the next one.
        for (int k = 1; k <= SlotCount; ++k) {
            // A visible pink box doubles as the mark of an unsolved slot. rightTap hides it, so
            // hiding a box for any other reason would also make its slot untappable.
            if (isHit(smallPictures[k - 1], touchPointOnBoard) && pinkBoxes[k - 1]->isVisible()) {
                judgeSlot(k);
                return;
            }
        }
    }
}

void ActivityScene::settingsPressed() {
    pressBounce(*settingsButton, scaleMin);
    // Effects are stopped before the click is played; the other way round the click itself would
    // be cut off.
    audio().stopAllEffects();
    playEffect(ClickFile);
    MenuAnimation();
}

void ActivityScene::likePressed() {
    audio().stopAllEffects();
    pressBounce(*likeButton, scaleMin);
    playEffect(ClickFile);
    MenuAnimation();
    InterfaceJNI::RateGame();
}

void ActivityScene::sharePressed() {
    audio().stopAllEffects();
    pressBounce(*shareButton, scaleMin);
    playEffect(ClickFile);
    MenuAnimation();
    // Set by the activity's table row: levels 1 to 17 ask the host to share, level 18 asks it for
    // a rating.
    switch (content_.shareCall) {
        case ShareCall::Share:
            InterfaceJNI::Share();
            break;
        case ShareCall::RateGame:
            InterfaceJNI::RateGame();
            break;
    }
}

// Unlike the other four buttons this one does not start MenuAnimation, as the column goes away
// together with the screen.
void ActivityScene::backPressed() {
    pressBounce(*backButton, scaleMin);
    playEffect(ClickFile);
    // The level map replaces this screen at the next frame; until then it is still ours.
    SceneManager::OnLevelScreen();
    InterfaceJNI::IntertialCall();
}

void ActivityScene::musicPressed() {
    engine::Engine& engine = engine::Engine::current();
    audio().stopAllEffects();
    // A failed flush logs itself; the choice holds in memory for this run.
    if (engine.settings().getBool(SoundOnKey, false)) {
        engine.settings().setBool(SoundOnKey, false);
        (void)engine.settings().flush();
        musicButton->setPicture(MusicOffPicture);
        audio().pauseMusic();
    } else {
        engine.settings().setBool(SoundOnKey, true);
        (void)engine.settings().flush();
        audio().playMusic(MusicFile, true);
        // Switching off only pauses the music, so a track may still be held in pause here. If
        // playMusic has not left it sounding, resumeMusic does.
        if (!audio().isMusicPlaying()) {
            audio().resumeMusic();
        }
        musicButton->setPicture(MusicOnPicture);
    }
    pressBounce(*musicButton, scaleMin);
    playEffect(ClickFile);
    MenuAnimation();
}

void ActivityScene::judgeSlot(int slot) {
    engine::Picture& picture = *smallPictures[slot - 1];
    // Started before the tap is judged, so it runs for right and wrong taps alike. It lasts 0.4 s
    // and is over before wrongTap's 0.5 s wait ends.
    picture.runAction(engine::sequence(engine::scaleTo(PictureBounceStepSeconds, 0.9f),
                                       engine::scaleTo(PictureBounceStepSeconds, 1.0f)));
    // Both outcomes end their own sequence with TouchEnable, after 1.0 s for a right tap and 0.5 s
    // for a wrong one. A new way out of this method needs the same step, or the screen stays deaf.
    touchListener->setEnabled(false);
    const int tag = picture.tag();
    audio().stopAllEffects();
    if (tag == targetTag) {
        rightTap(slot);
    } else {
        wrongTap(slot);
    }
}

void ActivityScene::rightTap(int slot) {
    engine::Picture& picture = *smallPictures[slot - 1];
    playEffect(ClickFile);
    ++matchedCount;
    // Hides the solved target at once and leaves it at 0, the scale from which drawTarget grows
    // the next one.
    bigPicture->setScale(0.0f);
    if (content_.revealScale) {
        // The bounce begun in judgeSlot would otherwise run on and carry the scale to 1.0, over
        // the reveal scale of, say, 0.8. The first activity has no reveal scale and lets the
        // bounce finish.
        picture.stopAllActions();
        picture.setScale(*content_.revealScale);
    }
    // The prefix already ends in an underscore, unlike pictureKey: "Big_Toy_" and slot 3 give
    // "Big_Toy_3.png".
    picture.setPicture(std::string(content_.revealPrefix) + std::to_string(slot) + ".png");
    pinkBoxes[slot - 1]->setVisible(false);
    rightBoxes[slot - 1]->setVisible(true);

    const engine::Vec2 burstAt = GetPositionMinCompass({232.0f, 913.0f}, scaleX, scaleMin);
    // Burst and praise start at once, and the 1.0 s wait leaves the reveal on show before the next
    // turn. matchedCount was raised above, so the CallNextLevel in this sequence already counts
    // this match.
    runAction(engine::sequence(
        engine::callBack([this, burstAt] { CallPartical(burstAt, BurstFile); }),
        engine::callBack([this] { RandomSound(); }), engine::delay(RightFeedbackSeconds),
        engine::callBack([this] { CallNextLevel(); }),
        engine::callBack([this] { TouchEnable(true); })));
}

// Leaves target and matchedCount as they are, so the child goes on looking for the same picture.
void ActivityScene::wrongTap(int slot) {
    playEffect("Wrong_tap.wav");
    pinkBoxes[slot - 1]->setPicture("Wrong_Box.png");
    runAction(engine::sequence(engine::delay(WrongFeedbackSeconds),
                               engine::callBack([this] { Reset_Pink_box(); }),
                               engine::callBack([this] { TouchEnable(true); })));
}

void ActivityScene::Reset_Pink_box() {
    // Goes through all eight boxes, so it need not know which slot was tapped. Boxes of solved
    // slots get the picture too, but stay hidden.
    for (engine::Picture* box : pinkBoxes) {
        box->setPicture(PinkBoxPicture);
    }
}

void ActivityScene::CallNextLevel() {
    // Reached with 0 to 7 matches this draws a target, eight in all; with 8 it ends the level.
    if (matchedCount == SlotCount) {
        endLevel();
    } else {
        drawTarget();
    }
}

void ActivityScene::endLevel() {
    for (engine::Picture* tick : rightBoxes) {
        tick->runAction(
            engine::sequence(engine::delay(0.0f), engine::scaleTo(TickShrinkSeconds, 0.0f)));
    }
    // The ticks are gone after 0.5 s, which leaves 1.5 s of the finished board before the popup
    // covers it.
    scheduleOnce([this](float elapsed) { LevelCmpltPopup(elapsed); }, PopupDelaySeconds);
}

void ActivityScene::drawTarget() {
    // Eight draws a screen, one per turn; a ninth has no number left to find.
    if (shownNumbers.size() >= static_cast<std::size_t>(SlotCount)) {
        return;
    }
    // The target is still at scale 0 here, and its new picture is set further down in the same
    // call, so the old one is not seen growing.
    bigPicture->runAction(engine::sequence(engine::scaleTo(GrowInSeconds, 1.0f),
                                           engine::callBack([this] { TouchEnable(true); })));
    // Drawn again until the number is one not shown yet on this screen.
    do {
        // The low three bits give 0 to 7 with equal chance; 0 stands for picture 8, while
        // targetTag keeps the 0 to match slot 8's tag. With seven numbers shown, one draw in eight
        // hits the last, so the loop then takes eight tries on average.
        const std::uint32_t r = platform::random32() & 7u;
        targetTag = static_cast<std::int32_t>(r);
        targetNumber = r == 0 ? SlotCount : static_cast<std::int32_t>(r);
    } while (std::find(shownNumbers.begin(), shownNumbers.end(), targetNumber) !=
             shownNumbers.end());

    // Copied because %s needs a terminating zero, which a string_view does not promise. The
    // longest key in the table gives "Big_FaceAnimal_8.png", 20 characters, well within the
    // buffer.
    const std::string key(content_.pictureKey);
    char file[64];
    std::snprintf(file, sizeof file, "Big_%s_%d.png", key.c_str(), targetNumber);
    bigPicture->setPicture(file);
    shownNumbers.push_back(targetNumber);
}

void ActivityScene::RandomSound() {
    if (praiseIndex < 1 || praiseIndex > static_cast<std::int32_t>(PraiseCycle.size())) {
        return;
    }
    const std::string file(PraiseCycle[static_cast<std::size_t>(praiseIndex - 1)]);
    // Steps count from 1, so the remainder is taken before adding 1: 12 leads to 13, and 13 % 13 +
    // 1 goes back to 1.
    praiseIndex = praiseIndex % static_cast<std::int32_t>(PraiseCycle.size()) + 1;
    playEffect(file.c_str());
}

void ActivityScene::CallSound(const char* file) { playEffect(file); }

void ActivityScene::CallPartical(engine::Vec2 point, const char* file) {
    auto burst = engine::ParticleSystem::create(file);
    burst->setVisible(true);
    engine::ParticleSystem* added = addChild(std::move(burst), BurstZ);
    // A handle and not a plain pointer, because the burst removes itself after 3.0 s and a plain
    // pointer would then dangle. A further right tap can come sooner; the handle then follows the
    // new burst, and the older one still removes itself.
    particle = engine::NodeHandle<engine::ParticleSystem>(added);
    added->setPosition(point);
    added->setScale(scaleMin);
    added->runAction(engine::sequence(engine::delay(BurstSeconds), engine::removeSelf()));
}

void ActivityScene::LevelCmpltPopup(float) {
    runAction(engine::sequence(engine::callBack([this] { CallSound("cheer_star.mp3"); })));

    auto shade = engine::Picture::create("BG_CompleteQuestion.png");
    shade->setPosition(winSize.width * 0.5f, winSize.height * 0.5f);
    // Stretched per axis to fill the screen, whereas the circle and the panel use scaleMin for
    // both axes and keep their proportions.
    shade->setScale(scaleX, scaleY);
    popupShade = addChild(std::move(shade), ShadeZ);

    auto circle = engine::Picture::create("PopupCircle.png");
    circle->setPosition(GetPositionMin({320.0f, 635.0f}, scaleX, scaleY));
    circle->setScale(scaledBy(scaleMin, 0.8));
    popupCircle = addChild(std::move(circle), PopupZ);
    popupCircle->runAction(
        engine::repeatForever(engine::sequence(engine::rotateBy(CircleTurnSeconds, 360.0f))));

    auto panel = engine::Picture::create("Alert_Task.png");
    panel->setPosition(GetPositionMin({320.0f, 568.0f}, scaleX, scaleY));
    panel->setScale(scaleMin);
    popupPanel = addChild(std::move(panel), PopupZ);

    auto label = engine::TextLabel::create("Complete..!", "Arial Bold.ttf", 70.0f, {},
                                           engine::TextHAlign::Left, engine::TextVAlign::Top);
    label->setPosition(270.0f, 220.0f);
    label->setScale(1.0f);
    popupLabel = popupPanel->addChild(std::move(label));
    popupLabel->setColor({255, 255, 255});
    popupLabel->setHAlign(engine::TextHAlign::Center);
    popupLabel->enableOutline({255, 255, 255, 255}, 1);

    // Only the last level has nextLevel 0. Its popup spreads two items at x = 200 and 340 in place
    // of three at 170, 272 and 370, and nextItem stays null.
    const bool hasNext = content_.nextLevel != 0;
    auto item = [](const char* picture, engine::ImageMenuItem::Handler handler, float x) {
        auto made = engine::ImageMenuItem::create(picture, picture, std::move(handler));
        made->setPosition(x, 100.0f);
        return made;
    };
    std::vector<std::unique_ptr<engine::ImageMenuItem>> items;
    items.push_back(item(
        "BT_Home.png", [this](engine::ImageMenuItem* i) { HomePopup(i); },
        hasNext ? 170.0f : 200.0f));
    // Taken before the vector is moved into the menu. The move hands over the owning pointers but
    // does not relocate the items, so this address stays right.
    homeItem = items.back().get();
    items.push_back(item(
        "BT_Reset.png", [this](engine::ImageMenuItem* i) { Restart(i); },
        hasNext ? 272.0f : 340.0f));
    resetItem = items.back().get();
    if (hasNext) {
        items.push_back(item(
            "BT_Next.png", [this](engine::ImageMenuItem* i) { goNext(i); }, 370.0f));
        nextItem = items.back().get();
    }
    auto menu = engine::Menu::create(std::move(items));
    // With the menu at the panel's origin, the items' positions read directly as panel
    // coordinates.
    menu->setPosition(0.0f, 0.0f);
    popupMenu = popupPanel->addChild(std::move(menu));

    // Only the popup's items react from now on: the menu has its own listener.
    engine::Engine::current().eventDispatcher().pauseListeners(this);
}

void ActivityScene::HomePopup(engine::ImageMenuItem*) {
    SceneManager::OnMainMenu();
    // Undoes the pauseListeners of the popup. It uses this after the switch was requested, so the
    // switch must not delete the screen within that call; the same goes for Restart and goNext.
    engine::Engine::current().eventDispatcher().resumeListeners(this);
}

void ActivityScene::Restart(engine::ImageMenuItem*) {
    openActivity(content_.levelNumber);
    engine::Engine::current().eventDispatcher().resumeListeners(this);
}

void ActivityScene::goNext(engine::ImageMenuItem*) {
    // Not reached with level 0, since the Next item is made only when the row names a next level.
    openActivity(content_.nextLevel);
    engine::Engine::current().eventDispatcher().resumeListeners(this);
}
