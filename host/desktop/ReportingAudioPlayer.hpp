#pragma once

#include <memory>

#include "engine/AudioPlayer.hpp"

namespace host {

class EventWriter;

// Passes every call on to another player and writes it as an effect or music event.
class ReportingAudioPlayer : public engine::AudioPlayer {
public:
    ReportingAudioPlayer(std::unique_ptr<engine::AudioPlayer> inner, EventWriter& events);

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopAllEffects() override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return inner_->isMusicPlaying(); }

    engine::AudioPlayer& inner() { return *inner_; }

private:
    std::unique_ptr<engine::AudioPlayer> inner_;
    EventWriter& events_;
};

}  // namespace host
