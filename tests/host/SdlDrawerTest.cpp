// The drawer on small scenes of its own, read back from the offscreen surface.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HostProgram.hpp"
#include "engine/Engine.hpp"
#include "engine/GridNode.hpp"
#include "engine/ParticleSystem.hpp"
#include "engine/Picture.hpp"
#include "engine/Scene.hpp"
#include "engine/TextLabel.hpp"
#include "sdl/CopyPlacement.hpp"
#include "sdl/OffscreenCanvas.hpp"
#include "sdl/PictureStretch.hpp"
#include "sdl/SdlDrawer.hpp"
#include "sdl/SdlHandles.hpp"
#include "sdl/SdlTextures.hpp"
#include "sdl/TextRenderer.hpp"
#include "support/Image.hpp"

namespace {

struct Rgb {
    int r, g, b;
    friend bool operator==(Rgb, Rgb) = default;
};

std::ostream& operator<<(std::ostream& out, Rgb c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

constexpr Rgb White{255, 255, 255};
constexpr Rgb Red{255, 0, 0};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb Black{0, 0, 0};

bool near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// A 100 x 100 window with a running scene, drawn into a software surface of that size.
class DrawerTest : public ::testing::Test {
protected:
    static constexpr int Size = 100;

    DrawerTest() : engine({Size, Size}), text(hosttest::assetDir()), canvas(Size, Size, text) {
        engine.setTextMeasurer([this](const engine::TextLabel& l) { return text.measure(l); });
        auto made = engine::Scene::create();
        scene = made.get();
        engine.runFirstScene(std::move(made));
        engine.frameStep(0);
    }

    static std::shared_ptr<engine::Texture> solid(int w, int h, Rgb c, std::uint8_t alpha = 255) {
        std::vector<std::uint8_t> rgba;
        for (int i = 0; i < w * h; ++i) {
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                                     static_cast<std::uint8_t>(c.b), alpha});
        }
        return engine::Texture::fromPixels("solid", w, h, rgba.data());
    }

    // Left half one colour, right half another: shows mirroring and turns.
    static std::shared_ptr<engine::Texture> halves(int w, int h, Rgb left, Rgb right) {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgb c = x < w / 2 ? left : right;
                rgba.insert(rgba.end(),
                            {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                             static_cast<std::uint8_t>(c.b), 255});
            }
        }
        return engine::Texture::fromPixels("halves", w, h, rgba.data());
    }

    engine::Picture* addPicture(engine::Node& parent, std::shared_ptr<engine::Texture> t,
                                engine::Vec2 at, int z = 0) {
        auto p = std::make_unique<engine::Picture>(std::move(t));
        p->setPosition(at);
        return parent.addChild(std::move(p), z);
    }

    // A white backdrop over the whole window.
    void backdrop(Rgb c = White) {
        auto p = std::make_unique<engine::Picture>(solid(Size, Size, c));
        p->setPosition(Size / 2.0f, Size / 2.0f);
        scene->addChild(std::move(p), -100);
    }

    // The pixel at view (x, y), origin top left, after drawing the frame as it stands.
    Rgb at(int x, int y) {
        canvas.draw(engine);
        const std::uint32_t p = canvas.pixel(x, y);
        return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
    }

    // The pixels in which the frame drawn last differs from what a fresh drawer draws now.
    int pixelsUnlikeAFreshDrawing() {
        host::OffscreenCanvas fresh(Size, Size, text);
        fresh.draw(engine);
        int differing = 0;
        for (int y = 0; y < Size; ++y) {
            for (int x = 0; x < Size; ++x) differing += fresh.pixel(x, y) != canvas.pixel(x, y);
        }
        return differing;
    }
    bool matchesFreshDrawing() { return pixelsUnlikeAFreshDrawing() == 0; }

    engine::Engine engine;
    host::TextRenderer text;
    host::OffscreenCanvas canvas;
    engine::Scene* scene = nullptr;
};

TEST_F(DrawerTest, OpacityBlendsThePictureByItsShareOf255) {
    backdrop(White);
    addPicture(*scene, solid(20, 20, Red), {50, 50})->setOpacity(150);
    // 150/255 of red over 105/255 of white.
    EXPECT_PRED3(near, at(50, 50), (Rgb{255, 105, 105}), 1);
    EXPECT_EQ(at(10, 10), White);
}

