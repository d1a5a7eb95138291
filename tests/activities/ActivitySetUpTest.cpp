// An activity screen as its set-up leaves it: nodes, scales, positions, z orders, tags, the
// folded column, the music switch, and the members that play starts from.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Action.hpp"
#include "screens/LevelScreen.hpp"
#include "support/ActivityFixture.hpp"

namespace {

using engine::Size;
using engine::Vec2;
using gametest::ActivityTest;
using gametest::framesFor;

// One window and the exact placement it must give. In the table scaleMin equals the smaller of
// width / 640 and height / 1136: 960 x 568 gives 1.5 and 0.5, so 0.5.
struct WindowCase {
    const char* name;
    Size window;
    // The two axes follow different rules. x is the window's centre plus 1 * scaleMin, y is 605 *
    // scaleMin with no centring. 960 x 568 gives 480 + 0.5 = 480.5 and 302.5, and 320 x 852 keeps
    // y at 302.5 although the window is taller.
    Vec2 board;
    float boardScale;   // scaleMin * 0.93, formed in double precision
    // Each axis uses its own ratio, unlike the scale below: 320 x 852 gives 595 * 0.5 = 297.5 and
    // 1093 * 0.75 = 819.75.
    Vec2 button;        // spot 0 of the column, per axis
    float buttonScale;  // scaleMin * 0.9, formed in double precision
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WindowCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// 720 x 1280 tells the double-precision 0.9 product from the single-precision one, 342 x 1136
// the 0.93 product.
const WindowCase Windows[] = {
    {"Design", {640, 1136}, {321.0f, 605.0f}, 0.93f, {595.0f, 1093.0f}, 0.9f},
    {"Half", {320, 568}, {160.5f, 302.5f}, 0.465f, {297.5f, 546.5f}, 0.45f},
    {"Wider", {960, 568}, {480.5f, 302.5f}, 0.465f, {892.5f, 546.5f}, 0.45f},
    {"Taller", {320, 852}, {160.5f, 302.5f}, 0.465f, {297.5f, 819.75f}, 0.45f},
    {"Phone720", {720, 1280}, {361.125f, 680.625f}, 1.04625f, {669.375f, 1231.5493f}, 1.0125f},
    {"Narrow342",
     {342, 1136},
     {171.53438f, 323.29688f},
     0.49696875f,
     {317.95312f, 1093.0f},
     0.4809375f},
};

class ActivitySetUpAtSizeTest : public ActivityTest,
                                public testing::WithParamInterface<WindowCase> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used
    // here to hand the window size to the base class.
    ActivitySetUpAtSizeTest() : ActivityTest(GetParam().window) {}
};

// The name becomes the suffix of the test's name, so each one has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Windows, ActivitySetUpAtSizeTest, testing::ValuesIn(Windows),
                         [](const auto& test) { return std::string(test.param.name); });

// Guards the table itself. 720 / 640 is 1.125 and 342 / 640 is 0.534375; if either product rounded
// alike in both precisions, that row could no longer show which precision the set-up uses.
TEST(ActivitySetUpWindows, TellTheProductsApart) {
    EXPECT_NE(gametest::doubleProduct(1.125f, 0.9), gametest::floatProduct(1.125f, 0.9f));
    EXPECT_NE(gametest::doubleProduct(0.534375f, 0.93), gametest::floatProduct(0.534375f, 0.93f));
}

