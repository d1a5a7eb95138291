// The drawer on the game's own screens, played through at a window that scales every picture:
// the title, the level map, an activity in play with its side buttons moving and bursts, the
// completion popup with two bursts, and the next activity after its Next.
//
// Each frame as a drawer that has drawn every frame before draws it (its kept backdrop, its
// copies, its work on the decode threads) must be the same to the pixel as a fresh drawer
// draws it; and the frames must hash to what the drawer drew before it kept more than the
// first still pictures and before it prepared pictures on the decode threads (the table below,
// taken from that drawer; PM_PRINT_FRAME_HASHES=1 prints the table of the drawer at hand).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "activities/ActivityScene.hpp"
#include "app/SceneManager.hpp"
#include "engine/Engine.hpp"
#include "screens/LevelScreen.hpp"
#include "screens/ScreenFrame.hpp"
#include "sdl/OffscreenCanvas.hpp"
#include "sdl/TextRenderer.hpp"
#include "support/DrawnGame.hpp"
#include "support/Taps.hpp"

namespace {

constexpr int Width = 540;
constexpr int Height = 960;
constexpr float Frame = 1.0f / 60.0f;
// Every this many frames a fresh drawer draws the frame too, and its hash is taken.
constexpr int CheckEvery = 6;

// FNV-1a over the rows of the frame.
std::uint64_t hashOf(const host::OffscreenCanvas& canvas) {
    std::uint64_t hash = 14695981039346656037ull;
    for (int y = 0; y < canvas.height(); ++y) {
        // Rows are found by the pitch, but only width times 4 bytes of each are hashed, so padding
        // at the end of a row never enters the hash.
        const auto* row = reinterpret_cast<const std::uint8_t*>(canvas.pixels()) +
                          static_cast<std::ptrdiff_t>(y) * canvas.pitch();
        for (int i = 0; i < canvas.width() * 4; ++i) {
            // The byte is mixed in before the multiplication, as FNV-1a has it. The product wraps
            // modulo 2^64, which is defined for an unsigned type and is part of the hash.
            hash ^= row[i];
            hash *= 1099511628211ull;
        }
    }
    return hash;
}

// The hashes of the checked frames, in the order they are drawn, from the drawer as it was.
const std::vector<std::uint64_t> EarlierHashes = {
    0xd21c0ff5236a0e02ull, 0x70c33f4a767d3ce5ull, 0xfedea3fcf82683d1ull, 0x9ef68b33d7f0132full,
    0xa3e6a3417e443e96ull, 0x6da10258b8a8f131ull, 0x1cbe93589195ed4eull, 0x7c71f700d02def99ull,
    0xa8dedbfcebfa2e13ull, 0xc976bbb765244f2eull, 0xc951dbb9f2ac1646ull, 0x0245f9a22e1d90ceull,
    0xa81dd8e3d39253cbull, 0x857eac412d902ed8ull, 0x3ec4f07ae7396c9full, 0xa3764964bf656fbaull,
    0x3c8304933fcc8ac5ull, 0xa63c1c2c223b7707ull, 0xf2abc67e12f60672ull, 0xacb059b0de061f62ull,
    0x862cbe8043dedd27ull, 0x0ee80050c60697aeull, 0xec6cc47a189dc06dull, 0xf8647ad50c62905aull,
    0x3ad16e0d09f56636ull, 0x08be8ea52f98815aull, 0x08be8ea52f98815aull, 0x08be8ea52f98815aull,
    0x08be8ea52f98815aull, 0x08be8ea52f98815aull, 0xd432082a1a0f23fbull, 0xef15b30d16ed7d05ull,
    0x9788c32a59596623ull, 0xb28ce35f63624481ull, 0xc652e092ffb49f83ull, 0x621c1ac0f690dfe8ull,
    0x621c1ac0f690dfe8ull, 0x621c1ac0f690dfe8ull, 0x621c1ac0f690dfe8ull, 0x621c1ac0f690dfe8ull,
    0x49429da4f13420e6ull, 0xf453ae12d261afb8ull, 0xb196e9670d3dbd27ull, 0x79d615182bcfaf05ull,
    0x05a8c8adcc1c0573ull, 0xcf235cc4e6d6eaecull, 0xcf235cc4e6d6eaecull, 0xcf235cc4e6d6eaecull,
    0x23560141d245ed74ull, 0x23560141d245ed74ull, 0xf69621bf19801507ull, 0xbcc5af02cb7815acull,
    0x756a6e776d64f87bull, 0xec00e5387ee37b09ull, 0x75bcf79005acb07cull, 0xa24f9ca675654299ull,
    0x6b88a7b5f0d72440ull, 0xb24792e0e42088f1ull, 0x37d06e173fc5fff9ull, 0xa26229bd3d3c3ec1ull,
    0x81275349152ca67full, 0xf11402118ed97c65ull, 0xc3523c6858f50ea9ull, 0x9ebdd24715c77b35ull,
    0x5a619e6f45fbe936ull, 0x13babdc70f9315f4ull, 0xef8b33295efc9c5full, 0x122e689f73dbdbecull,
    0xa9cd0d09674397c3ull, 0xba85988ab9bec205ull, 0x83d08b212bfcea25ull, 0xcefb8e399a54fc49ull,
    0xc7b4c1249bfa7656ull, 0x946100bc1c33e5b2ull, 0xa3f47b003d0ddbbbull, 0x22debf378255e834ull,
    0xb7d5be99fc2dcbd0ull, 0x39b85d1335c34e64ull, 0xfa607aa0e0645b90ull, 0x553e1aeea4ab1689ull,
    0xd8c80320d82c7b28ull, 0x76f77436f24b403dull, 0x3f450b50f64045f1ull, 0x85470ef40d9761faull,
    0xc2d260fbebcd8206ull, 0x314190b81c08f8abull, 0xf85d1f8397f9d712ull, 0x18577dc121811460ull,
    0xf5aa8a309d8d0413ull, 0x8be7f302d9a48836ull, 0x7abc8a6a34ababf2ull, 0x8cd905d46aa680f1ull,
    0x00037468427135b3ull, 0xe9594af6496f8071ull, 0xfbb0aefb68b1e8b3ull, 0x5efc007df54f73deull,
    0x49b750de301e84a4ull, 0xbe19c8b61e1b02bdull, 0x12bfd506a7b81bb5ull, 0x84492248c6773c51ull,
    0xcda7017d39ec56b3ull, 0xe0faf3dbcdef0749ull, 0x28d2fee6c274ffa1ull, 0xbc54f0df3c817dc2ull,
    0xe472bb57bedbcb06ull, 0xb457747ca0c2bb77ull, 0x25a3647532ab8f41ull, 0x7790d8f09ec89235ull,
    0xf67f60bbb2804876ull, 0x12e03a307ec1e4d6ull, 0xcdf8e07203adab9eull, 0xcc5596ced2696a41ull,
    0x66f5daf54ccb80d4ull, 0x106a029b8a3ed4a7ull, 0xcd9da567df6ee43bull, 0xbc07cb42d2f7c1d3ull,
    0xa6727d7c895e02c5ull, 0x9fa58fef8a5dbe42ull, 0x5ff85bbf5a819ff5ull, 0xde6898b8dc1011e2ull,
    0xa2522f2c13bf673full, 0xa1c1fb312d2274e0ull, 0x14fc61023e64c5d0ull, 0xa7d4cd800ffe781dull,
    0xaf5c64c4488e0dc8ull, 0xbaefd1518c241fe6ull, 0x6208971b03c6ddaaull, 0x796a3ffb3eb6cc1full,
    0xe1c088cd6ab9f095ull, 0x5ebdbeb24fa22b73ull, 0x5ae6a27c961488fbull, 0x68822044d8d6c740ull,
    0x1c73646ac6ac9431ull, 0x5f982c5b9c51f13aull, 0xf717993d1a266d70ull, 0xc2d35339a9ee89f7ull,
    0xd1e37a506167f74bull, 0x32eb45a7352f817eull, 0x9a3e7f8702d5b1eaull, 0x8f284f48e412df1dull,
    0x51c0efe8bb3651dcull, 0xfe4c543fe2da1ebcull, 0x2caf95fa6caa0935ull, 0x1334476a3a962b58ull,
    0xb3235f8c4ea44081ull, 0xe53e7cfa4cbc19deull, 0x107fe741e2b1b2a6ull, 0x975ab19d1bb7550eull,
    0xca480f06d68bc5cdull, 0xe0e36137fdd7f394ull, 0x2698d68f5158f51full, 0xcb5b4232fb9ad655ull,
    0x795bd2b8c85e4e33ull, 0x0698d49d55902e42ull, 0x0d4d339577e24575ull, 0xcf30d84dc34cffe9ull,
    0xe67803096d96f3e1ull, 0x72a31039302323afull, 0x26e1fdb619a47406ull, 0xf9a85c798cc179a1ull,
    0x74539fda32bdd6deull, 0x427d64fa195d3812ull, 0x41035057830dd793ull, 0xdfa3b925f9013daeull,
    0xdfa3b925f9013daeull, 0xdfa3b925f9013daeull, 0xdfa3b925f9013daeull, 0xdfa3b925f9013daeull,
    0xdfa3b925f9013daeull, 0xdfa3b925f9013daeull, 0xdfa3b925f9013daeull, 0x28bab3d91e9668b6ull,
    0x28bab3d91e9668b6ull, 0x28bab3d91e9668b6ull, 0xdfa3b925f9013daeull, 0xdfa3b925f9013daeull,
    0xdfa3b925f9013daeull, 0xdfa3b925f9013daeull, 0xcafd06eb43f2ce91ull, 0xc0f04480aee7d199ull,
    0x7dec1a04fc3bbaf9ull, 0xe594da145ad7b977ull, 0x630e188feea6add7ull, 0xe533638275ed0e87ull,
    0x674bb8f30312c055ull, 0x9a8c73cd8dcae1b5ull, 0x742c2d44590db6b3ull, 0x97444bfc7845b63dull,
    0x4770eb83d1abb26dull, 0x69cebdd417e26cffull, 0xca785ef4d6a57318ull, 0x874ff990fb5d4cf8ull,
    0x734c7cd35ebc7275ull, 0xe8c85bc0dc22a172ull, 0x42ce01d16151a7e7ull, 0xf1af63aa31ee5ff5ull,
    0xe58e93409cc7f7b1ull, 0xc65ae14c0f04a4e4ull, 0xe2f179e283a8601eull, 0xc0cafc742844862full,
    0x17c609884bdae9a3ull, 0xfe1b363770d5ca39ull, 0x747da17d6285fca0ull, 0x8d34a25147fcc484ull,
};

// The fixture keeps one canvas through the whole test. Each frame goes onto it, so whatever it
// keeps from earlier frames is at work when a checked frame is compared with a canvas that has no
// past.
class DrawnScreens : public ::testing::Test, protected testsupport::DrawnGame {
protected:
    DrawnScreens() : DrawnGame(Width, Height, PM_TEST_ASSET_DIR, 7) {}

