// The five side buttons: the order of their hit tests, what each press does and in which
// order (sounds, bounce, column, host), the share call per activity, and Back.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "screens/LevelScreen.hpp"
#include "support/ActivityFixture.hpp"
#include "support/EventRecorder.hpp"
#include "support/RecordedActivityTest.hpp"

namespace {

using engine::Picture;
using engine::Size;
using engine::Vec2;
using gametest::framesAfterTap;
using gametest::RecordedActivityTest;
using Events = std::vector<std::string>;

// Shared ground for the tests below: each builds a fresh screen, taps a button and compares the
// recorder's event list as a whole, so a missing, extra or misplaced step fails alike.
class SideButtonTest : public RecordedActivityTest {
protected:
    void SetUp() override {
        // The base goes first, since the lines after it already use the engine and the audio it
        // prepares.
        RecordedActivityTest::SetUp();
        // As the launch leaves them.
        engine.settings().setBool("SoundOn", true);
        // With SoundOn true and music running, a press on the music button is a switch to off,
        // which is why the tables expect "store SoundOn false" and "pause music".
        audio().playMusic("MainSound.mp3", true);
    }

    // Opens the column as the base does; once it is at rest input is on again.
    void openColumn(ActivityScene& screen) {
        // The qualified name reaches the base's helper, which this one hides; a plain call would
        // recurse without end.
        RecordedActivityTest::openColumn(screen);
        // A failed ASSERT leaves this helper but not the test that called it, so later
        // expectations still run and may fail as well.
        ASSERT_TRUE(screen.touchListener->isEnabled());
    }

    void foldColumn(ActivityScene& screen) {
        tapNode(*screen.settingsButton);
        clock.step(framesAfterTap(1.5f));
        ASSERT_EQ(screen.menuOpen, 0);
        ASSERT_TRUE(screen.touchListener->isEnabled());
        recorder->takeEvents();
        takeAudioCalls();
    }

