#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/AudioPlayer.hpp"

namespace host {

// Sound through SDL2_mixer. Files are found under the asset root and read by their content,
// whatever their ending says. Effects play on free channels; the music is apart from them.
// The mixer has no pitch: effects play at their own.
class SdlAudioPlayer : public engine::AudioPlayer {
public:
    // Opens the sound device; null (with one warning) when there is none.
    [[nodiscard]] static std::unique_ptr<SdlAudioPlayer> open(std::filesystem::path assetRoot);
    ~SdlAudioPlayer() override;

    unsigned playEffect(const std::string& file, bool loop, float pitch, float pan,
                        float gain) override;
    void stopAllEffects() override;
    void playMusic(const std::string& file, bool loop) override;
    void pauseMusic() override;
    void resumeMusic() override;
    bool isMusicPlaying() const override;

private:
    explicit SdlAudioPlayer(std::filesystem::path assetRoot);
    Mix_Chunk* effect(const std::string& file);

    std::filesystem::path assetRoot_;
    std::map<std::string, Mix_Chunk*> effects_;  // null: could not be read, said once
    Mix_Music* music_ = nullptr;
};

}  // namespace host
