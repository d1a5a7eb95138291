// picture-match --demo: the road it plays and what its screenshots show at the moments it
// notes. One run of the demo serves every test.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HostProgram.hpp"
#include "support/Image.hpp"

namespace {

using hosttest::ProgramRun;
using hosttest::ScratchDir;
using testsupport::Image;

// A picture the demo named in a note, where it showed in view pixels.
struct Noted {
    std::string picture;
    int x = 0;
    int y = 0;
};

struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Rgb rgbAt(const Image& image, int x, int y) {
    const auto p = image.at(x, y);
    return {p.r, p.g, p.b};
}

bool isRed(Rgb c) { return c.r - c.g > 100 && c.r - c.b > 100; }
bool isGreen(Rgb c) { return c.g - c.r > 60 && c.g - c.b > 60; }
bool isBlue(Rgb c) { return c.b - c.r > 100; }

class Demo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchDir;
        run_ = new ProgramRun(hosttest::runProgram(
            {hosttest::pictureMatchPath(), "--demo", (*scratch_ / "shots").string(), "--settings",
             (*scratch_ / "settings").string(), "--assets", hosttest::assetDir().string()},
            ""));
        const std::regex tap(R"(^demo: tap on (\S+) at (\d+) (\d+) \((right|wrong)\)$)");
        const std::regex target(R"(^demo: target (\S+) at (\d+) (\d+)$)");
        std::istringstream lines(run_->out);
        for (std::string line; std::getline(lines, line);) {
            std::smatch m;
            if (line.starts_with("scene: ")) {
                screens_.push_back(line.substr(7));
            } else if (std::regex_match(line, m, tap)) {
                const Noted noted{m[1], std::stoi(m[2]), std::stoi(m[3])};
                (m[4] == "right" ? rightTaps_ : wrongTaps_).push_back(noted);
            } else if (std::regex_match(line, m, target)) {
                targets_.push_back({m[1], std::stoi(m[2]), std::stoi(m[3])});
            }
        }
    }
    static void TearDownTestSuite() {
        delete run_;
        delete scratch_;
        run_ = nullptr;
        scratch_ = nullptr;
        screens_.clear();
        rightTaps_.clear();
        wrongTaps_.clear();
        targets_.clear();
    }

    void SetUp() override {
        ASSERT_EQ(run_->exitCode, 0) << run_->out << run_->err;
        ASSERT_EQ(run_->out.find("the road ends here"), std::string::npos) << run_->out;
        ASSERT_EQ(rightTaps_.size(), 8u) << run_->out;
        ASSERT_EQ(targets_.size(), 8u) << run_->out;
        ASSERT_EQ(wrongTaps_.size(), 1u) << run_->out;
    }

    static Image shot(const std::string& name) {
        return testsupport::readPng(*scratch_ / "shots" / name);
    }

    static inline ScratchDir* scratch_ = nullptr;
    static inline ProgramRun* run_ = nullptr;
    static inline std::vector<std::string> screens_;
    static inline std::vector<Noted> rightTaps_;
    static inline std::vector<Noted> wrongTaps_;
    static inline std::vector<Noted> targets_;
    // The wrong tap comes before the third right one, whose moment the right-tap shot shows.
    static constexpr std::size_t ShownRightTap = 2;
};

TEST_F(Demo, PlaysTheFrontScreensAndALevelThenOpensTheNextActivity) {
    const std::vector<std::string> road = {"LoadingScreen", "MainMenu", "LevelScreen", "MainMenu",
                                           "LevelScreen",   "PlayArea", "Alphabets"};
    EXPECT_EQ(screens_, road);
    for (const char* name :
         {"01-loading.png", "04-title.png", "06-level-map-page-1.png", "09-level-map-page-3.png",
          "12-title-again.png", "13-play-area-pop-in.png", "14-play-area-first-target.png",
          "15-play-area-column-open.png", "16-play-area-column-folded.png",
          "17-play-area-wrong-tap.png", "18-play-area-right-tap.png", "19-play-area-complete.png",
          "20-alphabets.png"}) {
        const Image image = shot(name);
        EXPECT_EQ(image.width, 640) << name;
        EXPECT_EQ(image.height, 1136) << name;
    }
    EXPECT_NE(run_->out.find("demo: 20 screenshots in"), std::string::npos) << run_->out;

    // Each right tap is on the small picture of the target's number, each on another slot;
    // the wrong one is on a slot that is solved later.
    std::set<std::string> slots;
    for (std::size_t i = 0; i < rightTaps_.size(); ++i) {
        const std::string number = targets_[i].picture.substr(targets_[i].picture.rfind('_'));
        EXPECT_EQ(targets_[i].picture, "Big_Friute" + number);
        EXPECT_EQ(rightTaps_[i].picture, "Small_Friute" + number);
        slots.insert(rightTaps_[i].picture);
    }
    EXPECT_EQ(slots.size(), 8u);
    EXPECT_TRUE(slots.contains(wrongTaps_.front().picture));
    EXPECT_NE(wrongTaps_.front().picture, rightTaps_[ShownRightTap].picture);
}

