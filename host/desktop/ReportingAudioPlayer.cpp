/*
 * Each playback call writes its event first and is then forwarded with the same arguments, so the
 * event stream shows what the game asked for even when the inner player makes no sound.
 */
#include "desktop/ReportingAudioPlayer.hpp"

#include "desktop/EventWriter.hpp"

namespace host {

ReportingAudioPlayer::ReportingAudioPlayer(std::unique_ptr<engine::AudioPlayer> inner,
                                           EventWriter& events)
    : inner_(std::move(inner)), events_(events) {}

// The number returned is the inner player's own; the event is written before it exists and so
// doesn't carry it.
unsigned ReportingAudioPlayer::playEffect(const std::string& file, bool loop, float pitch,
                                          float pan, float gain) {
    events_.effectPlay(file, loop, pitch, pan, gain);
    return inner_->playEffect(file, loop, pitch, pan, gain);
}

void ReportingAudioPlayer::stopAllEffects() {
    events_.effectStopAll();
    inner_->stopAllEffects();
}

void ReportingAudioPlayer::playMusic(const std::string& file, bool loop) {
    events_.musicPlay(file, loop);
    inner_->playMusic(file, loop);
}

void ReportingAudioPlayer::pauseMusic() {
    events_.musicPause();
    inner_->pauseMusic();
}

void ReportingAudioPlayer::resumeMusic() {
    events_.musicResume();
    inner_->resumeMusic();
}

}  // namespace host
