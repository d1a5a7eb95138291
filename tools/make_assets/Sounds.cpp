/*
 * Computes sound effects sample by sample as mono float buffers, saves such buffers as WAV files,
 * and runs espeak-ng for spoken words. The makers mix plucked notes, plain sines and noise into a
 * buffer whose length is fixed at the start; writeWav alone limits and rounds the samples. Noise
 * starts from the same state in each maker, so results repeat from run to run. Speech bypasses the
 * buffers: the child process writes the file itself, and the result tells the caller whether it
 * may be used.
 */
#include "Sounds.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>

extern char** environ;

namespace assets {

namespace {

constexpr float Pi = std::numbers::pi_v<float>;
constexpr float Rate = static_cast<float>(SampleRate);

// Fractions of a sample are dropped; half a second gives 11025.
std::size_t sampleCount(float seconds) { return static_cast<std::size_t>(seconds * Rate); }

// Equal temperament: twelve semitones double the frequency, so 3 gives about 523.3 Hz, the C above
// A4.
float noteFrequency(int semitonesFromA4) {
    return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

// A soft plucked note: quick attack, exponential decay, a little second harmonic.
void addPluck(Samples& out, float start, float frequency, float seconds, float gain, float decay) {
    const std::size_t first = sampleCount(start);
    const std::size_t n = sampleCount(seconds);
    // Stops at the end of the buffer, so a note that starts late is cut short rather than making
    // the sound longer.
    for (std::size_t i = 0; i < n && first + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        // Ramps of 5 ms in and 20 ms out bring the note from and back to zero; a sudden step would
        // be heard as a click.
        const float attack = std::min(1.0f, t / 0.005f);
        const float release = std::min(1.0f, (seconds - t) / 0.02f);
        const float phase = 2 * Pi * frequency * t;
        const float wave = std::sin(phase) + 0.25f * std::sin(2 * phase);
        // Adds to what is there, so notes may overlap.
        out[first + i] += gain * attack * release * std::exp(-t / decay) * wave;
    }
}

// Deterministic white noise, -1..1.
class Noise {
public:
    float next() {
        // Relies on unsigned arithmetic wrapping at 32 bits.
        state_ = state_ * 1664525u + 1013904223u;
        // Uses the upper 24 bits, which vary better than the low ones and fit a float exactly;
        // dividing by 2^23 gives 0 to just under 2 before the shift.
        return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
    }

private:
    std::uint32_t state_ = 12345u;
};

// Lowest byte first whatever the machine's own order: 0x1234 in two bytes is written as 34 12.
void putLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool writeWav(const std::filesystem::path& file, const Samples& samples) {
    std::ofstream out(file, std::ios::binary);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    putLittleEndian(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, 1, 2);  // mono
    putLittleEndian(out, SampleRate, 4);
    // Bytes a second, then bytes a frame and bits a sample; all three follow from 16-bit mono and
    // must change together.
    putLittleEndian(out, SampleRate * 2, 4);
    putLittleEndian(out, 2, 2);
    putLittleEndian(out, 16, 2);
    out.write("data", 4);
    putLittleEndian(out, dataBytes, 4);
    for (float s : samples) {
        // Mixed notes can pass 1, and without the clamp the narrowing to 16 bits would wrap loud
        // peaks to the opposite sign.
        const long value = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        putLittleEndian(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(value)), 2);
    }
    // Closing first flushes the last bytes, so the check also catches a late write error as well
    // as a failed open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "make-assets: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

Samples makeClick() {
    Samples out(sampleCount(0.06f));
    Noise noise;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        // A 4 ms burst of fading noise gives the hard onset over a short 1400 Hz tone.
        const float tick = t < 0.004f ? 0.5f * noise.next() * (1 - t / 0.004f) : 0.0f;
        out[i] = tick + 0.6f * std::exp(-t / 0.012f) * std::sin(2 * Pi * 1400 * t);
    }
    return out;
}

Samples makeBuzz() {
    const float seconds = 0.4f;
    Samples out(sampleCount(seconds));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        const float envelope = std::min({1.0f, t / 0.01f, (seconds - t) / 0.06f});
        // Two close low tones beat against each other; tanh gives the reedy edge.
        const float raw = std::sin(2 * Pi * 140 * t) + std::sin(2 * Pi * 147 * t);
        out[i] = 0.5f * envelope * std::tanh(2.5f * raw);
    }
    return out;
}

Samples makeCheer() {
    const float seconds = 1.6f;
    Samples out(sampleCount(seconds));
    const int arpeggio[] = {3, 7, 10, 15};  // C5 E5 G5 C6
    for (int i = 0; i < 4; ++i) {
        // The notes start 0.1 s apart, and the full chord follows at 0.45 s, ending at 1.55 s
        // within the 1.6 s buffer.
        addPluck(out, 0.1f * static_cast<float>(i), noteFrequency(arpeggio[i]), 0.5f, 0.3f, 0.15f);
    }
    for (int note : arpeggio) addPluck(out, 0.45f, noteFrequency(note), 1.1f, 0.15f, 0.4f);
    // Band-limited noise swelling and fading, for the crowd.
    Noise noise;
    float low = 0;
    float lower = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        // Two low-pass filters in a row; their difference keeps the band between them. Both must
        // carry their state from sample to sample.
        low += 0.25f * (noise.next() - low);
        lower += 0.03f * (low - lower);
        const float swell = std::sin(Pi * t / seconds);
        out[i] += 0.9f * swell * swell * (low - lower);
    }
    return out;
}

