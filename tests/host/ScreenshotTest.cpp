// Screenshots of the running game, read back pixel by pixel against the asset pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "HostProgram.hpp"
#include "support/Image.hpp"

namespace {

using hosttest::ScratchDir;
using testsupport::Image;
using tools::JsonValue;

// Channels are int, so that near() can subtract them and over() can multiply them without
// wrapping.
struct Rgb {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

::testing::AssertionResult near(Rgb actual, Rgb expected, int tolerance) {
    // Each channel is judged alone: at tolerance 2, (12, 8, 10) passes for (10, 10, 10), but (13,
    // 10, 10) does not.
    if (std::abs(actual.r - expected.r) <= tolerance &&
        std::abs(actual.g - expected.g) <= tolerance &&
        std::abs(actual.b - expected.b) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << actual << " is not " << expected;
}

Rgb rgb(const Image& image, int x, int y) {
    const auto p = image.at(x, y);
    return {p.r, p.g, p.b};
}

// Source over an opaque destination, straight alpha.
Rgb over(Image::Pixel top, Rgb below) {
    // Alpha 255 gives the top colour and 0 the one below. With s = 200, d = 100 and alpha 128:
    // (25600 + 12700) / 255 = 150.2, rounded to 150.
    const auto mix = [&](int s, int d) {
        return static_cast<int>(std::lround((s * top.a + d * (255 - top.a)) / 255.0));
    };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b)};
}

Image asset(const std::string& name) { return testsupport::readPng(hosttest::assetDir() / name); }

TEST(Screenshot, LoadingScreenShowsItsPictureToTheCornersAndTheTitleAtTheCentre) {
    ScratchDir scratch;
    const auto shot = scratch / "loading.png";
    // The script goes to the game as lines of text: one frame, the screenshot, then quit. The
    // picture therefore shows the first frame, before the title's pulse has moved it.
    const auto run =
        hosttest::runHeadless(scratch, "frames 1\nscreenshot " + shot.string() + "\nquit\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image image = testsupport::readPng(shot);
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 1136);
    const Image background = asset("lodding_screen.png");
    const Image title = asset("Title.png");
    ASSERT_EQ(background.width, 640);
    ASSERT_FALSE(title.isEmpty());

    // Stretched by exactly 1 at this size: pixel for pixel.
    for (const auto& [x, y] :
         {std::pair{1, 1}, std::pair{638, 1}, std::pair{1, 1134}, std::pair{638, 1134}}) {
        EXPECT_TRUE(near(rgb(image, x, y), rgb(background, x, y), 2))
            << "corner " << x << ", " << y;
    }
    // The title stands at design (320, 568), the window's centre, at its rest scale 1 on
    // the first frame of its pulse.
    const Rgb expected =
        over(title.at(title.width / 2, title.height / 2), rgb(background, 320, 568));
    // Image rows count from the top and design y from the bottom, but 568 is half of 1136, so the
    // same number serves for both.
    EXPECT_TRUE(near(rgb(image, 320, 568), expected, 2));
}

// A figure of the title screen at tablet size and where it stands: its design point placed
// uniformly, scaleMin 2048 / 1136 and shifted right by (2.4 - scaleMin) * 320 = 191.09863.
struct TabletFigure {
    const char* name;
    const char* picture;
    // The node position expected in the tree, y counted from the bottom. For Bird: 664 * 1.802817
    // + 191.0986 = 1388.169 and 909 * 1.802817 = 1638.761.
    double x, y;
};

// googletest finds this by argument-dependent lookup and prints the name for a parameter instead
// of the struct's raw bytes.
void PrintTo(const TabletFigure& figure, std::ostream* os) { *os << figure.name; }

// The title screen at tablet size moves three figures to their own spots.
class TabletTitleScreen : public ::testing::TestWithParam<TabletFigure> {
protected:
    static constexpr float Width = 1536;
    static constexpr float Height = 2048;

    // The game runs once for all figures. googletest makes a new fixture object for each test, so
    // the results are kept in static members.
    static void SetUpTestSuite() {
        scratch = new ScratchDir;
        const auto shot = *scratch / "title.png";
        const auto run = hosttest::runHeadless(
            *scratch, "wait 3\ntree\nscreenshot " + shot.string() + "\nquit\n",
            {"--window", "1536x2048"});
        // Without a tree event tree_ stays null, which the helpers check before they use it.
        if (const auto tree =
                run.find([](const JsonValue& e) { return e.text("event") == "tree"; })) {
            // run ends with this function, so the scene gets an object of its own that lives until
            // TearDownTestSuite.
            tree_ = new JsonValue(run.events[*tree]["scene"]);
        }
        image = new Image(testsupport::readPng(shot));
    }
    static void TearDownTestSuite() {
        delete tree_;
        delete image;
        delete scratch;
    }

