/*
 * Checks what the recording audio player keeps of the calls made to it: their order and arguments,
 * the ids it gives to effects and whether music counts as playing. The music rules stand in a
 * table of calls with the state expected after each one. The silent player goes through the same
 * table, so that both have to give the same answers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/AudioPlayer.hpp"

namespace {

using engine::AudioCall;
using Op = AudioCall::Op;

TEST(RecordingAudioPlayerTest, RecordsEveryCallInOrderWithItsArguments) {
    engine::RecordingAudioPlayer player;
    player.playMusic("music.mp3", true);
    player.playEffect("pop.wav", false, 1.5f, -0.25f, 0.75f);
    player.pauseMusic();
    player.stopAllEffects();
    player.resumeMusic();
    player.playEffect("pop.wav", true, 1.0f, 0.0f, 1.0f);

    // Whole calls are compared, so the fields left out here have to hold their defaults: a pause
    // or a stop carries an empty name, and playMusic sets nothing beyond its name and loop flag.
    const std::vector<AudioCall> expected = {
        {Op::PlayMusic, "music.mp3", true},
        {Op::PlayEffect, "pop.wav", false, 1.5f, -0.25f, 0.75f},
        {Op::PauseMusic, ""},
        {Op::StopAllEffects, ""},
        {Op::ResumeMusic, ""},
        {Op::PlayEffect, "pop.wav", true, 1.0f, 0.0f, 1.0f},
    };
    EXPECT_EQ(player.calls(), expected);

    player.clearCalls();
    EXPECT_TRUE(player.calls().empty());
    EXPECT_TRUE(player.isMusicPlaying()) << "clearing the record leaves the music alone";
}

TEST(RecordingAudioPlayerTest, EffectIdsCountUpFromOne) {
    engine::RecordingAudioPlayer player;
    EXPECT_EQ(player.playEffect("a.wav", false, 1, 0, 1), 1u);
    EXPECT_EQ(player.playEffect("b.wav", false, 1, 0, 1), 2u);
    player.stopAllEffects();
    player.clearCalls();
    // Neither stopping the effects nor clearing the record starts the ids again, so an id is not
    // given to a second effect of the same player.
    EXPECT_EQ(player.playEffect("a.wav", false, 1, 0, 1), 3u);
}

// Each case: the music calls made in order, and whether music plays after each one.
struct MusicCase {
    const char* name;
    std::vector<Op> ops;
    // Read with the same index as ops, so it needs an entry for each call.
    std::vector<bool> playingAfter;
};

TEST(RecordingAudioPlayerTest, MusicPlaysAfterPlayOrResumeAndNotAfterPause) {
    const MusicCase cases[] = {
        {"play", {Op::PlayMusic}, {true}},
        {"play pause resume",
         {Op::PlayMusic, Op::PauseMusic, Op::ResumeMusic},
         {true, false, true}},
        {"resume with nothing started", {Op::ResumeMusic}, {false}},
        {"pause then resume before any play", {Op::PauseMusic, Op::ResumeMusic}, {false, false}},
        {"pause twice, resume once",
         {Op::PlayMusic, Op::PauseMusic, Op::PauseMusic, Op::ResumeMusic},
         {true, false, false, true}},
        {"play while paused", {Op::PlayMusic, Op::PauseMusic, Op::PlayMusic}, {true, false, true}},
        {"effects leave music alone",
         {Op::PlayMusic, Op::PlayEffect, Op::StopAllEffects},
         {true, true, true}},
    };
    // The silent player models the music as the recording one does, keeping no calls.
    for (const MusicCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SilentAudioPlayer silent;
        engine::RecordingAudioPlayer recording;
        // The casts give the list one element type, which the loop needs to go through two
        // different classes.
        for (engine::AudioPlayer* player : {static_cast<engine::AudioPlayer*>(&silent),
                                            static_cast<engine::AudioPlayer*>(&recording)}) {
            EXPECT_FALSE(player->isMusicPlaying());
            for (std::size_t i = 0; i < c.ops.size(); ++i) {
                switch (c.ops[i]) {
                    case Op::PlayMusic:
                        player->playMusic("music.mp3", true);
                        break;
                    case Op::PauseMusic:
                        player->pauseMusic();
                        break;
                    case Op::ResumeMusic:
                        player->resumeMusic();
                        break;
                    case Op::PlayEffect:
                        player->playEffect("pop.wav", false, 1, 0, 1);
                        break;
                    case Op::StopAllEffects:
                        player->stopAllEffects();
                        break;
                }
                EXPECT_EQ(player->isMusicPlaying(), c.playingAfter[i]) << "after call " << i;
            }
        }
        // A call counts even when it changes nothing, such as a resume with nothing started.
        EXPECT_EQ(recording.calls().size(), c.ops.size());
    }
}

}  // namespace
