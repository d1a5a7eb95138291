/*
 * Players without real sound: the silent one keeps two music flags and a counter for effect ids,
 * and the recording one appends a call to calls_ before handing it on to the silent one, so its
 * ids and music state follow the same rules.
 */
#include "engine/AudioPlayer.hpp"

namespace engine {

unsigned SilentAudioPlayer::playEffect(const std::string&, bool, float, float, float) {
    return nextId_++;
}

void SilentAudioPlayer::playMusic(const std::string&, bool) {
    musicStarted_ = true;
    musicPlaying_ = true;
}

void SilentAudioPlayer::pauseMusic() { musicPlaying_ = false; }

// Resuming before any music was started has nothing to resume.
void SilentAudioPlayer::resumeMusic() { musicPlaying_ = musicStarted_; }

unsigned RecordingAudioPlayer::playEffect(const std::string& file, bool loop, float pitch,
                                          float pan, float gain) {
    calls_.push_back({AudioCall::Op::PlayEffect, file, loop, pitch, pan, gain});
    return SilentAudioPlayer::playEffect(file, loop, pitch, pan, gain);
}

void RecordingAudioPlayer::stopAllEffects() {
    // Recorded and no more: nextId_ stays as it is, so ids handed out before the stop are not
    // given out again.
    calls_.push_back({AudioCall::Op::StopAllEffects, {}});
}

void RecordingAudioPlayer::playMusic(const std::string& file, bool loop) {
    calls_.push_back({AudioCall::Op::PlayMusic, file, loop});
    SilentAudioPlayer::playMusic(file, loop);
}

void RecordingAudioPlayer::pauseMusic() {
    calls_.push_back({AudioCall::Op::PauseMusic, {}});
    SilentAudioPlayer::pauseMusic();
}

void RecordingAudioPlayer::resumeMusic() {
    calls_.push_back({AudioCall::Op::ResumeMusic, {}});
    SilentAudioPlayer::resumeMusic();
}

}  // namespace engine
