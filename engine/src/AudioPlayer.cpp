#include "engine/AudioPlayer.hpp"

namespace engine {

unsigned RecordingAudioPlayer::playEffect(const std::string& file, bool loop, float pitch,
                                          float pan, float gain) {
    calls_.push_back({AudioCall::Op::PlayEffect, file, loop, pitch, pan, gain});
    return nextId_++;
}

void RecordingAudioPlayer::stopAllEffects() {
    calls_.push_back({AudioCall::Op::StopAllEffects, {}});
}

void RecordingAudioPlayer::playMusic(const std::string& file, bool loop) {
    calls_.push_back({AudioCall::Op::PlayMusic, file, loop});
    musicStarted_ = true;
    musicPlaying_ = true;
}

void RecordingAudioPlayer::pauseMusic() {
    calls_.push_back({AudioCall::Op::PauseMusic, {}});
    musicPlaying_ = false;
}

void RecordingAudioPlayer::resumeMusic() {
    calls_.push_back({AudioCall::Op::ResumeMusic, {}});
    // Resuming before any music was started has nothing to resume.
    musicPlaying_ = musicStarted_;
}

}  // namespace engine