TEST_F(DrawerTest, OpacityBlendsWithThePictureOwnAlpha) {
    backdrop(Black);
    // Half-transparent blue at opacity 128: a quarter of the blue shows.
    addPicture(*scene, solid(20, 20, Blue, 128), {50, 50})->setOpacity(128);
    EXPECT_PRED3(near, at(50, 50), (Rgb{0, 0, 64}), 2);
}

TEST_F(DrawerTest, OpacityIsTheNodeOwnAndNotPassedToChildren) {
    backdrop(White);
    engine::Picture* parent = addPicture(*scene, solid(60, 60, Blue), {50, 50});
    parent->setOpacity(0);
    addPicture(*parent, solid(10, 10, Red), {30, 30});  // the parent's centre
    EXPECT_EQ(at(50, 50), Red);
    EXPECT_EQ(at(25, 25), White);  // the parent itself does not show
}

TEST_F(DrawerTest, HiddenNodeIsNotDrawnAndHidesItsSubtree) {
    backdrop(White);
    engine::Picture* parent = addPicture(*scene, solid(60, 60, Blue), {50, 50});
    addPicture(*parent, solid(10, 10, Red), {30, 30});
    parent->setVisible(false);
    EXPECT_EQ(at(50, 50), White);
    EXPECT_EQ(at(25, 25), White);

    parent->setVisible(true);
    parent->children().front()->setVisible(false);
    EXPECT_EQ(at(50, 50), Blue);
}

TEST_F(DrawerTest, ChildrenDrawInTheirOrderAndAfterTheirParent) {
    backdrop(White);
    engine::Picture* parent = addPicture(*scene, solid(40, 40, Blue), {50, 50});
    addPicture(*parent, solid(10, 10, Red), {20, 20}, -5);  // below in z, still over its parent
    EXPECT_EQ(at(50, 50), Red);

    addPicture(*scene, solid(10, 10, Black), {50, 50}, 1);
    addPicture(*scene, solid(10, 10, White), {50, 50}, 1);  // same z: the later one on top
    EXPECT_EQ(at(50, 50), White);
}

TEST_F(DrawerTest, PositionAnchorAndScalePlaceThePicture) {
    backdrop(White);
    engine::Picture* p = addPicture(*scene, solid(10, 10, Red), {20, 30});
    p->setAnchorPoint({0, 0});
    p->setScale(2.0f, 1.0f);
    // World x 20..40, y 30..40: view rows 60..69.
    EXPECT_EQ(at(21, 69), Red);
    EXPECT_EQ(at(39, 60), Red);
    EXPECT_EQ(at(41, 65), White);
    EXPECT_EQ(at(30, 71), White);
    EXPECT_EQ(at(30, 58), White);
}

TEST_F(DrawerTest, PositiveRotationTurnsClockwise) {
    backdrop(White);
    // Red left, blue right; a quarter turn clockwise puts red on top.
    engine::Picture* p = addPicture(*scene, halves(40, 20, Red, Blue), {50, 50});
    p->setRotation(90);
    EXPECT_EQ(at(50, 38), Red);
    EXPECT_EQ(at(50, 62), Blue);
    EXPECT_EQ(at(35, 50), White);  // 20 wide after the turn
}

TEST_F(DrawerTest, NegativeScaleMirrors) {
    backdrop(White);
    engine::Picture* p = addPicture(*scene, halves(40, 20, Red, Blue), {50, 50});
    p->setScaleX(-1);
    EXPECT_EQ(at(40, 50), Blue);
    EXPECT_EQ(at(60, 50), Red);
    p->setScale(1, -1);  // upside down: the halves stay where they were
    EXPECT_EQ(at(40, 50), Red);
}

TEST_F(DrawerTest, TurnOfTheParentCarriesItsChildren) {
    backdrop(White);
    auto holder = std::make_unique<engine::Node>();
    holder->setPosition(50, 50);
    holder->setRotation(180);
    engine::Node* h = scene->addChild(std::move(holder));
    addPicture(*h, solid(10, 10, Red), {30, 0});  // 30 right of the holder, turned to its left
    EXPECT_EQ(at(20, 50), Red);
    EXPECT_EQ(at(80, 50), White);
}

