// The input gate of an activity screen through a whole level: every step that switches it,
// every play state and every move between states, each as a row of one table. A row drives
// a fresh screen to its moment, checks the listener's enabled flag and paused state there,
// and then tries one tap: on the settings button, on a picture, or on a popup item.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Menu.hpp"
#include "support/ActivityFixture.hpp"

namespace {

using engine::AudioCall;
using gametest::ActivityTest;
using gametest::effect;
using gametest::framesFor;
using gametest::StopAllEffects;

// Frames from a tap until its sequence's last step has run: the sequence takes its first
// step at the frame after the tap.
const int RightFeedbackEnd = framesFor(1.0f) + 1;
const int WrongFeedbackEnd = framesFor(0.5f) + 1;
const int OpeningEnd = framesFor(1.2f) + 1;
const int FoldingEnd = framesFor(1.5f) + 1;
const int PopupDelay = framesFor(2.0f) + 1;

enum class Reacts { No, Yes, NotTried };
enum class Probe { Flags, SideButton, Picture, PopupItem };

class ActivityGateTest;

struct GateRow {
    const char* name;
    void (*reach)(ActivityGateTest&);
    bool enabled;
    bool paused;
    Reacts sideButton;
    Reacts picture;
    Reacts popupItem;
    // Further facts of the row; rows with a probe only read here.
    void (*also)(ActivityGateTest&);
};

struct GateCase {
    const GateRow* row;
    Probe probe;
};

const char* const ProbeNames[] = {"Flags", "TapOnSideButton", "TapOnPicture", "TapOnPopupItem"};

void PrintTo(const GateCase& c, std::ostream* os) {
    *os << c.row->name << ", " << ProbeNames[static_cast<int>(c.probe)];
}

class ActivityGateTest : public ActivityTest, public testing::WithParamInterface<GateCase> {
public:
    ActivityScene* screen = nullptr;
    std::unique_ptr<ActivityScene> unshown;
    const void* firstScreen = nullptr;

    // PlayArea in row 1 with targets 1 to 8 in order, input not yet on.
    void openOnly(int level = 1) {
        PosRandom = 1;
        scriptRandom({0, 1, 2, 3, 4, 5, 6, 7, 0});
        screen = open(level);
        firstScreen = screen;
        takeAudioCalls();
    }
    void start(int level = 1) {
        openOnly(level);
        runUntil(1.5);
        clock.step();
        takeAudioCalls();
    }
    void runTo(double seconds) { runUntil(seconds); }
    void frames(int count) { clock.step(count); }
    void tapRight() { tapSlot(*screen, targetSlot(*screen)); }
    void tapWrong() { tapSlot(*screen, wrongSlot(*screen)); }
    void tapButton(const engine::Node& button) { tapNode(button); }
    void openColumn() {
        tapNode(*screen->settingsButton);
        clock.step(OpeningEnd);
    }
    void toLevelEnd() {
        for (int turn = 0; turn < SlotCount; ++turn) {
            tapRight();
            clock.step(RightFeedbackEnd);
        }
        takeAudioCalls();
    }
    void toPopup() {
        toLevelEnd();
        clock.step(PopupDelay);
        takeAudioCalls();
    }
    // The screen shown after the next frame.
    std::string nextScreen() {
        clock.step();
        screen = nullptr;
        return shownScreens.back();
    }
    std::vector<std::string> hostCalls() { return takeHostCalls(); }
    std::vector<AudioCall> audioCalls() { return takeAudioCalls(); }
    std::size_t screensShown() const { return shownScreens.size(); }
    void runFor(double seconds) { clock.runFor(seconds); }
    const void* runningScreenAddress() const { return runningScreen<ActivityScene>(); }

