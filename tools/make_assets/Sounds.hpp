#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace assets {

// Every sound is 16-bit mono PCM at this rate, whatever its file name ends with: the
// sound backend tells formats apart by content.
inline constexpr int SampleRate = 22050;

// Samples in -1..1.
using Samples = std::vector<float>;

bool writeWav(const std::filesystem::path& file, const Samples& samples);

Samples makeClick();
Samples makeBuzz();
Samples makeCheer();
Samples makeJingle();
// Four seconds that loop without a click: every part repeats exactly with the loop.
Samples makeLoop();
// Stands in for a spoken word when there is no speech synthesiser; variant picks the tune.
Samples makeChime(int variant);

enum class SpeechResult { Spoken, NoSynthesiser, Failed };

// Has espeak-ng say `words` into a WAV file.
SpeechResult speak(const std::string& words, const std::filesystem::path& file);

}  // namespace assets
