// The mixer backend on SDL's dummy sound device: no sound card needed, real decoding.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HostProgram.hpp"
#include "engine/Log.hpp"
#include "sdl/SdlAudioPlayer.hpp"

namespace {

class SdlAudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The sink goes in before open(), so that a failure to open leaves its reason in lines for
        // the assertion below.
        previous = engine::setLogSink(
            [this](engine::LogPriority, std::string_view tag, std::string_view text) {
                lines.push_back(std::string(tag) + ": " + std::string(text));
            });
        player = host::SdlAudioPlayer::open(hosttest::assetDir());
        ASSERT_NE(player, nullptr) << (lines.empty() ? "" : lines.back());
    }
    void TearDown() override {
        // The player goes first, while its log lines still have a sink. The sink captures this
        // fixture, so the previous one must be back before the fixture is destroyed.
        player.reset();
        engine::setLogSink(previous);
    }

    std::unique_ptr<host::SdlAudioPlayer> player;
    std::vector<std::string> lines;
    engine::LogSink previous;
};

TEST_F(SdlAudioPlayerTest, MusicIsPlayingOnlyWhileStartedAndNotPaused) {
    EXPECT_FALSE(player->isMusicPlaying());
    player->resumeMusic();  // nothing started: nothing to resume
    EXPECT_FALSE(player->isMusicPlaying());
    // A WAV file named .mp3: read by its content.
    player->playMusic("MainSound.mp3", true);
    EXPECT_TRUE(player->isMusicPlaying());
    player->pauseMusic();
    EXPECT_FALSE(player->isMusicPlaying());
    player->resumeMusic();
    EXPECT_TRUE(player->isMusicPlaying());
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(lines.empty()) << lines.front();
}

TEST_F(SdlAudioPlayerTest, StoppingEffectsLeavesTheMusic) {
    player->playMusic("MainSound.mp3", true);
    const unsigned a = player->playEffect("PlayButton.mp3", false, 1, 0, 1);
    const unsigned b = player->playEffect("Wrong_tap.wav", true, 1, -1, 0.5f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);  // each on a channel of its own
    player->stopAllEffects();
    // Music and effects stop separately: stopAllEffects ends both sounds above but must not reach
    // the track.
    EXPECT_TRUE(player->isMusicPlaying());
}

TEST_F(SdlAudioPlayerTest, MissingSoundGivesOneLineNamingItAndNoId) {
    EXPECT_EQ(player->playEffect("Nothing.mp3", false, 1, 0, 1), 0u);
    EXPECT_EQ(player->playEffect("Nothing.mp3", false, 1, 0, 1), 0u);
    // Both calls return 0, the value for no sound, but the second adds no line: a sound requested
    // again and again must not flood the log.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find("Nothing.mp3"), std::string::npos) << lines.front();
    player->playMusic("NoMusic.mp3", true);
    EXPECT_FALSE(player->isMusicPlaying());
    // The missing music adds one line of its own to the one from the effect.
    EXPECT_EQ(lines.size(), 2u);
}

}  // namespace