// Compares floats exactly on purpose: a tolerance would hide the last-bit difference between
// single and double precision that two of the windows were picked for.
TEST_P(ActivitySetUpAtSizeTest, PlacesTheBoardAndTheFoldedColumn) {
    const WindowCase& c = GetParam();
    PosRandom = 1;
    const auto screen = PlayArea::create();
    ASSERT_NE(screen, nullptr);

    EXPECT_EQ(screen->background->pictureName(), "Play_BG_1.png");
    EXPECT_EQ(screen->background->position(), (Vec2{c.window.width / 2, c.window.height / 2}));
    // The background is stretched by each axis's own ratio and so fills the window even when its
    // proportions change; 960 x 568 gives 1.5 across and 0.5 up.
    EXPECT_EQ(screen->background->scaleX(), c.window.width / 640.0f);
    EXPECT_EQ(screen->background->scaleY(), c.window.height / 1136.0f);

    EXPECT_EQ(screen->board->pictureName(), "play_area.png");
    EXPECT_EQ(screen->board->position(), c.board);
    EXPECT_EQ(screen->board->scaleX(), c.boardScale);
    EXPECT_EQ(screen->board->scaleY(), c.boardScale);
    EXPECT_EQ(screen->board->localZOrder(), 2);

    // Folded means that all five buttons share one spot and one scale. Only the z order separates
    // them, 11 for settings against 10 for the rest, so settings covers the others.
    for (const engine::Picture* button :
         {screen->settingsButton, screen->backButton, screen->musicButton, screen->likeButton,
          screen->shareButton}) {
        SCOPED_TRACE(button->pictureName());
        EXPECT_EQ(button->position(), c.button);
        EXPECT_EQ(button->scaleX(), c.buttonScale);
        EXPECT_EQ(button->scaleY(), c.buttonScale);
        EXPECT_EQ(button->localZOrder(), button == screen->settingsButton ? 11 : 10);
    }
}

// Checks the tree straight after create(), with the screen never shown and no frame stepped, so
// the pictures that grow in later still have scale 0.
TEST_F(ActivityTest, BuildsItsNodesInOrderWithTheirPicturesZOrdersAndTags) {
    PosRandom = 1;
    const auto screen = Animals::create();
    ASSERT_NE(screen, nullptr);

    // The screen draws the background, the board, then the column with settings on top.
    const std::vector<const engine::Node*> screenOrder{
        screen->background, screen->board,       screen->backButton,    screen->musicButton,
        screen->likeButton, screen->shareButton, screen->settingsButton};
    // The size is asserted first because the loop indexes children() by the expected order.
    ASSERT_EQ(screen->children().size(), screenOrder.size());
    for (std::size_t i = 0; i < screenOrder.size(); ++i) {
        EXPECT_EQ(screen->children()[i].get(), screenOrder[i]) << "child " << i;
        EXPECT_EQ(screenOrder[i]->tag(), engine::NoTag);
    }
    EXPECT_EQ(screen->backButton->pictureName(), "BT_Back.png");
    EXPECT_EQ(screen->likeButton->pictureName(), "BT_like.png");
    EXPECT_EQ(screen->shareButton->pictureName(), "BT_Share.png");
    EXPECT_EQ(screen->settingsButton->pictureName(), "BT_setting.png");

    const auto& onBoard = screen->board->children();
    // Three single nodes, then three blocks of eight: pink boxes at 3 to 10, small pictures at 11
    // to 18, ticks at 19 to 26. Slot 8, for instance, owns children 10, 18 and 26.
    ASSERT_EQ(onBoard.size(), 3u + 3u * 8u);
    EXPECT_EQ(onBoard[0].get(), screen->eyeBlink);
    EXPECT_EQ(onBoard[1].get(), screen->trunk);
    EXPECT_EQ(onBoard[2].get(), screen->bigPicture);
    EXPECT_EQ(screen->eyeBlink->pictureName(), "CloseEyeDummy.png");
    EXPECT_EQ(screen->eyeBlink->position(), (Vec2{88, 1075}));
    EXPECT_EQ(screen->trunk->pictureName(), "trunk.png");
    EXPECT_EQ(screen->trunk->position(), (Vec2{64, 949}));
    // Picture 1 is only what the node is built with. No target has been drawn yet, and scale 0
    // keeps the picture from showing.
    EXPECT_EQ(screen->bigPicture->pictureName(), "Big_Animl_1.png");
    EXPECT_EQ(screen->bigPicture->position(), (Vec2{220, 895}));
    EXPECT_EQ(screen->bigPicture->scaleX(), 0.0f);
    for (const engine::Node* node : {static_cast<const engine::Node*>(screen->eyeBlink),
                                     static_cast<const engine::Node*>(screen->trunk),
                                     static_cast<const engine::Node*>(screen->bigPicture)}) {
        EXPECT_EQ(node->localZOrder(), 0);
        EXPECT_EQ(node->tag(), engine::NoTag);
    }

    // Row 1: slot 1 at B (456, 758) ... slot 8 at H (218, 93).
    const Vec2 row1[8] = {{456, 758}, {526, 548}, {326, 512}, {124, 634},
                          {133, 385}, {329, 286}, {499, 170}, {218, 93}};
    for (int k = 1; k <= 8; ++k) {
        SCOPED_TRACE("slot " + std::to_string(k));
        const engine::Picture* pink = screen->pinkBoxes[k - 1];
        const engine::Picture* small = screen->smallPictures[k - 1];
        const engine::Picture* tick = screen->rightBoxes[k - 1];
        EXPECT_EQ(onBoard[3 + k - 1].get(), pink);
        EXPECT_EQ(onBoard[11 + k - 1].get(), small);
        EXPECT_EQ(onBoard[19 + k - 1].get(), tick);
        EXPECT_EQ(pink->pictureName(), "Pink_Box.png");
        EXPECT_EQ(small->pictureName(), "Small_Animl_" + std::to_string(k) + ".png");
        EXPECT_EQ(tick->pictureName(), "Right_Box.png");
        // A slot's three nodes lie on the same point, so these z orders decide what is seen: the
        // box at the bottom, the small picture over it, the tick on top.
        EXPECT_EQ(pink->localZOrder(), 1);
        EXPECT_EQ(small->localZOrder(), 3);
        EXPECT_EQ(tick->localZOrder(), 5);
        // The tag is k % 8, so slot 8 carries 0 rather than 8. Code that turns a tag back into a
        // slot number has to map 0 to 8.
        EXPECT_EQ(small->tag(), k == 8 ? 0 : k);
        EXPECT_EQ(pink->tag(), engine::NoTag);
        EXPECT_EQ(tick->tag(), engine::NoTag);
        for (const engine::Picture* node : {pink, small, tick})
            EXPECT_EQ(node->position(), row1[k - 1]);
        EXPECT_EQ(small->scaleX(), 0.0f) << "grows in the pop-in";
        EXPECT_EQ(pink->scaleX(), 1.0f);
        EXPECT_TRUE(pink->isVisible());
        EXPECT_TRUE(small->isVisible());
        EXPECT_FALSE(tick->isVisible());
    }
}