    // One frame stepped and drawn; every CheckEvery-th also by a fresh drawer, and hashed.
    void frame() {
        // Step first, then draw, on every frame, also on those that are not checked. Skipping the
        // draw on unchecked frames would give the long-lived canvas a shorter past and leave its
        // kept pictures untried.
        engine.frameStep(Frame);
        canvas.draw(engine);
        if (++frames % CheckEvery != 0) return;
        // The fresh canvas is made anew for each check and has the size of the kept one, so the
        // loops below compare whole frames. The engine is not stepped between the two draws, so
        // both show the same state.
        host::OffscreenCanvas fresh(Width, Height, text);
        fresh.draw(engine);
        int differing = 0;
        for (int y = 0; y < Height; ++y) {
            // A comparison adds 0 or 1, so this counts all the differing pixels of the frame, and
            // the failure tells a stray pixel from a wrong picture.
            for (int x = 0; x < Width; ++x) differing += canvas.pixel(x, y) != fresh.pixel(x, y);
        }
        // EXPECT rather than ASSERT: a difference is reported and the run goes on, so the list of
        // hashes still reaches its full length for the table.
        EXPECT_EQ(differing, 0) << "frame " << frames << " (" << where << ")";
        // The hash is of the kept canvas. The comparison above ties it to the fresh one, so the
        // table speaks for both.
        hashes.push_back(hashOf(canvas));
    }
    // `before` runs ahead of each step, so a tap or burst made in it is already there when that
    // frame is stepped and drawn. An empty function means nothing to do.
    void frames_(int count, const std::function<void()>& before = {}) {
        for (int i = 0; i < count; ++i) {
            if (before) before();
            frame();
        }
    }