TEST_F(DrawerTest, GridAtRestDrawsItsChildrenAsTheyAre) {
    backdrop(White);
    auto grid = engine::GridNode::create();
    engine::GridNode* g = scene->addChild(std::move(grid));
    addPicture(*g, halves(40, 20, Red, Blue), {50, 50});
    g->setGrid(10, 10);
    EXPECT_EQ(at(35, 50), Red);
    EXPECT_EQ(at(65, 50), Blue);
    EXPECT_EQ(at(25, 50), White);
    EXPECT_EQ(at(50, 35), White);
}

TEST_F(DrawerTest, GridDrawsItsChildrenThroughTheMovedVertices) {
    backdrop(White);
    engine::GridNode* g = scene->addChild(engine::GridNode::create());
    addPicture(*g, solid(20, 20, Red), {50, 50});
    g->setGrid(4, 4);
    EXPECT_EQ(at(50, 50), Red);
    EXPECT_EQ(at(50, 75), White);
    // Every vertex moves 25 down in the grid's space (world): the picture follows.
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            engine::Vec3 v = g->originalVertex(i, j);
            v.y -= 25;
            g->setVertex(i, j, v);
        }
    }
    EXPECT_EQ(at(50, 50), White);
    EXPECT_EQ(at(50, 75), Red);
}

TEST_F(DrawerTest, GridDepthEnlargesAroundTheCentre) {
    backdrop(White);
    engine::GridNode* g = scene->addChild(engine::GridNode::create());
    addPicture(*g, solid(40, 40, Red), {50, 50});
    g->setGrid(4, 4);
    EXPECT_EQ(at(50, 27), White);  // 3 pixels above the picture
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            engine::Vec3 v = g->originalVertex(i, j);
            v.z = 30;  // towards the eye: about 50 % larger at this grid size
            g->setVertex(i, j, v);
        }
    }
    EXPECT_EQ(at(50, 27), Red);
    EXPECT_EQ(at(50, 50), Red);
}

TEST_F(DrawerTest, GridKeepsSemiTransparentChildrenStraight) {
    backdrop(Black);
    engine::GridNode* g = scene->addChild(engine::GridNode::create());
    addPicture(*g, solid(20, 20, White, 128), {50, 50});
    g->setGrid(5, 5);
    // Through the grid as without it: half of white, not a quarter.
    EXPECT_PRED3(near, at(50, 50), (Rgb{128, 128, 128}), 2);
    // A second child takes the road through an offscreen pass, whose colour comes out
    // premultiplied and must be divided back.
    addPicture(*g, solid(10, 10, Red), {10, 10});
    EXPECT_PRED3(near, at(50, 50), (Rgb{128, 128, 128}), 2);
    EXPECT_EQ(at(10, 90), Red);
}

// On the software renderer the grid's cells are warped on the processor, each as a
// rectangle: under a wave that moves them a few pixels it must look as the exact triangles
// do, give or take a pixel; no wave at all, or one the wrong way, must not.
TEST(DrawerGrid, WarpedCellsMatchTrianglesUnderAWave) {
    engine::Engine engine({640, 1136});
    host::TextRenderer text(hosttest::assetDir());
    host::OffscreenCanvas copies(640, 1136, text);
    host::OffscreenCanvas triangles(640, 1136, text);
    triangles.drawer().setExactGrid(true);
    // A checkerboard of 5-pixel squares shows every pixel that lands in the wrong place.
    std::vector<std::uint8_t> board;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const std::uint8_t v = ((x / 5 + y / 5) % 2) != 0 ? 255 : 40;
            board.insert(board.end(), {v, static_cast<std::uint8_t>(255 - v), 128, 255});
        }
    }
    auto scene = engine::Scene::create();
    engine::GridNode* grid = scene->addChild(engine::GridNode::create());
    grid->addChild(std::make_unique<engine::Picture>(
                       engine::Texture::fromPixels("board", 400, 300, board.data())))
        ->setPosition(320, 850);
    // The title's wave, stronger: cells move by up to about four pixels.
    grid->runAction(std::make_unique<engine::WaveEffect>(20.0f, 15, 10, 8, 14.0f));
    engine.runFirstScene(std::move(scene));
    for (int frame = 0; frame < 90; ++frame) engine.frameStep(1.0f / 60);

    copies.draw(engine);
    triangles.draw(engine);
    const auto close = [](std::uint32_t a, std::uint32_t b) {
        for (int shift = 0; shift <= 16; shift += 8) {
            const int d =
                static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
            if (std::abs(d) > 48) return false;
        }
        return true;
    };
    // A warped pixel may stand one pixel from where the triangles put it.
    int missing = 0;
    int covered = 0;
    for (int y = 1; y < 1135; ++y) {
        for (int x = 1; x < 639; ++x) {
            const std::uint32_t a = copies.pixel(x, y);
            if ((a & 0xffffff) == 0) continue;
            ++covered;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx)
                    found = close(a, triangles.pixel(x + dx, y + dy));
            }
            missing += !found;
        }
    }
    EXPECT_GT(covered, 100000);
    // Measured: about 2 % of the pixels miss (cells in steps against SDL's jagged triangle
    // seams); without the wave 16 %, with it reversed 21 %.
    EXPECT_LT(missing, covered / 16) << missing << " of " << covered;
}