TEST_F(ActivityTest, StartsPlayFromZeroWithInputOffAndTheStartQueued) {
    // Set-up uses this draw for the praise step: 10 % 11 + 1 = 11. The target number stays 0 and
    // the list of shown numbers empty, as choosing a target belongs to the start of play.
    scriptRandom({10});
    const auto screen = Numbers::create();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->praiseIndex, 11);
    EXPECT_EQ(screen->matchedCount, 0);
    EXPECT_EQ(screen->targetNumber, 0);
    EXPECT_EQ(screen->targetTag, 0);
    EXPECT_TRUE(screen->shownNumbers.empty());
    EXPECT_EQ(screen->touchPoint, (Vec2{0, 0}));
    EXPECT_EQ(screen->touchPointOnBoard, (Vec2{0, 0}));
    EXPECT_EQ(screen->menuOpen, 0);
    EXPECT_EQ(screen->menuOrigin, (IntPoint{595, 1093}));
    EXPECT_EQ(screen->menuStep, (IntPoint{0, -100}));
    expectNoPopup(*screen);

    // The listener is registered during set-up, but it is both disabled and paused. These are
    // separate states, checked separately.
    ASSERT_NE(screen->touchListener, nullptr);
    EXPECT_FALSE(screen->touchListener->isEnabled());
    EXPECT_TRUE(screen->touchListener->isPaused()) << "off stage";
    EXPECT_EQ(engine.eventDispatcher().listenersFor(screen.get()).size(), 1u);
    ASSERT_EQ(screen->runningActionCount(), 1u) << "the start of play waits for the stage";
    EXPECT_EQ(screen->runningActions().front()->name(), "Sequence");
    EXPECT_EQ(screen->eyeBlink->runningActions().front()->name(), "RepeatForever");
    EXPECT_TRUE(takeHostCalls().empty()) << "an activity's set-up asks nothing of the host";
}

