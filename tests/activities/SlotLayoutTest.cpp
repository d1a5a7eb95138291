// The 25 slot layouts and their rotation across activity screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/LevelScreen.hpp"
#include "screens/MainMenu.hpp"
#include "support/ActivityFixture.hpp"

namespace {

using engine::Vec2;
using gametest::ActivityTest;
using gametest::framesFor;

// The points of board space the layouts use, A to H.
const Vec2 Points[8] = {{124, 634}, {456, 758}, {326, 512}, {329, 286},
                        {133, 385}, {526, 548}, {499, 170}, {218, 93}};

Vec2 point(char name) {
    if (name < 'A' || name > 'H') {
        ADD_FAILURE() << "no point " << name;
        return {};
    }
    return Points[name - 'A'];
}

// Slots 1 to 8 of rows 1 to 25.
const std::array<const char*, 25> Rows{"BFCAEDGH", "HGDEACFB", "BEFDCGAH", "HAGCDFEB", "EBDFGCHA",
                                       "AHCGFDBE", "EDGHBFCA", "ACFBEDGH", "HGDEBFCA", "BFEDCAGH",
                                       "HGACDEFB", "BCEGHDAF", "FADHGECB", "DHFACBGE", "ACFBHGDE",
                                       "FBACDEHG", "GHBFCAED", "FBHGDEAC", "DEACFBHG", "HAGBDFEC",
                                       "GCHFEBDA", "GDEACFBH", "CFBHGDEA", "CAGFHEBD", "GHCDABEF"};

// The row whose points the screen's slots stand at; 0 for none.
int rowOf(const ActivityScene& screen) {
    for (int row = 1; row <= 25; ++row) {
        bool same = true;
        for (int k = 1; k <= 8; ++k) {
            same = same && screen.smallPictures[k - 1]->position() == point(Rows[row - 1][k - 1]);
        }
        if (same) return row;
    }
    return 0;
}

TEST_F(ActivityTest, EveryLayoutPlacesTheEightSlotsOnEightDifferentPoints) {
    for (int row = 1; row <= 25; ++row) {
        std::string letters = Rows[row - 1];
        std::sort(letters.begin(), letters.end());
        EXPECT_EQ(letters, "ABCDEFGH") << "row " << row;
    }
    // PosRandom v selects row v, 0 selects row 25, and the step moves it on.
    for (std::int32_t v = 0; v <= 25; ++v) {
        SCOPED_TRACE("PosRandom " + std::to_string(v));
        const int row = v == 0 ? 25 : v;
        PosRandom = v;
        const auto screen = Elephant::create();
        for (int k = 1; k <= 8; ++k) {
            const Vec2 at = point(Rows[row - 1][k - 1]);
            const IntPoint stored = screen->slotPositions[k - 1];
            EXPECT_EQ((Vec2{static_cast<float>(stored.x), static_cast<float>(stored.y)}), at);
            EXPECT_EQ(screen->pinkBoxes[k - 1]->position(), at) << "slot " << k;
            EXPECT_EQ(screen->smallPictures[k - 1]->position(), at) << "slot " << k;
            EXPECT_EQ(screen->rightBoxes[k - 1]->position(), at) << "slot " << k;
            EXPECT_EQ(screen->smallPictures[k - 1]->pictureName(),
                      "Small_Elephnt_" + std::to_string(k) + ".png")
                << "picture k stays in slot k";
        }
        EXPECT_EQ(PosRandom, row == 25 ? 1 : row + 1);
    }
}

// The start value drawn at load (the random source modulo 25) picks the first board's row.
TEST_F(ActivityTest, TheFirstBoardTakesTheRowOfTheValueDrawnAtLoad) {
    const struct {
        std::uint32_t random;
        int firstRow;
        int secondRow;
    } cases[] = {{25, 25, 1}, {0, 25, 1}, {24, 24, 25}, {49, 24, 25}, {7, 7, 8}};
    for (const auto& c : cases) {
        {
            platform::ScriptedRandom load({c.random});
            PosRandom = drawPosRandom();
        }
        EXPECT_EQ(rowOf(*CarScene::create()), c.firstRow) << "random " << c.random;
        EXPECT_EQ(rowOf(*ToyScene::create()), c.secondRow) << "random " << c.random;
    }
}

TEST_F(ActivityTest, ALayoutNumberOutOfRangeIsTakenBackIntoRange) {
    // Nothing stores such values; the boards still get eight separate slots.
    const struct {
        std::int32_t stored;
        int row;
    } cases[] = {{26, 1}, {49, 24}, {50, 25}, {-1, 20}};
    for (const auto& c : cases) {
        PosRandom = c.stored;
        const auto screen = PlayArea::create();
        EXPECT_EQ(rowOf(*screen), c.row) << c.stored;
        EXPECT_EQ(PosRandom, c.row == 25 ? 1 : c.row + 1) << c.stored;
    }
    EXPECT_EQ(log.linesContaining("out of range").size(), 4u);
}

// Successive activity screens walk the rows in turn, however they are opened and whatever
// front screens lie between them: 26 screens from row 24 use 24, 25, 1, ..., 24.
TEST_F(ActivityTest, TheLayoutsRotateOverActivitiesOpenedByCardResetAndNext) {
    PosRandom = 24;
    NEXT_GLOABAL = 1;
    SceneManager::OnMainMenu();
    clock.step();

    std::vector<int> rows;
    ActivityScene* screen = nullptr;
    auto openByCard = [&](int card) {
        // From the title screen through Play, or from an activity through its Back button,
        // to the level map; then the card.
        if (auto* title = runningScreen<MainMenu>()) {
            tapNode(*title->playButton);
            clock.step(framesFor(0.4f) + 2);
        } else if (screen != nullptr) {
            tapNode(*screen->settingsButton);
            clock.step(framesFor(1.2f) + 1);
            tapNode(*screen->backButton);
            clock.step();
        }
        auto* map = runningScreen<LevelScreen>();
        ASSERT_NE(map, nullptr);
        ASSERT_LE(card, 6) << "cards of page 1";
        tapNode(*map->levelCards[card - 1]);
        clock.step(framesFor(0.4f) + 2);
    };
    auto tapItem = [&](engine::ImageMenuItem* ActivityScene::*item) {
        ASSERT_NE(screen, nullptr);
        playToPopup(*screen);
        ASSERT_NE(screen->*item, nullptr);
        tapNode(*(screen->*item));
        clock.step();
    };
    for (int i = 0; i < 26; ++i) {
        SCOPED_TRACE("screen " + std::to_string(i + 1));
        switch (i % 4) {
            case 0:
                openByCard(i % 6 + 1);
                break;
            case 1:
                tapItem(&ActivityScene::resetItem);
                break;
            case 2:
                tapItem(&ActivityScene::nextItem);
                break;
            case 3:
                // Home, to the title screen: the next screen comes by card again.
                tapItem(&ActivityScene::homeItem);
                openByCard(i % 6 + 1);
                break;
        }
        screen = runningScreen<ActivityScene>();
        ASSERT_NE(screen, nullptr);
        rows.push_back(rowOf(*screen));
        clock.step(framesFor(1.5f) + 1);
    }
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], static_cast<int>((23 + i) % 25 + 1)) << "screen " << i + 1;
    }
}

}  // namespace