// A large picture turned and scaled is drawn to the pixel as SDL draws it from the picture at
// its own size (SDL_RenderCopyExF, which scales it first and then turns it), at the place
// CopyPlacement gives it, over what lies below; also when the drawer turns a copy that it
// scaled before.
TEST(DrawerTurn, LargeTurnedPictureIsDrawnAsSdlDrawsItFromItsOwnSize) {
    constexpr int Side = 400;
    engine::Engine engine({Side, Side});
    host::TextRenderer text(hosttest::assetDir());
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 120; ++x) {
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 2),
                         static_cast<std::uint8_t>((x * y) % 251),
                         static_cast<std::uint8_t>((x + 3 * y) % 256)});
        }
    }
    const auto texture = engine::Texture::fromPixels("turned", 120, 90, rgba.data());
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(Side) * Side * 4, 90);
    for (std::size_t i = 3; i < grey.size(); i += 4) grey[i] = 255;
    auto scene = engine::Scene::create();
    auto below = std::make_unique<engine::Picture>(
        engine::Texture::fromPixels("grey", Side, Side, grey.data()));
    below->setPosition(Side / 2.0f, Side / 2.0f);
    scene->addChild(std::move(below));
    engine::Picture* turned = scene->addChild(std::make_unique<engine::Picture>(texture));
    turned->setPosition(203.5f, 190.25f);
    engine.runFirstScene(std::move(scene));
    engine.frameStep(0);
    host::OffscreenCanvas canvas(Side, Side, text);
    // The picture as SDL takes it, for the drawing to compare with.
    std::vector<std::uint32_t> argb;
    for (std::size_t i = 0; i < rgba.size(); i += 4) argb.push_back(host::toArgb(&rgba[i]));

    struct Case {
        float scale, degrees;
    };
    // Sizes that fall between whole pixels too: SDL cuts the destination's size short.
    for (const Case c : {Case{1.37f, 7.0f}, Case{1.8f, 33.3f}, Case{2.5f, 90.0f},
                         Case{1.37f, 181.7f}, Case{2.05f, 300.0f}, Case{-1.6f, 12.0f},
                         Case{1.3625f, 47.0f}, Case{2.1958f, 163.2f}, Case{-2.1958f, 164.4f}}) {
        turned->setScale(c.scale, std::fabs(c.scale));
        turned->setRotation(c.degrees);
        canvas.draw(engine);

        const host::SurfaceHandle surface{
            SDL_CreateRGBSurfaceWithFormat(0, Side, Side, 32, SDL_PIXELFORMAT_ARGB8888)};
        const host::RendererHandle renderer{SDL_CreateSoftwareRenderer(surface.get())};
        SDL_FillRect(surface.get(), nullptr, 0xff5a5a5au);
        const host::TextureHandle original{SDL_CreateTexture(
            renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 120, 90)};
        SDL_UpdateTexture(original.get(), nullptr, argb.data(), 120 * 4);
        SDL_SetTextureBlendMode(original.get(), SDL_BLENDMODE_BLEND);
        const engine::Affine worldToOutput{1, 0, 0, -1, 0, static_cast<float>(Side)};
        host::TextureCopy place;
        ASSERT_TRUE(host::placeCopy(worldToOutput * turned->nodeToParentTransform(), 120, 90, Side,
                                    Side, place));
        ASSERT_TRUE(place.turned);
        SDL_RenderCopyExF(renderer.get(), original.get(), nullptr, &place.dstF, place.angle,
                          nullptr, place.flip);
        SDL_RenderFlush(renderer.get());

        int differing = 0;
        for (int y = 0; y < Side; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < Side; ++x) differing += canvas.pixel(x, y) != row[x];
        }
        EXPECT_EQ(differing, 0) << "scale " << c.scale << ", " << c.degrees << " degrees";
    }
    EXPECT_GT(canvas.drawer().turnedCopyCount(), 0u) << "drawn from copies at the turned size";
}

