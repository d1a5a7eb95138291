#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioPlayer.hpp"
#include "engine/Engine.hpp"
#include "support/JavaHost.hpp"

namespace gametest {

// One list, in call order, of what a screen asks of the audio player, the settings store and
// the host activity, so that a test sees the order across the three. Each audio and store
// event can carry a note of the screen's state at that moment. The calls still reach the
// recording player underneath, so takeAudioCalls() keeps working.
class EventRecorder : public engine::RecordingAudioPlayer {
public:
    // Installs itself as the engine's audio player and watches its settings store (call again
    // after replacing the store).
    static EventRecorder& install(engine::Engine& engine) {
        auto player = std::make_unique<EventRecorder>();
        EventRecorder& recorder = *player;
        engine.setAudioPlayer(std::move(player));
        recorder.watchSettings(engine.settings());
        return recorder;
    }

    void watchSettings(engine::SettingsStore& store) {
        store.setObserver({[this](const std::string& key, bool value) {
                               note("store " + key + (value ? " true" : " false"));
                           },
                           [this] { note("flush"); }});
    }

    // The events since the last take, host calls made since the last event included.
    std::vector<std::string> takeEvents() {
        takeHost();
        std::vector<std::string> out;
        out.swap(events_);
        return out;
    }

    // What each audio or store event notes of the state; empty: nothing.
    std::function<std::string()> state;
    // When set, what isMusicPlaying answers instead of the recorded music state.
    std::optional<bool> musicPlayingAnswer;

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override {
        note("effect " + file);
        return RecordingAudioPlayer::playEffect(file, loop, pitch, pan, gain);
    }
    void stopAllEffects() override {
        note("stop effects");
        RecordingAudioPlayer::stopAllEffects();
    }
    void playMusic(const std::string& file, bool loop) override {
        note("music " + file + (loop ? " looping" : " once"));
        RecordingAudioPlayer::playMusic(file, loop);
    }
    void pauseMusic() override {
        note("pause music");
        RecordingAudioPlayer::pauseMusic();
    }
    void resumeMusic() override {
        note("resume music");
        RecordingAudioPlayer::resumeMusic();
    }
    bool isMusicPlaying() const override {
        const bool answer = musicPlayingAnswer.value_or(RecordingAudioPlayer::isMusicPlaying());
        const_cast<EventRecorder*>(this)->note(std::string("playing? ") + (answer ? "yes" : "no"));
        return answer;
    }

    // The recorded music state, without an event.
    bool isMusicOn() const { return RecordingAudioPlayer::isMusicPlaying(); }

private:
    void takeHost() {
        for (const std::string& call : testsupport::takeHostCalls())
            events_.push_back("host " + call);
    }
    void note(const std::string& event) {
        takeHost();
        events_.push_back(state ? event + " [" + state() + "]" : event);
    }

    std::vector<std::string> events_;
};

}  // namespace gametest
