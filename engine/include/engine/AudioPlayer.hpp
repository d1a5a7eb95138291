#pragma once

#include <string>
#include <vector>

namespace engine {

// Sound effects and one background music track.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    // Returns an effect id (0 when nothing could be played).
    virtual unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                                float gain) = 0;
    virtual void stopAllEffects() = 0;

    virtual void playMusic(const std::string& file, bool loop) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // True while music has been started and is not paused.
    virtual bool isMusicPlaying() const = 0;
};

// One call made on the recording player.
struct AudioCall {
    enum class Op { PlayEffect, StopAllEffects, PlayMusic, PauseMusic, ResumeMusic };
    Op op;
    std::string file;  // PlayEffect, PlayMusic
    bool loop = false;
    float pitch = 0, pan = 0, gain = 0;
    friend bool operator==(const AudioCall&, const AudioCall&) = default;
};

// Plays nothing and models the music state: the player of a host without sound.
class SilentAudioPlayer : public AudioPlayer {
public:
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopAllEffects() override {}
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override { return musicPlaying_; }

private:
    bool musicStarted_ = false;
    bool musicPlaying_ = false;
    unsigned nextId_ = 1;
};

// A silent player that also keeps every call in order, for tests to read.
class RecordingAudioPlayer : public SilentAudioPlayer {
public:
    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopAllEffects() override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;

    const std::vector<AudioCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

private:
    std::vector<AudioCall> calls_;
};

}  // namespace engine