    template <class Screen>
    Screen* screen() const {
        return testsupport::runningScreen<Screen>(engine);
    }
    void tap(const engine::Node& node) { testsupport::tapNode(engine, node); }

    // Counts through all phases and is never reset. The 150 title frames give checks 0 to 24 and
    // the 30 of the level map checks 25 to 29, so one frame more or less in an early phase shifts
    // every later check.
    int frames = 0;
    const char* where = "";
    std::vector<std::uint64_t> hashes;
};

TEST_F(DrawnScreens, EveryFrameAsAFreshDrawerDrawsItAndAsTheDrawerDrewItBefore) {
    where = "title";
    SceneManager::OnMainMenu();
    frames_(150);

    where = "level map";
    SceneManager::OnLevelScreen();
    frames_(30);

    where = "activity in play";
    SceneManager::OnPlayArea();
    frames_(2);
    // The activity is looked up once its two frames have run. The test stops here if it is not the
    // running screen, since everything below uses the pointer.
    auto* activity = screen<ActivityScene>();
    ASSERT_NE(activity, nullptr);
    // Taken after those two frames, and in engine time, so the 2.0 seconds below do not depend on
    // how fast the test machine draws.
    const double start = engine.time();
    const engine::Vec2 burstAt =
        GetPositionMinCompass({232.0f, 913.0f}, activity->scaleX, activity->scaleMin);
    frames_(240, [&] {
        // No flag limits this to one time: each frame on which the listener is enabled more than
        // 2.0 seconds after `start` taps and bursts again. At 1/60 second a frame that leaves
        // about the first 120 of the 240 frames undisturbed.
        if (activity->touchListener->isEnabled() && engine.time() - start > 2.0) {
            tap(*activity->settingsButton);
            activity->CallPartical(burstAt, "explosion_0.plist");
        }
    });

    where = "popup";
    for (int matched = 1; matched <= SlotCount; ++matched) {
        const auto slot = [&] {
            // The target counts from 1 and the vectors from 0, so target 3 is slot 2. A target of
            // 0 is raised to 1 first; without that the cast would turn -1 into a huge index. The
            // lambda reads the target anew on each call, as it changes from match to match.
            return static_cast<std::size_t>(std::max(activity->targetNumber, 1) - 1);
        };
        // Waits at most 300 frames, five seconds of play, until the game takes touches, has a
        // target and shows that target's box. The test for 0 stands before the box is looked up.
        // If the wait runs out the tap still happens, and the matched count below reports it.
        // These frames are drawn and checked like the others, so the length of the wait moves the
        // table too.
        for (int i = 0;
             i < 300 && !(activity->touchListener->isEnabled() && activity->targetNumber != 0 &&
                          activity->pinkBoxes[slot()]->isVisible());
             ++i) {
            frame();
        }
        tap(*activity->smallPictures[slot()]);
        ASSERT_EQ(activity->matchedCount, matched);
    }
    // The popup is waited for in the same bounded way, and the ASSERT after it keeps a null popup
    // from being played on.
    for (int i = 0; i < 300 && activity->popupMenu == nullptr; ++i) frame();
    ASSERT_NE(activity->popupMenu, nullptr);
    const engine::Vec2 mirrored =
        GetPositionMinCompass({DesignWidth - 232.0f, 913.0f}, activity->scaleX, activity->scaleMin);
    // The count is tested before it is raised, so within the 120 frames the pair of bursts starts
    // at counts 0 and 90: ahead of the first frame and again ahead of the 91st.
    int burstFrames = 0;
    frames_(120, [&] {
        if (burstFrames++ % 90 == 0) {
            activity->CallPartical(burstAt, "explosion_0.plist");
            activity->CallPartical(mirrored, "explosion_0.plist");
        }
    });

    where = "next activity";
    // `activity` belongs to the screen being left, so after this tap the running screen is looked
    // up anew instead of going through the old pointer.
    tap(*activity->nextItem);
    frames_(30);
    EXPECT_NE(screen<Alphabets>(), nullptr);

    // Printed before the comparison, because the ASSERT on the sizes would leave the test and no
    // new table would come out. The cast makes the argument fit %llx whatever type the 64-bit
    // integer is.
    if (std::getenv("PM_PRINT_FRAME_HASHES") != nullptr) {
        for (std::size_t i = 0; i < hashes.size(); ++i) {
            std::printf("0x%016llxull,%s", static_cast<unsigned long long>(hashes[i]),
                        i % 3 == 2 ? "\n" : " ");
        }
        std::printf("\n");
    }
    // The sizes must agree before the table is indexed. With a check every 6 frames, its 204
    // entries stand for a run of 1224 to 1229 frames.
    ASSERT_EQ(hashes.size(), EarlierHashes.size());
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        // Entry i belongs to frame (i + 1) * 6, so entry 30 is frame 186. All the mismatches are
        // listed, and the first shows where the drawing began to differ.
        EXPECT_EQ(hashes[i], EarlierHashes[i]) << "checked frame " << i;
    }
}

}  // namespace