    // Every effect played since the last take is the click.
    void expectOnlyClicks() {
        for (const engine::AudioCall& call : takeAudioCalls()) {
            if (call.op == engine::AudioCall::Op::PlayEffect) {
                EXPECT_EQ(call, gametest::ClickSound);
            }
        }
    }
};

struct ActionCase {
    const char* name;
    // A pointer to member, because the table is built before any screen exists; the test binds it
    // to its own screen with screen->*c.button.
    Picture* ActivityScene::*button;
    bool open;      // the column is open at the press
    Events events;  // each audio and store event notes the pressed button's runs and menuOpen
    int menuOpenAfter;
    std::size_t runsAfter;  // on the pressed button
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.name; }

class SideButtonActionTest : public SideButtonTest,
                             public testing::WithParamInterface<ActionCase> {};

// A run counted before the stop or the click is the press bounce; the column's own runs
// come after the click.
INSTANTIATE_TEST_SUITE_P(
    Buttons, SideButtonActionTest,
    testing::Values(
        ActionCase{"SettingsOpens",
                   &ActivityScene::settingsButton,
                   false,
                   {"stop effects [runs 1, menu 0]", "effect PlayButton.mp3 [runs 1, menu 0]"},
                   1,
                   2},
        ActionCase{"SettingsFolds",
                   &ActivityScene::settingsButton,
                   true,
                   {"stop effects [runs 1, menu 1]", "effect PlayButton.mp3 [runs 1, menu 1]"},
                   0,
                   1},
        ActionCase{"Like",
                   &ActivityScene::likeButton,
                   true,
                   {"stop effects [runs 0, menu 1]", "effect PlayButton.mp3 [runs 1, menu 1]",
                    "host RateGame"},
                   0,
                   2},
        ActionCase{"Share",
                   &ActivityScene::shareButton,
                   true,
                   {"stop effects [runs 0, menu 1]", "effect PlayButton.mp3 [runs 1, menu 1]",
                    "host Share"},
                   0,
                   2},
        ActionCase{
            "Back",
            &ActivityScene::backButton,
            true,
            {"effect PlayButton.mp3 [runs 1, menu 1]", "host BannerHide", "host IntertialCall"},
            1,
            1},
        ActionCase{"Music",
                   &ActivityScene::musicButton,
                   true,
                   {"stop effects [runs 0, menu 1]", "store SoundOn false [runs 0, menu 1]",
                    "flush [runs 0, menu 1]", "pause music [runs 0, menu 1]",
                    "effect PlayButton.mp3 [runs 1, menu 1]"},
                   0,
                   2}),
    [](const auto& test) { return std::string(test.param.name); });

// The note added to each event turns the run count into a clock. For Like, 0 runs at the stop and
// 1 at the click put the bounce between the two; 2 runs after the press add the folding move,
// which therefore starts after the click.
TEST_P(SideButtonActionTest, PressRunsItsStepsInOrder) {
    const ActionCase& c = GetParam();
    ActivityScene* screen = start();
    // Done before the state note is installed, because this tap is preparation and its events are
    // not part of the case.
    if (c.open) openColumn(*screen);
    Picture& button = *(screen->*c.button);
    // The lambda runs at the moment an event is recorded and so sees values in mid-press. It holds
    // references to this test's locals, hence the reset to nullptr right after the tap.
    recorder->state = [&] {
        return "runs " + std::to_string(button.runningActionCount()) + ", menu " +
               std::to_string(screen->menuOpen);
    };
    tapNode(button);
    recorder->state = nullptr;
    EXPECT_EQ(recorder->takeEvents(), c.events);
    EXPECT_EQ(screen->menuOpen, c.menuOpenAfter);
    // Settings shows 2 runs when it opens the column but 1 when it folds it, and Back shows 1
    // because it starts no column move.
    EXPECT_EQ(button.runningActionCount(), c.runsAfter);
    expectOnlyClicks();
}

TEST_F(SideButtonTest, LikeAsksForRatingAndShareMakesTheActivitysShareCall) {
    for (int level = 1; level <= 18; ++level) {
        ActivityScene* screen = start(level);
        SCOPED_TRACE(std::string(screen->content().className));
        // Level 18 is the exception: its share button sends the same request as the like button,
        // so the two presses there give equal event lists.
        const std::string shareCall = level == 18 ? "host RateGame" : "host Share";

        openColumn(*screen);
        tapNode(*screen->shareButton);
        EXPECT_EQ(recorder->takeEvents(),
                  (Events{"stop effects", "effect PlayButton.mp3", shareCall}));
        EXPECT_EQ(screen->menuOpen, 0) << "the request goes out while the column folds";
        // The fold has to finish before the next openColumn, because input is off while the column
        // moves and the tap on settings would be lost.
        clock.step(framesAfterTap(1.5f));

        openColumn(*screen);
        tapNode(*screen->likeButton);
        EXPECT_EQ(recorder->takeEvents(),
                  (Events{"stop effects", "effect PlayButton.mp3", "host RateGame"}));
        EXPECT_EQ(screen->menuOpen, 0);
        clock.step(framesAfterTap(1.5f));
    }
}

TEST_F(SideButtonTest, BackOpensTheLevelMapOnThePageItShowedLast) {
    // Page 3 differs from the page that holds card 4, since page 1 has cards 1 to 6. The map can
    // therefore not pass by deriving its page from the level being left.
    NEXT_GLOABAL = 3;
    ActivityScene* screen = start(4);
    openColumn(*screen);
    tapNode(*screen->backButton);
    EXPECT_EQ(recorder->takeEvents(),
              (Events{"effect PlayButton.mp3", "host BannerHide", "host IntertialCall"}))
        << "no sound is stopped; the advertisement comes after the map is built";
    EXPECT_EQ(runningScreen<ActivityScene>(), screen) << "replaced at the next frame";
    EXPECT_TRUE(engine.hasPendingScene());
    EXPECT_EQ(screen->menuOpen, 1) << "Back does not touch the column";
    EXPECT_TRUE(screen->touchListener->isEnabled()) << "nor the input";

    // The pending scene takes over in this step, so screen is not used after it; the checks on the
    // old screen all stand above.
    clock.step();
    const LevelScreen* map = runningScreen<LevelScreen>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(shownScreens.back(), "LevelScreen");
    EXPECT_EQ(NEXT_GLOABAL, 3);
    // Index 12 is card 13, as the array counts from 0. Card 1 has the same place on its own page,
    // and 164 - 800 = -636 gives its x once it is shifted away.
    EXPECT_EQ(map->levelCards[12]->position(), (Vec2{164, 855})) << "card 13 in its place";
    EXPECT_EQ(map->levelCards[0]->position(), (Vec2{-636, 855}))
        << "card 1 a page shift to the left";
}

TEST_F(SideButtonTest, BackOnEveryPressAsksForTheAdvertisement) {
    // Three presses in one run show that the request does not depend on how many came before. Each
    // round leaves the level map running, and start() then opens the next activity.
    for (int press = 1; press <= 3; ++press) {
        ActivityScene* screen = start(press);
        openColumn(*screen);
        tapNode(*screen->backButton);
        EXPECT_EQ(recorder->takeEvents(),
                  (Events{"effect PlayButton.mp3", "host BannerHide", "host IntertialCall"}))
            << "press " << press;
        clock.step();
        EXPECT_NE(runningScreen<LevelScreen>(), nullptr);
    }
}

// The four side buttons' pictures larger than the settings button's in both directions, so
// that every point of the settings box lies in all five boxes.
TEST_F(SideButtonTest, ATapInsideTheFoldedSettingsBoxIsAlwaysTheSettingsButtons) {
    for (const char* picture :
         {"BT_Back.png", "BT_like.png", "BT_Share.png", "BT_On_Music.png", "BT_Off_Music.png"}) {
        // Written before start(), so that the screen is built with the larger pictures. Both music
        // pictures are replaced, which keeps the overlap independent of the sound setting.
        writePicture(picture, 150, 120);
    }
    // Centre, then just inside each corner of the box.
    const Vec2 offsets[] = {{0.5f, 0.5f}, {0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const Vec2 at : offsets) {
        SCOPED_TRACE("at " + std::to_string(at.x) + ", " + std::to_string(at.y));
        // A new screen for each point, because the tap opens the column and the buttons would no
        // longer lie on one spot.
        ActivityScene* screen = start();
        const engine::Rect box = screen->settingsButton->boundingBox();
        // Keeps the corner points off the exact edge, where rounding could decide the hit. For a
        // box 45 wide the x offsets 0 and 1 land 0.05 and 44.95 from its left side.
        constexpr float Inset = 0.05f;
        const Vec2 local{box.minX() + Inset + (box.size.width - 2 * Inset) * at.x,
                         box.minY() + Inset + (box.size.height - 2 * Inset) * at.y};
        // These four guard the test's premise: if a side button's box missed the point, the
        // settings button would win without any contest.
        ASSERT_TRUE(screen->likeButton->boundingBox().containsPoint(local));
        ASSERT_TRUE(screen->shareButton->boundingBox().containsPoint(local));
        ASSERT_TRUE(screen->backButton->boundingBox().containsPoint(local));
        ASSERT_TRUE(screen->musicButton->boundingBox().containsPoint(local));
        // The boxes are in the screen's own coordinates while a tap is given in world space, hence
        // the conversion.
        tap(screen->convertToWorldSpace(local));
        EXPECT_EQ(recorder->takeEvents(), (Events{"stop effects", "effect PlayButton.mp3"}));
        EXPECT_EQ(screen->menuOpen, 1) << "the column opens";
        // An unchanged setting shows that music did not react, and the missing pending scene below
        // shows the same for Back. The default of false makes a lost key fail too.
        EXPECT_TRUE(engine.settings().getBool("SoundOn", false));
        EXPECT_FALSE(engine.hasPendingScene());
    }
}

struct FoldedHitCase {
    const char* name;
    std::map<std::string, Size> pictures;  // the settings picture stays 50 x 44
    Events events;
    // Like, share and music flip the column whatever its state, so from the folded start they
    // leave 1, where the open cases above end at 0. Back and a miss leave 0.
    int menuOpenAfter;
};

void PrintTo(const FoldedHitCase& c, std::ostream* os) { *os << c.name; }

class FoldedHitTest : public SideButtonTest, public testing::WithParamInterface<FoldedHitCase> {};

// Half of the scaled width decides the hit: 135 / 2 = 67.5 reaches a tap 50 to the left, while 45
// / 2 = 22.5 for SameAsSettings does not.
const Size Wide{150, 44};
const Size SameAsSettings{50, 44};

// A tap 50 pixels left of the folded column's centre: outside the settings box (45 wide at
// this window), inside every 150-pixel-wide button (135 wide). The first button in the order
// like, share, back, music whose box holds it reacts; a larger picture makes a folded side
// button reachable at all.
INSTANTIATE_TEST_SUITE_P(
    Order, FoldedHitTest,
    testing::Values(
        FoldedHitCase{"LikeFirst",
                      {{"BT_like.png", Wide},
                       {"BT_Share.png", Wide},
                       {"BT_Back.png", Wide},
                       {"BT_On_Music.png", Wide}},
                      {"stop effects", "effect PlayButton.mp3", "host RateGame"},
                      1},
        FoldedHitCase{"ShareBeforeBackAndMusic",
                      {{"BT_Share.png", Wide}, {"BT_Back.png", Wide}, {"BT_On_Music.png", Wide}},
                      {"stop effects", "effect PlayButton.mp3", "host Share"},
                      1},
        FoldedHitCase{"BackBeforeMusic",
                      {{"BT_Back.png", Wide}, {"BT_On_Music.png", Wide}},
                      {"effect PlayButton.mp3", "host BannerHide", "host IntertialCall"},
                      0},
        FoldedHitCase{"MusicLast",
                      {{"BT_Back.png", SameAsSettings},
                       {"BT_On_Music.png", Wide},
                       {"BT_Off_Music.png", Wide}},
                      {"stop effects", "store SoundOn false", "flush", "pause music",
                       "effect PlayButton.mp3"},
                      1},
        FoldedHitCase{"NoneOutsideItsBox", {{"BT_Back.png", SameAsSettings}}, {}, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_P(FoldedHitTest, FirstButtonInTheOrderWhoseBoxHoldsTheTapReacts) {
    const FoldedHitCase& c = GetParam();
    for (const auto& [picture, size] : c.pictures) {
        // Size holds floats and writePicture is given whole pixels; the table's sizes are whole
        // numbers, so the casts lose nothing.
        writePicture(picture, static_cast<int>(size.width), static_cast<int>(size.height));
    }
    ActivityScene* screen = start();
    // If the settings picture were wider, its box could reach the tap and take it before any side
    // button, and the order would go untested.
    ASSERT_EQ(screen->settingsButton->contentSize(), (Size{50, 44}));
    const Vec2 spot = screen->settingsButton->position();
    tap({spot.x - 50, spot.y});
    // For NoneOutsideItsBox the list is empty: a tap that no box holds makes no sound, stores
    // nothing and sends no host call.
    EXPECT_EQ(recorder->takeEvents(), c.events);
    EXPECT_EQ(screen->menuOpen, c.menuOpenAfter);
    expectOnlyClicks();
}

}  // namespace