    // Pixels of the figure where its picture is opaque and even around the spot, and no
    // later node covers it: there the screenshot must show the picture's own colour.
    void expectFigureDrawn(const std::string& picture) {
        // A failed ASSERT leaves only the helper it stands in, so this runs even after expectAt
        // has given up and needs its own check.
        ASSERT_NE(tree_, nullptr);
        ASSERT_EQ(image->width, static_cast<int>(Width));
        std::vector<const JsonValue*> nodes;
        // The list has to be in drawing order: coveredLater takes whatever follows the figure as
        // lying over it.
        hosttest::flattenTree(*tree_, nodes);
        std::size_t index = 0;
        while (index < nodes.size() && nodes[index]->text("picture") != picture) ++index;
        ASSERT_LT(index, nodes.size()) << picture;
        const JsonValue& figure = *nodes[index];
        // The box holds left, bottom, right and top with y upwards. Image rows run downwards,
        // hence the subtraction from Height: an upper edge at 2000 is row 48.
        const auto& box = figure["box"].asArray();
        const double left = box[0].asNumber();
        const double top = Height - box[3].asNumber();
        // sx serves both directions, so the spots below are right only for a figure scaled evenly
        // and not turned.
        const double scale = figure["sx"].asNumber();
        const Image source = asset(picture);
        ASSERT_FALSE(source.isEmpty());

        const auto coveredLater = [&](double x, double y) {
            for (std::size_t i = index + 1; i < nodes.size(); ++i) {
                if ((*nodes[i])["picture"].isNull()) continue;
                const auto& b = (*nodes[i])["box"].asArray();
                // Later boxes are widened by 12 pixels on each side, and their transparent parts
                // count as cover too: a usable spot may be skipped, which costs less than
                // comparing with the wrong picture.
                const double margin = 12;
                if (x > b[0].asNumber() - margin && x < b[2].asNumber() + margin &&
                    Height - y > b[1].asNumber() - margin &&
                    Height - y < b[3].asNumber() + margin) {
                    return true;
                }
            }
            return false;
        };
        // The 5 x 5 texels around the spot must be opaque and identical, so filtering or a
        // rounding step to a neighbouring texel cannot change the colour expected.
        const auto even = [&](int tx, int ty) {
            if (tx < 2 || ty < 2 || tx + 2 >= source.width || ty + 2 >= source.height) return false;
            const auto c = source.at(tx, ty);
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    const auto p = source.at(tx + dx, ty + dy);
                    if (p.a != 255 || p.r != c.r || p.g != c.g || p.b != c.b) return false;
                }
            }
            return true;
        };

        int checked = 0;
        for (int ty = 4; ty < source.height - 4 && checked < 12; ty += 7) {
            for (int tx = 4; tx < source.width - 4 && checked < 12; tx += 7) {
                // The half aims at the texel's centre: with left = 100 and scale 1.8, texel 4 lies
                // at 108.1, and the cast below picks pixel 108.
                const double x = left + (tx + 0.5) * scale;
                const double y = top + (ty + 0.5) * scale;
                if (!even(tx, ty) || coveredLater(x, y)) continue;
                ++checked;
                EXPECT_TRUE(near(rgb(*image, static_cast<int>(x), static_cast<int>(y)),
                                 rgb(source, tx, ty), 3))
                    << picture << " texel " << tx << ", " << ty << " at " << x << ", " << y;
            }
        }
        // If all spots were covered or uneven, the loop would compare nothing and pass; this lower
        // bound prevents that.
        EXPECT_GE(checked, 3) << picture << ": too few spots to look at";
    }

    void expectAt(const std::string& picture, double x, double y) {
        ASSERT_NE(tree_, nullptr);
        const JsonValue* node = hosttest::findPictureNode(*tree_, picture);
        ASSERT_NE(node, nullptr) << picture;
        EXPECT_NEAR((*node)["x"].asNumber(), x, 0.01) << picture;
        EXPECT_NEAR((*node)["y"].asNumber(), y, 0.01) << picture;
    }

    static ScratchDir* scratch;
    static JsonValue* tree_;
    static Image* image;
};

// Static members that are not inline need a definition outside the class. Null also makes the
// deletes harmless if setup stops early.
ScratchDir* TabletTitleScreen::scratch = nullptr;
JsonValue* TabletTitleScreen::tree_ = nullptr;
Image* TabletTitleScreen::image = nullptr;

TEST_P(TabletTitleScreen, FigureStandsAndIsDrawnAtItsSpot) {
    // The tree's position is checked first, then the pixels: a node may report the right place and
    // still be drawn wrongly.
    expectAt(GetParam().picture, GetParam().x, GetParam().y);
    expectFigureDrawn(GetParam().picture);
}

INSTANTIATE_TEST_SUITE_P(Figures, TabletTitleScreen,
                         testing::Values(
                             // Design (664, 909), (654, 122) and (12, 244): their tablet spots.
                             TabletFigure{"Bird", "Splash_bird.png", 1388.1691, 1638.7605},
                             TabletFigure{"Tiger", "Splash_tiger.png", 1370.1409, 219.94366},
                             TabletFigure{"House", "Splash_house.png", 212.73244, 439.88733},
                             // Design (310, 885), as on a phone.
                             TabletFigure{"Parachute", "Splash_perashut.png", 749.97186,
                                          1595.4929}),
                         [](const testing::TestParamInfo<TabletFigure>& figure) {
                             // This becomes the last part of the test's name, so it must be unique
                             // and without spaces.
                             return std::string(figure.param.name);
                         });

}  // namespace