// Beside the small picture, inside its box: red while the wrong box shows, not before, and
// not after its half second, when the right tap comes.
TEST_F(Demo, WrongTapShowsTheRedBoxAtTheTappedSlotOnly) {
    const Image before = shot("14-play-area-first-target.png");
    const Image wrong = shot("17-play-area-wrong-tap.png");
    const Image after = shot("18-play-area-right-tap.png");
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(wrong.isEmpty());
    ASSERT_FALSE(after.isEmpty());
    const auto besideSlot = [](const Noted& slot) {
        return std::vector<std::pair<int, int>>{{slot.x - 50, slot.y},
                                                {slot.x + 50, slot.y},
                                                {slot.x - 50, slot.y - 50},
                                                {slot.x + 50, slot.y - 50}};
    };
    for (const auto& [x, y] : besideSlot(wrongTaps_.front())) {
        EXPECT_TRUE(isRed(rgbAt(wrong, x, y))) << rgbAt(wrong, x, y) << " at " << x << ", " << y;
        EXPECT_FALSE(isRed(rgbAt(before, x, y))) << rgbAt(before, x, y) << " at " << x << ", " << y;
        EXPECT_FALSE(isRed(rgbAt(after, x, y))) << rgbAt(after, x, y) << " at " << x << ", " << y;
    }
    // The slots not yet solved keep their pink boxes.
    for (std::size_t i = ShownRightTap; i < rightTaps_.size(); ++i) {
        if (rightTaps_[i].picture == wrongTaps_.front().picture) continue;
        for (const auto& [x, y] : besideSlot(rightTaps_[i])) {
            EXPECT_FALSE(isRed(rgbAt(wrong, x, y)))
                << rightTaps_[i].picture << ": " << rgbAt(wrong, x, y) << " at " << x << ", " << y;
        }
    }
}

TEST_F(Demo, RightTapShowsTheTickFrameAndTheBurstWhereTheTargetWas) {
    const Image image = shot("18-play-area-right-tap.png");
    ASSERT_FALSE(image.isEmpty());
    // The tick frame's green band runs about 58 px from the slot's centre at this size.
    const Noted& slot = rightTaps_[ShownRightTap];
    for (const auto& [x, y] : {std::pair{slot.x - 58, slot.y}, std::pair{slot.x + 58, slot.y}}) {
        EXPECT_TRUE(isGreen(rgbAt(image, x, y))) << rgbAt(image, x, y) << " at " << x << ", " << y;
    }
    // The target is hidden until the next one grows in; its place shows the board, pale,
    // and the burst's yellow and orange sparks.
    const Noted& target = targets_[ShownRightTap];
    int sparks = 0;
    for (int y = target.y - 40; y <= target.y + 40; ++y) {
        for (int x = target.x - 40; x <= target.x + 40; ++x) {
            const Rgb c = rgbAt(image, x, y);
            sparks += c.r - c.b > 110;
        }
    }
    EXPECT_GT(sparks, 30);
}

TEST_F(Demo, PopupShadeDarkensTheWholeFrame) {
    const Image before = shot("18-play-area-right-tap.png");
    const Image popup = shot("19-play-area-complete.png");
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(popup.isEmpty());
    // The background at the left edge, beside the board: black at 60 % over it.
    for (const auto& [x, y] : {std::pair{8, 300}, std::pair{8, 900}, std::pair{630, 1000}}) {
        const Rgb under = rgbAt(before, x, y);
        const Rgb shaded = rgbAt(popup, x, y);
        EXPECT_NEAR(shaded.r, under.r * 0.4, 4) << x << ", " << y;
        EXPECT_NEAR(shaded.g, under.g * 0.4, 4) << x << ", " << y;
        EXPECT_NEAR(shaded.b, under.b * 0.4, 4) << x << ", " << y;
    }
}

TEST_F(Demo, ColumnShowsTheShareButtonAtItsLowestSpotOnlyWhileOpen) {
    const Image open = shot("15-play-area-column-open.png");
    const Image folded = shot("16-play-area-column-folded.png");
    ASSERT_FALSE(open.isEmpty());
    ASSERT_FALSE(folded.isEmpty());
    // Spot 4 of the column, design (595, 693), is view (595, 443) at 640 x 1136; below the
    // share symbol the button's face is blue.
    EXPECT_TRUE(isBlue(rgbAt(open, 595, 465))) << rgbAt(open, 595, 465);
    EXPECT_FALSE(isBlue(rgbAt(folded, 595, 465))) << rgbAt(folded, 595, 465);
}

}  // namespace
