/*
 * Plays effects and music from files under an asset root through the SDL mixer. An instance comes
 * from open(), which starts SDL audio, opens the device and allots the channels; the destructor
 * frees the sounds and then closes both. Effects are loaded on first use and kept until the player
 * goes, while a single piece of music is held at a time and read anew by each playMusic().
 */
#include "sdl/SdlAudioPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Log.hpp"

namespace host {

namespace {

// Enough for a praise word, a click and a cheer at once, with room to spare.
constexpr int EffectChannels = 16;

}  // namespace

std::unique_ptr<SdlAudioPlayer> SdlAudioPlayer::open(std::filesystem::path assetRoot) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::logWarning("sound", std::string("no sound: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        engine::logWarning("sound", std::string("no sound device: ") + Mix_GetError());
        // Undoes the start above, so a null result leaves no audio subsystem reference behind.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(EffectChannels);
    // The object is made only once both steps have succeeded, because its destructor closes the
    // device and the subsystem unconditionally.
    return std::unique_ptr<SdlAudioPlayer>(new SdlAudioPlayer(std::move(assetRoot)));
}

SdlAudioPlayer::SdlAudioPlayer(std::filesystem::path assetRoot)
    : assetRoot_(std::move(assetRoot)) {}

SdlAudioPlayer::~SdlAudioPlayer() {
    // Playback stops before the sounds are freed, and they are freed while the mixer is still
    // open.
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    if (music_ != nullptr) Mix_FreeMusic(music_);
    for (auto& [file, chunk] : effects_) {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioPlayer::effect(const std::string& file) {
    if (const auto it = effects_.find(file); it != effects_.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    // The 1 passed to the loader hands it the stream, which it closes even when loading fails.
    if (SDL_RWops* in = SDL_RWFromFile((assetRoot_ / file).c_str(), "rb")) {
        // Mix_LoadWAV_RW tells the format from the file's first bytes.
        chunk = Mix_LoadWAV_RW(in, 1);
    }
    if (chunk == nullptr) {
        engine::logError("sound", "cannot load sound \"" + file + "\": " + Mix_GetError());
    }
    // A failed load is stored as null as well, so the file is neither tried nor logged again.
    effects_.emplace(file, chunk);
    return chunk;
}

// Returns the channel plus one, so that channel 0 becomes 1 and 0 can mean that nothing was
// played.
unsigned SdlAudioPlayer::playEffect(const std::string& file, bool loop, float /*pitch*/, float pan,
                                    float gain) {
    Mix_Chunk* chunk = effect(file);
    if (chunk == nullptr) return 0;
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) return 0;  // every channel busy
    // A channel keeps its volume from one sound to the next, so it is set on every play.
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    // pan -1 (left) .. 1 (right); the centre keeps both sides at full.
    const float p = std::clamp(pan, -1.0f, 1.0f);
    // Only the side turned away from is lowered: pan 0.5 gives left 128 and right 255.
    const auto left = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f - p)));
    const auto right = static_cast<Uint8>(std::lround(255.0f * std::min(1.0f, 1.0f + p)));
    Mix_SetPanning(channel, left, right);
    return static_cast<unsigned>(channel) + 1;
}

void SdlAudioPlayer::stopAllEffects() {
    // Channel halts leave the music alone.
    Mix_HaltChannel(-1);
}

void SdlAudioPlayer::playMusic(const std::string& file, bool loop) {
    Mix_HaltMusic();
    if (music_ != nullptr) {
        Mix_FreeMusic(music_);
        // Cleared at once, or a failed load below would leave a freed pointer for the destructor
        // to free again.
        music_ = nullptr;
    }
    // By content: Mix_LoadMUS would trust the file's ending first.
    if (SDL_RWops* in = SDL_RWFromFile((assetRoot_ / file).c_str(), "rb")) {
        music_ = Mix_LoadMUS_RW(in, 1);
    }
    if (music_ == nullptr) {
        engine::logError("sound", "cannot load music \"" + file + "\": " + Mix_GetError());
        return;
    }
    // Music counts plays, so 1 is once; effects count repeats, where once is 0.
    if (Mix_PlayMusic(music_, loop ? -1 : 1) != 0) {
        engine::logError("sound", "cannot play music \"" + file + "\": " + Mix_GetError());
    }
}

void SdlAudioPlayer::pauseMusic() { Mix_PauseMusic(); }

void SdlAudioPlayer::resumeMusic() { Mix_ResumeMusic(); }

bool SdlAudioPlayer::isMusicPlaying() const {
    // The mixer counts paused music as playing.
    return Mix_PlayingMusic() != 0 && Mix_PausedMusic() == 0;
}

}  // namespace host