TEST_F(DrawerTest, ParticlesAreDrawnAtTheirPlacesInTheSystem) {
    hosttest::ScratchDir scratch;
    std::ofstream(scratch / "one.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>1</real>
<key>duration</key><real>-1</real>
<key>particleLifespan</key><real>10</real>
<key>speed</key><real>0</real>
<key>startParticleSize</key><real>16</real>
<key>finishParticleSize</key><real>16</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0</real>
<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>1</real>
<key>finishColorRed</key><real>1</real><key>finishColorGreen</key><real>0</real>
<key>finishColorBlue</key><real>0</real><key>finishColorAlpha</key><real>1</real>
</dict></plist>
)";
    engine.textureCache().setAssetRoot(scratch.path());
    backdrop(White);
    auto system = engine::ParticleSystem::create("one.plist");
    ASSERT_TRUE(system->isValid());
    system->setPosition(30, 70);
    scene->addChild(std::move(system));
    engine.frameStep(1.0f / 60);
    EXPECT_EQ(at(30, 30), Red);  // untextured particles are coloured squares
    EXPECT_EQ(at(30, 40), White);
    EXPECT_EQ(at(50, 50), White);
}

TEST_F(DrawerTest, LabelTakesItsLaidOutSizeAndDrawsItsColour) {
    const std::string font = "Arial Bold.ttf";
    auto label = engine::TextLabel::create("HH", font, 40);
    label->setColor({255, 0, 0});
    const engine::Size size = label->contentSize();
    // What SDL_ttf lays out: wide letters take more room than narrow ones, which the
    // engine's estimate of 0.6 em a letter does not know.
    EXPECT_GT(size.width, 1.5f * engine::TextLabel::create("ii", font, 40)->contentSize().width);
    EXPECT_NEAR(size.height, 46, 6);

    backdrop(White);
    label->setPosition(50, 50);
    engine::TextLabel* l = scene->addChild(std::move(label));
    int red = 0;
    canvas.draw(engine);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const std::uint32_t p = canvas.pixel(x, y);
            if (p == 0xffff0000u) ++red;
        }
    }
    EXPECT_GT(red, 100);
    l->setVisible(false);
    EXPECT_EQ(at(50, 50), White);
}

TEST_F(DrawerTest, LabelOutlineSurroundsTheText) {
    auto label = engine::TextLabel::create("I", "Arial Bold.ttf", 40);
    const float plain = label->contentSize().width;
    label->setColor({255, 255, 255});
    label->enableOutline({0, 0, 255, 255}, 3);
    EXPECT_FLOAT_EQ(label->contentSize().width, plain + 6);
    backdrop(Black);
    label->setPosition(50, 50);
    scene->addChild(std::move(label));
    canvas.draw(engine);
    bool blue = false;
    for (int x = 0; x < Size && !blue; ++x) blue = canvas.pixel(x, 50) == 0xff0000ffu;
    EXPECT_TRUE(blue);
}

// Copies that repeat frame after frame at the bottom of the drawing are kept as one
// picture; whatever changes under it must show at once, as a fresh drawer draws it.
TEST_F(DrawerTest, BackdropKeepsRepeatedLayersAndLetsGoOfThemWhenTheyChange) {
    backdrop(White);
    engine::Picture* rays = addPicture(*scene, halves(100, 100, Red, Blue), {50, 50});
    rays->setOpacity(100);
    engine::Picture* moving = addPicture(*scene, solid(10, 10, Black), {20, 20});
    // Frame 1 finds the repeat, frame 2 keeps it, frames 3 and 4 draw with it.
    for (int frame = 0; frame < 5; ++frame) {
        moving->setPosition(20.0f + static_cast<float>(frame) * 10, 20);
        canvas.draw(engine);
        EXPECT_TRUE(matchesFreshDrawing()) << "frame " << frame;
    }
    EXPECT_EQ(canvas.drawer().backdropCopyCount(), 2u);  // the white and the rays

    rays->setOpacity(200);
    canvas.draw(engine);
    EXPECT_TRUE(matchesFreshDrawing());
    EXPECT_EQ(canvas.drawer().backdropCopyCount(), 0u);
    rays->setOpacity(100);
    canvas.draw(engine);
    EXPECT_TRUE(matchesFreshDrawing());
    rays->setVisible(false);
    canvas.draw(engine);
    EXPECT_TRUE(matchesFreshDrawing());
    EXPECT_EQ(at(80, 80), White);
}