// The step is random % 11 + 1, so it stays within 1 to 11: 11 wraps to 1 and 21 gives 11. The
// largest value leaves remainder 3 and gives 4; taken as a signed -1 it would give 0, outside the
// range.
TEST_F(ActivityTest, DrawsTheFirstPraiseStepFromOneToEleven) {
    const struct {
        std::uint32_t random;
        std::int32_t step;
    } cases[] = {{0, 1}, {10, 11}, {11, 1}, {21, 11}, {0xFFFFFFFFu, 4}};
    for (const auto& c : cases) {
        scriptRandom({c.random});
        EXPECT_EQ(PlayArea::create()->praiseIndex, c.step) << "random " << c.random;
    }
}

TEST_F(ActivityTest, TheMusicSwitchShowsTheStoredMusicState) {
    const struct {
        const char* name;
        std::optional<bool> stored;
        const char* picture;
    } cases[] = {{"on", true, "BT_On_Music.png"},
                 {"off", false, "BT_Off_Music.png"},
                 {"missing", std::nullopt, "BT_Off_Music.png"}};
    for (const auto& c : cases) {
        // A fresh store for each case keeps the "missing" case honest: otherwise the false written
        // by the case before it would still be there, and the absent key would go untested.
        engine.setSettingsStore(std::make_unique<engine::SettingsStore>());
        if (c.stored) engine.settings().setBool("SoundOn", *c.stored);
        const auto screen = Vegetable::create();
        EXPECT_EQ(screen->musicButton->pictureName(), c.picture) << c.name;
        EXPECT_EQ(screen->musicButton->position(), screen->settingsButton->position());
        EXPECT_EQ(screen->musicButton->localZOrder(), 10);
    }
}

TEST_F(ActivityTest, AFailedLayerSetUpGivesNoScreenAndKeepsTheLayout) {
    PosRandom = 7;
    // Makes the next layer set-up fail. The unchanged 7 and the empty texture cache then show how
    // early create() gave up.
    engine::Layer::failNextInits(1);
    EXPECT_EQ(ToyScene::create(), nullptr);
    EXPECT_EQ(PosRandom, 7) << "stopped before the layout step";
    EXPECT_TRUE(engine.textureCache().names().empty()) << "nothing was built";

    NEXT_GLOABAL = 1;
    showScreen(LevelScreen::create());
    LevelScreen* map = runningScreen<LevelScreen>();
    // Armed only once the map is on stage; set earlier, the failure could be used up by the map's
    // own set-up instead of the toy screen's.
    engine::Layer::failNextInits(1);
    SceneManager::OnToyScene();
    clock.step();
    EXPECT_EQ(runningScreen<LevelScreen>(), map) << "the running screen stays";
    EXPECT_EQ(log.linesContaining("ToyScene").size(), 1u);
}

TEST_F(ActivityTest, MissingFilesKeepTheScreenPlayableWithOneLineNamingEach) {
    // The files have to go before the screen opens, because its set-up loads the pictures. Slot 3
    // loses its picture while slot 1 is the target, so the tap below lands on an intact slot.
    std::filesystem::remove(assets.path() / "trunk.png");
    std::filesystem::remove(assets.path() / "Small_Friute_3.png");
    std::filesystem::remove(assets.path() / "explosion_0.plist");
    scriptRandom({0, 1});  // praise step 1, target 1
    ActivityScene* screen = openAndStart(1);
    EXPECT_EQ(screen->trunk->contentSize(), (Size{0, 0}));
    EXPECT_EQ(screen->smallPictures[2]->contentSize(), (Size{0, 0}));
    EXPECT_EQ(log.linesContaining("trunk.png").size(), 1u);
    EXPECT_EQ(log.linesContaining("Small_Friute_3.png").size(), 1u);

    tapSlot(*screen, 1);
    EXPECT_EQ(screen->matchedCount, 1);
    // The burst is created in the frame after the tap, so its missing file is not noticed before
    // this step.
    clock.step();
    ASSERT_TRUE(screen->particle);
    EXPECT_FALSE(screen->particle.get()->isValid()) << "a burst that shows nothing";
    EXPECT_EQ(log.linesContaining("explosion_0.plist").size(), 1u);
    // The right feedback lasts 1.0 s from its first step and ends by showing the next target,
    // which adds the second number to the list.
    clock.step(framesFor(1.0f));
    EXPECT_EQ(screen->shownNumbers.size(), 2u) << "play goes on";
}