Samples makeJingle() {
    Samples out(sampleCount(2.2f));
    const int melody[] = {-2, 3, 7, 10, 7, 10, 15};  // G4 C5 E5 G5 E5 G5 C6
    float start = 0;
    for (int note : melody) {
        addPluck(out, start, noteFrequency(note), 0.4f, 0.3f, 0.18f);
        start += 0.17f;
    }
    // Seven steps of 0.17 s put the chord at 1.19 s, so it ends at 2.19 s, just inside the buffer.
    // More notes need a longer one.
    for (int note : {3, 7, 10, 15}) addPluck(out, start, noteFrequency(note), 1.0f, 0.14f, 0.35f);
    return out;
}

Samples makeLoop() {
    constexpr float seconds = 4.0f;
    Samples out(sampleCount(seconds));
    // Whole numbers of cycles per loop (multiples of 1/4 Hz), so the pad wraps cleanly.
    const float chordC[] = {261.5f, 329.75f, 392.0f};
    const float chordF[] = {261.5f, 349.25f, 440.0f};
    const int arpeggio[] = {3, 7, 10, 7, 8, 12, 15, 12};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / Rate;
        // The squared cosine goes from 1 to 0 at two seconds and back to 1, so the pad moves from
        // C to F and returns to C where the loop joins.
        const float fade = std::cos(Pi * t / seconds);
        float pad = 0;
        for (int k = 0; k < 3; ++k) {
            pad += fade * fade * std::sin(2 * Pi * chordC[k] * t) +
                   (1 - fade * fade) * std::sin(2 * Pi * chordF[k] * t);
        }
        float plucks = 0;
        for (int k = 0; k < 8; ++k) {
            // Time since note k started, wrapped into the loop so its tail carries over.
            float since = t - 0.5f * static_cast<float>(k);
            // At t = 0.1 the note due at 3.5 s gives -3.4, which wraps to 0.6: the tail of the
            // previous round.
            since -= seconds * std::floor(since / seconds);
            const float attack = std::min(1.0f, since / 0.005f);
            plucks += attack * std::exp(-since / 0.3f) *
                      std::sin(2 * Pi * noteFrequency(arpeggio[k]) * since);
        }
        out[i] = 0.05f * pad + 0.18f * plucks;
    }
    return out;
}

Samples makeChime(int variant) {
    Samples out(sampleCount(0.7f));
    // The first note has five choices and the step to the second three, so fifteen variants in a
    // row differ. Variant 0 plays C5, then E5.
    const int base = 3 + variant % 5;
    addPluck(out, 0.0f, noteFrequency(base), 0.35f, 0.35f, 0.12f);
    addPluck(out, 0.18f, noteFrequency(base + 4 + variant % 3), 0.5f, 0.35f, 0.18f);
    return out;
}

SpeechResult speak(const std::string& words, const std::filesystem::path& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The argument list needs writable characters, so these strings must live until the spawn call
    // returns. No shell is involved, so words with spaces need no quoting.
    std::string program = "espeak-ng";
    std::string flag = "-w";
    std::string target = file.string();
    std::string text = words;
    char* argv[] = {program.data(), flag.data(), target.data(), text.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "espeak-ng", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // A missing program may show up here or, depending on the system, as a child that exits with
    // 127; both count as no synthesiser.
    if (spawned == ENOENT) return SpeechResult::NoSynthesiser;
    if (spawned != 0) return SpeechResult::Failed;
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return SpeechResult::Failed;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return SpeechResult::NoSynthesiser;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return SpeechResult::Failed;
    // A zero exit code is not enough: the file must also exist and begin like a WAV.
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in && std::string(magic, 4) == "RIFF" ? SpeechResult::Spoken : SpeechResult::Failed;
}

}  // namespace assets