// The backdrop also keeps still copies that come after a moving one, as long as the moving
// one covers none of them; a frame drawn with it must show what a fresh drawer shows, also
// when the moving copy comes over a kept one, and a copy that changed lately is not kept.
TEST_F(DrawerTest, BackdropKeepsStillCopiesAfterAMovingOneThatCoversNoneOfThem) {
    backdrop(White);
    engine::Picture* moving = addPicture(*scene, solid(10, 10, Black), {10, 80});
    engine::Picture* still = addPicture(*scene, halves(30, 30, Red, Blue), {70, 30});
    still->setOpacity(180);
    const auto drawFrames = [&](int count, float fromX, float fromY, float stepX, float stepY) {
        for (int frame = 0; frame < count; ++frame) {
            moving->setPosition(fromX + stepX * static_cast<float>(frame),
                                fromY + stepY * static_cast<float>(frame));
            canvas.draw(engine);
            EXPECT_TRUE(matchesFreshDrawing()) << "frame " << frame;
        }
    };
    drawFrames(5, 10, 80, 2, 0);
    EXPECT_EQ(canvas.drawer().backdropCopyCount(), 2u)
        << "the white and the halves, not the square";
    // The square comes down over the halves: the backdrop goes, the pixels stay right.
    drawFrames(8, 70, 70, 0, -5);
    EXPECT_EQ(canvas.drawer().backdropCopyCount(), 0u);
    // Copies that changed lately are not kept, even when they have been still since: here
    // the square (it moved) and the halves (their opacity).
    moving->setPosition(10, 80);
    still->setOpacity(200);
    drawFrames(40, 10, 80, 0, 0);
    EXPECT_EQ(canvas.drawer().backdropCopyCount(), 1u) << "the white alone";
    EXPECT_EQ(at(60, 70), (Rgb{255, 55, 55}));
}

// A backdrop may stand for still copies after moving particles (a shade over bursts): the
// output as it was before the particles is kept too and put back where they fall, and the
// particles and the kept copies over them are drawn again there. Each frame must be what a
// fresh drawer draws, also when a copy over the particles is scaled (not kept: a part of it
// would not be drawn as the whole is) and when the particles come under another kept copy.
TEST_F(DrawerTest, BackdropKeepsStillCopiesOverMovingParticles) {
    hosttest::ScratchDir scratch;
    std::ofstream(scratch / "spray.plist") << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><real>30</real>
<key>duration</key><real>-1</real>
<key>particleLifespan</key><real>0.6</real>
<key>angleVariance</key><real>180</real>
<key>speed</key><real>60</real>
<key>startParticleSize</key><real>7</real>
<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.5</real>
<key>startColorBlue</key><real>0</real><key>startColorAlpha</key><real>0.7</real>
<key>finishColorRed</key><real>0</real><key>finishColorGreen</key><real>0.5</real>
<key>finishColorBlue</key><real>1</real><key>finishColorAlpha</key><real>0.3</real>
</dict></plist>
)";
    engine.textureCache().setAssetRoot(scratch.path());
    backdrop(White);
    engine::Picture* halvesOver = addPicture(*scene, halves(60, 60, Red, Blue), {40, 60});
    auto made = engine::ParticleSystem::create("spray.plist");
    ASSERT_TRUE(made->isValid());
    made->setPosition(45, 55);
    engine::ParticleSystem* spray = scene->addChild(std::move(made), 5);
    addPicture(*scene, solid(Size, Size, Black, 110), {50, 50}, 10);
    engine::Picture* scaled = addPicture(*scene, solid(10, 10, Blue, 160), {70, 30}, 11);
    scaled->setScale(2.5f);
    const auto drawFrames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            engine.frameStep(1.0f / 60);
            canvas.draw(engine);
            EXPECT_EQ(pixelsUnlikeAFreshDrawing(), 0) << "frame " << frame;
        }
    };
    drawFrames(40);
    EXPECT_EQ(canvas.drawer().backdropCopyCount(), 3u) << "the white, the halves, the shade";
    EXPECT_EQ(canvas.drawer().backdropCopiesOverBatches(), 1u) << "the shade";
    // The particles go under the halves, which are drawn at their own size too.
    spray->setLocalZOrder(-1);
    drawFrames(40);
    EXPECT_EQ(canvas.drawer().backdropCopiesOverBatches(), 2u) << "the halves and the shade";
    // Scaled, the halves over the particles are not kept, nor the shade over them.
    halvesOver->setScale(1.5f);
    drawFrames(40);
    EXPECT_EQ(canvas.drawer().backdropCopyCount(), 1u) << "the white";
    // No particles: every still copy may be kept, at its own size or not.
    spray->setVisible(false);
    drawFrames(70);
    EXPECT_EQ(canvas.drawer().backdropCopyCount(), 4u);
    EXPECT_EQ(canvas.drawer().backdropCopiesOverBatches(), 0u);
}