// Every class through its own switcher entry: the class, its row, its pictures, its level
// and its next activity.
TEST_F(ActivityTest, EachOfTheEighteenClassesComesFromItsOwnEntry) {
    struct Expected {
        const char* className;
        const char* key;
        int next;  // 0: none
    };
    // Ordered by level, so row level - 1 belongs to that level. Each class leads to the following
    // level, except the last, which leads nowhere.
    const Expected expected[18] = {
        {"PlayArea", "Friute", 2},       {"Alphabets", "Alphbt", 3},
        {"Animals", "Animl", 4},         {"BirdScene", "BirdShape", 5},
        {"CarScene", "CarColor", 6},     {"Electronics", "Electonc", 7},
        {"Elephant", "Elephnt", 8},      {"Vehicals", "Vehcl", 9},
        {"IceCreme", "Choko", 10},       {"SeeAnimal", "SeeAnml", 11},
        {"Numbers", "Numbr", 12},        {"SeeBirds", "SeeBird", 13},
        {"SmileFruite", "SmilFrut", 14}, {"TometoScene", "Tomto", 15},
        {"ToyScene", "Toy", 16},         {"Vegetable", "Vgtbl", 17},
        {"SmallBig", "SmlBig", 18},      {"FaceAnimals", "FaceAnimal", 0},
    };
    // Plain function pointers are enough, as the lambda below captures nothing. It compares
    // typeid, which demands the exact class, where a dynamic_cast would also accept a derived one.
    struct Entry {
        void (*open)();
        bool (*isClass)(const ActivityScene*);
    };
// PM_ACTIVITIES applies this macro to each class in its list. The variadic part swallows the
// further columns, and the trailing comma separates the array's elements. The list has to run in
// level order, since entries are matched to the expected rows by index.
#define PM_TEST_ENTRY(cls, ...) \
    Entry{&SceneManager::On##cls, [](const ActivityScene* s) { return typeid(*s) == typeid(cls); }},
    const Entry entries[] = {PM_ACTIVITIES(PM_TEST_ENTRY)};
#undef PM_TEST_ENTRY
    ASSERT_EQ(std::size(entries), 18u);

    for (int level = 1; level <= 18; ++level) {
        const Expected& e = expected[level - 1];
        SCOPED_TRACE(e.className);
        entries[level - 1].open();
        // The switcher's change of screen is looked at after a frame has run, here as in the
        // failed set-up test.
        clock.step();
        const auto* screen = runningScreen<ActivityScene>();
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(entries[level - 1].isClass(screen));
        EXPECT_EQ(shownScreens.back(), e.className);
        EXPECT_EQ(screen->content().levelNumber, level);
        EXPECT_EQ(screen->content().className, e.className);
        EXPECT_EQ(screen->content().pictureKey, e.key);
        EXPECT_EQ(screen->content().nextLevel, e.next);
        const std::string key = e.key;
        EXPECT_EQ(screen->bigPicture->pictureName(), "Big_" + key + "_1.png");
        for (int k = 1; k <= 8; ++k) {
            EXPECT_EQ(screen->smallPictures[k - 1]->pictureName(),
                      "Small_" + key + "_" + std::to_string(k) + ".png");
        }
        // The cache holds the new screen's pictures only.
        for (const std::string& name : engine.textureCache().names()) {
            // "Small_" has six characters, so the key must start at index 6. After the change from
            // Animals to BirdScene a leftover Small_Animl_3.png would fail; names without that
            // prefix are not judged.
            EXPECT_TRUE(name.find("Small_") != 0 || name.find(key) == 6) << name;
        }
    }
}

}  // namespace