    void probeSideButton(bool expected);
    void probePicture(bool expected);
    void probePopupItem(bool expected);
};

void ActivityGateTest::probeSideButton(bool expected) {
    const int menuBefore = screen->menuOpen;
    const std::size_t bouncesBefore = screen->settingsButton->runningActionCount();
    takeAudioCalls();
    tapNode(*screen->settingsButton);
    const std::vector<AudioCall> sounds = takeAudioCalls();
    if (expected) {
        EXPECT_EQ(sounds, (std::vector<AudioCall>{StopAllEffects, gametest::ClickSound}));
        EXPECT_NE(screen->menuOpen, menuBefore) << "the column moves";
        EXPECT_FALSE(screen->touchListener->isEnabled()) << "while the column moves";
    } else {
        EXPECT_TRUE(sounds.empty());
        EXPECT_EQ(screen->menuOpen, menuBefore);
        EXPECT_EQ(screen->settingsButton->runningActionCount(), bouncesBefore) << "no press bounce";
    }
}

void ActivityGateTest::probePicture(bool expected) {
    int slot = wrongSlot(*screen);
    if (slot == 0) slot = 1;  // every slot solved
    const int matched = screen->matchedCount;
    const std::string boxBefore = screen->pinkBoxes[slot - 1]->pictureName();
    takeAudioCalls();
    tapSlot(*screen, slot);
    const std::vector<AudioCall> sounds = takeAudioCalls();
    if (expected) {
        EXPECT_EQ(sounds, (std::vector<AudioCall>{StopAllEffects, effect("Wrong_tap.wav")}));
        EXPECT_EQ(screen->pinkBoxes[slot - 1]->pictureName(), "Wrong_Box.png");
        EXPECT_FALSE(screen->touchListener->isEnabled());
    } else {
        EXPECT_TRUE(sounds.empty());
        EXPECT_EQ(screen->pinkBoxes[slot - 1]->pictureName(), boxBefore);
    }
    EXPECT_EQ(screen->matchedCount, matched);
}

void ActivityGateTest::probePopupItem(bool expected) {
    ASSERT_NE(screen->homeItem, nullptr);
    const std::size_t shown = shownScreens.size();
    tapNode(*screen->homeItem);
    clock.step();
    screen = nullptr;
    if (expected) {
        ASSERT_EQ(shownScreens.size(), shown + 1);
        EXPECT_EQ(shownScreens.back(), "MainMenu");
    } else {
        EXPECT_EQ(shownScreens.size(), shown);
    }
}

void expectHostCalls(ActivityGateTest& t, std::vector<std::string> calls) {
    EXPECT_EQ(t.hostCalls(), calls);
}

void expectPopupShown(ActivityGateTest& t) {
    EXPECT_NE(t.screen->popupMenu, nullptr);
    EXPECT_NE(t.screen->popupShade, nullptr);
    EXPECT_EQ(t.screen->matchedCount, 8);
}

void expectLevelEnd(ActivityGateTest& t) {
    EXPECT_EQ(t.screen->matchedCount, 8);
    EXPECT_EQ(t.screen->popupMenu, nullptr) << "not before 2.0 s";
    EXPECT_EQ(t.screen->bigPicture->runningActionCount(), 0u) << "no grow-in";
    EXPECT_EQ(t.screen->timerCount(), 1u) << "the popup is scheduled";
    for (const engine::Picture* box : t.screen->pinkBoxes) EXPECT_FALSE(box->isVisible());
}

const GateRow Rows[] = {
    // The steps that switch the gate, in the order in which a level meets them.
    {"StepSetUpClearsTheFlag", [](ActivityGateTest& t) { t.openOnly(); }, false, false, Reacts::No,
     Reacts::No, Reacts::NotTried, nullptr},
    {"StepEndOfTheFirstGrowIn",
     [](ActivityGateTest& t) {
         t.openOnly();
         t.runTo(1.5);
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.screen->bigPicture->scaleX(), 1.0f); }},
    {"StepAcceptedPictureTapClearsTheFlag",
     [](ActivityGateTest& t) {
         t.start();
         t.tapWrong();
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried, nullptr},
    {"StepEndOfTheRightFeedback",
     [](ActivityGateTest& t) {
         t.start();
         t.tapRight();
         t.frames(RightFeedbackEnd);
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried, nullptr},
    {"StepEndOfTheWrongFeedback",
     [](ActivityGateTest& t) {
         t.start();
         t.tapWrong();
         t.frames(WrongFeedbackEnd);
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried, nullptr},
    {"StepStartOfAColumnMoveClearsTheFlag",
     [](ActivityGateTest& t) {
         t.start();
         t.tapButton(*t.screen->settingsButton);
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried, nullptr},
    {"StepEndOfAnOpening",
     [](ActivityGateTest& t) {
         t.start();
         t.openColumn();
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.screen->menuOpen, 1); }},
    {"StepEndOfAFolding",
     [](ActivityGateTest& t) {
         t.start();
         t.openColumn();
         t.tapButton(*t.screen->settingsButton);
         t.frames(FoldingEnd);
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.screen->menuOpen, 0); }},
    {"StepCompletionPopupPausesTheScreen",
     [](ActivityGateTest& t) {
         t.start();
         t.toPopup();
     },
     true, true, Reacts::No, Reacts::No, Reacts::Yes,
     [](ActivityGateTest& t) {
         expectPopupShown(t);
         const auto menuListeners =
             engine::Engine::current().eventDispatcher().listenersFor(t.screen->popupMenu);
         ASSERT_EQ(menuListeners.size(), 1u);
         EXPECT_FALSE(menuListeners.front()->isPaused()) << "the popup's menu has its own";
     }},
    {"StepHomeResumesTheScreen",
     [](ActivityGateTest& t) {
         t.start();
         t.toPopup();
         t.tapButton(*t.screen->homeItem);
     },
     true, false, Reacts::NotTried, Reacts::NotTried, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.nextScreen(), "MainMenu"); }},
    {"StepResetResumesTheScreen",
     [](ActivityGateTest& t) {
         t.start();
         t.toPopup();
         t.tapButton(*t.screen->resetItem);
     },
     true, false, Reacts::NotTried, Reacts::NotTried, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.nextScreen(), "PlayArea"); }},
    {"StepNextResumesTheScreen",
     [](ActivityGateTest& t) {
         t.start();
         t.toPopup();
         t.tapButton(*t.screen->nextItem);
     },
     true, false, Reacts::NotTried, Reacts::NotTried, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.nextScreen(), "Alphabets"); }},

    // The play states.
    {"StateIntro",
     [](ActivityGateTest& t) {
         t.openOnly();
         t.runTo(1.0);
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried, nullptr},
    {"StateIntroLastFrame",
     [](ActivityGateTest& t) {
         t.openOnly();
         t.runTo(1.5 - 1.0 / 64);
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried, nullptr},
    {"StateAwaitingTap", [](ActivityGateTest& t) { t.start(); }, true, false, Reacts::Yes,
     Reacts::Yes, Reacts::NotTried, nullptr},
    {"StateRightFeedback",
     [](ActivityGateTest& t) {
         t.start();
         t.tapRight();
         t.frames(32);
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried, nullptr},
    {"StateWrongFeedback",
     [](ActivityGateTest& t) {
         t.start();
         t.tapWrong();
         t.frames(16);
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried, nullptr},
    {"StateLevelEnd",
     [](ActivityGateTest& t) {
         t.start();
         t.toLevelEnd();
     },
     true, false, Reacts::Yes, Reacts::No, Reacts::NotTried, expectLevelEnd},
    {"StateCompletionPopup",
     [](ActivityGateTest& t) {
         t.start();
         t.toPopup();
         t.frames(64);
     },
     true, true, Reacts::No, Reacts::No, Reacts::Yes, expectPopupShown},

    // The moves between states.
    {"FromNothingToIntro",
     [](ActivityGateTest& t) {
         t.unshown = PlayArea::create();
         t.screen = t.unshown.get();
     },
     false, true, Reacts::NotTried, Reacts::NotTried, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_FALSE(t.screen->isRunning()) << "off stage: paused"; }},
    {"FromIntroToAwaitingTap",
     [](ActivityGateTest& t) {
         t.openOnly(18);
         t.runTo(1.5);
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried, nullptr},
    {"FromAwaitingTapToRightFeedback",
     [](ActivityGateTest& t) {
         t.start();
         t.tapRight();
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.screen->matchedCount, 1); }},
    {"FromAwaitingTapToWrongFeedback",
     [](ActivityGateTest& t) {
         t.start();
         t.tapWrong();
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried,
     [](ActivityGateTest& t) {
         EXPECT_EQ(t.screen->matchedCount, 0);
         EXPECT_EQ(t.screen->pinkBoxes[1]->pictureName(), "Wrong_Box.png");
     }},
    {"ColumnMoveInAwaitingTapByLike",
     [](ActivityGateTest& t) {
         t.start();
         t.openColumn();
         t.hostCalls();
         t.tapButton(*t.screen->likeButton);
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried,
     [](ActivityGateTest& t) {
         EXPECT_EQ(t.screen->menuOpen, 0) << "folding";
         expectHostCalls(t, {"RateGame"});
     }},
    {"ColumnMoveInAwaitingTapByShareEnds",
     [](ActivityGateTest& t) {
         t.start();
         t.openColumn();
         t.hostCalls();
         t.tapButton(*t.screen->shareButton);
         t.frames(FoldingEnd);
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried,
     [](ActivityGateTest& t) { expectHostCalls(t, {"Share"}); }},
    {"ColumnMoveInLevelEndByMusic",
     [](ActivityGateTest& t) {
         t.start();
         t.toLevelEnd();
         t.openColumn();
         t.tapButton(*t.screen->musicButton);
     },
     false, false, Reacts::No, Reacts::No, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.screen->menuOpen, 0) << "folding"; }},
    {"ColumnMoveInLevelEndBySettingsEnds",
     [](ActivityGateTest& t) {
         t.start();
         t.toLevelEnd();
         t.openColumn();
     },
     true, false, Reacts::Yes, Reacts::No, Reacts::NotTried,
     [](ActivityGateTest& t) { EXPECT_EQ(t.screen->menuOpen, 1); }},
    {"BackInAwaitingTapLeaves",
     [](ActivityGateTest& t) {
         t.start();
         t.openColumn();
         t.hostCalls();
         t.tapButton(*t.screen->backButton);
     },
     true, false, Reacts::NotTried, Reacts::NotTried, Reacts::NotTried,
     [](ActivityGateTest& t) {
         expectHostCalls(t, {"BannerHide", "IntertialCall"});
         EXPECT_EQ(t.nextScreen(), "LevelScreen");
     }},
    {"BackInLevelEndLeavesWithoutAPopup",
     [](ActivityGateTest& t) {
         t.start();
         t.toLevelEnd();
         t.openColumn();
         t.hostCalls();
         t.tapButton(*t.screen->backButton);
     },
     true, false, Reacts::NotTried, Reacts::NotTried, Reacts::NotTried,
     [](ActivityGateTest& t) {
         expectHostCalls(t, {"BannerHide", "IntertialCall"});
         EXPECT_EQ(t.nextScreen(), "LevelScreen");
         t.audioCalls();
         const std::size_t shown = t.screensShown();
         t.runFor(3.0);
         EXPECT_EQ(t.screensShown(), shown);
         EXPECT_TRUE(t.audioCalls().empty()) << "no cheer";
     }},
    {"FromRightFeedbackToAwaitingTap",
     [](ActivityGateTest& t) {
         t.start();
         t.tapRight();
         t.frames(RightFeedbackEnd);
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried,
     [](ActivityGateTest& t) {
         EXPECT_EQ(t.screen->shownNumbers, (std::vector<std::int32_t>{1, 2}));
         EXPECT_LT(t.screen->bigPicture->scaleX(), 1.0f) << "the next target grows in";
         EXPECT_EQ(t.screen->bigPicture->runningActionCount(), 1u);
     }},
    {"FromRightFeedbackToLevelEnd",
     [](ActivityGateTest& t) {
         t.start();
         t.toLevelEnd();
     },
     true, false, Reacts::Yes, Reacts::No, Reacts::NotTried, expectLevelEnd},
    {"FromWrongFeedbackToAwaitingTap",
     [](ActivityGateTest& t) {
         t.start();
         t.tapWrong();
         t.frames(WrongFeedbackEnd);
     },
     true, false, Reacts::Yes, Reacts::Yes, Reacts::NotTried,
     [](ActivityGateTest& t) {
         EXPECT_EQ(t.screen->targetNumber, 1) << "the same target";
         for (const engine::Picture* box : t.screen->pinkBoxes) {
             EXPECT_EQ(box->pictureName(), "Pink_Box.png");
         }
     }},
    {"FromLevelEndToCompletionPopup",
     [](ActivityGateTest& t) {
         t.start();
         t.toLevelEnd();
         t.frames(PopupDelay);
     },
     true, true, Reacts::No, Reacts::No, Reacts::Yes, expectPopupShown},
    {"FromCompletionPopupTheScreenIsLeft",
     [](ActivityGateTest& t) {
         t.start(18);
         t.toPopup();
         t.tapButton(*t.screen->resetItem);
     },
     true, false, Reacts::NotTried, Reacts::NotTried, Reacts::NotTried,
     [](ActivityGateTest& t) {
         EXPECT_EQ(t.nextScreen(), "FaceAnimals");
         EXPECT_NE(t.runningScreenAddress(), t.firstScreen) << "a new screen";
     }},
};

std::vector<GateCase> gateCases() {
    std::vector<GateCase> cases;
    for (const GateRow& row : Rows) {
        const std::size_t before = cases.size();
        if (row.sideButton != Reacts::NotTried) cases.push_back({&row, Probe::SideButton});
        if (row.picture != Reacts::NotTried) cases.push_back({&row, Probe::Picture});
        if (row.popupItem != Reacts::NotTried) cases.push_back({&row, Probe::PopupItem});
        if (cases.size() == before) cases.push_back({&row, Probe::Flags});
    }
    return cases;
}

std::string caseName(const testing::TestParamInfo<GateCase>& info) {
    return std::string(info.param.row->name) + "_" + ProbeNames[static_cast<int>(info.param.probe)];
}

INSTANTIATE_TEST_SUITE_P(Rows, ActivityGateTest, testing::ValuesIn(gateCases()), caseName);

TEST_P(ActivityGateTest, SwitchesInputAsWritten) {
    const GateRow& row = *GetParam().row;
    row.reach(*this);
    ASSERT_NE(screen, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(screen->touchListener->isEnabled(), row.enabled) << "enabled flag";
    EXPECT_EQ(screen->touchListener->isPaused(), row.paused) << "paused";
    if (row.also != nullptr) {
        row.also(*this);
        if (screen == nullptr) return;  // the row left the screen
    }
    switch (GetParam().probe) {
        case Probe::Flags:
            break;
        case Probe::SideButton:
            probeSideButton(row.sideButton == Reacts::Yes);
            break;
        case Probe::Picture:
            probePicture(row.picture == Reacts::Yes);
            break;
        case Probe::PopupItem:
            probePopupItem(row.popupItem == Reacts::Yes);
            break;
    }
}

}  // namespace