TEST_F(DrawerTest, SdlCopyGoesWhenItsPictureHasGone) {
    engine::Picture* p = addPicture(*scene, solid(10, 10, Red), {50, 50});
    canvas.draw(engine);
    EXPECT_EQ(canvas.drawer().textures().size(), 1u);
    p->removeFromParent();
    engine.frameStep(0);  // the node dies at the end of the step
    canvas.draw(engine);
    EXPECT_EQ(canvas.drawer().textures().size(), 0u);
}

TEST_F(DrawerTest, StatisticsShowOnlyWhenTurnedOn) {
    backdrop(Black);
    const auto bottomLeftLit = [&] {
        canvas.draw(engine);
        for (int y = Size - 12; y < Size; ++y) {
            for (int x = 0; x < 40; ++x) {
                if ((canvas.pixel(x, y) & 0xffffff) > 0x808080) return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(bottomLeftLit());
    engine.setStatisticsDisplayed(true);
    EXPECT_TRUE(bottomLeftLit());
}

TEST_F(DrawerTest, ScreenshotHoldsTheDrawnPixels) {
    hosttest::ScratchDir scratch;
    backdrop(White);
    addPicture(*scene, halves(40, 20, Red, Blue), {50, 50})->setRotation(30);
    canvas.draw(engine);
    std::string error;
    ASSERT_TRUE(canvas.writePng(scratch / "shot.png", error)) << error;
    const testsupport::Image image = testsupport::readPng(scratch / "shot.png");
    ASSERT_EQ(image.width, Size);
    ASSERT_EQ(image.height, Size);
    for (int y = 0; y < Size; ++y) {
        for (int x = 0; x < Size; ++x) {
            const std::uint32_t p = canvas.pixel(x, y);
            const auto q = image.at(x, y);
            ASSERT_EQ((Rgb{q.r, q.g, q.b}),
                      (Rgb{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                           static_cast<int>(p & 0xff)}))
                << "at " << x << ", " << y;
            ASSERT_EQ(q.a, 255);
        }
    }
}

TEST_F(DrawerTest, ScreenshotIntoMissingFolderFailsAndLeavesNothing) {
    hosttest::ScratchDir scratch;
    canvas.draw(engine);
    std::string error;
    EXPECT_FALSE(canvas.writePng(scratch / "missing" / "shot.png", error));
    EXPECT_NE(error.find((scratch / "missing" / "shot.png").string()), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(scratch / "missing"));
}

TEST_F(DrawerTest, ScreenshotReplacesAnOldFileWhole) {
    hosttest::ScratchDir scratch;
    std::ofstream(scratch / "shot.png") << std::string(10 * 1024 * 1024, 'x');
    backdrop(Red);
    canvas.draw(engine);
    std::string error;
    ASSERT_TRUE(canvas.writePng(scratch / "shot.png", error)) << error;
    EXPECT_LT(std::filesystem::file_size(scratch / "shot.png"), 100 * 1024u);
    EXPECT_EQ(testsupport::readPng(scratch / "shot.png").at(0, 0).r, 255);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                            std::filesystem::directory_iterator{}),
              1);  // no temporary left beside it
}

}  // namespace
