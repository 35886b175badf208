/*
 * Synthesises each effect in a buffer of float samples and converts it to 16-bit audio at the end.
 * AddTone and AddNoise add to what the buffer holds and lengthen it when needed, so layers can
 * overlap. ToClip scales the finished mix to a common peak, so gains only set the balance between
 * layers of one clip. InstallSoundClips runs this for every effect and collects the handles.
 */
#include "presentation/sound_clips.hpp"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace skyrace::presentation {

namespace {

constexpr int kRate = 22050;

// A tone whose frequency glides from f0 to f1, shaped by an attack and an exponential decay.
// `square` blends in odd harmonics for a brighter, game-like timbre.
void AddTone(std::vector<float>& out, double start, double seconds, double f0, double f1,
             double gain, double decay, double square = 0.0) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(seconds * kRate);
    // Grows but never shrinks, so earlier layers survive. The second Home note starts at sample
    // 1984, while the first is still sounding.
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f0 + (f1 - f0) * (t / seconds);
        // Phase is summed sample by sample because the frequency changes; sin(2*pi*f*t) with a
        // moving f would sweep too far. At 980 Hz one step is about 0.28 radians.
        phase += glm::two_pi<double>() * f / kRate;
        const double attack = std::min(1.0, t / 0.004);
        // A 4 ms rise and a 10 ms fade at the end bring both edges to about zero, which avoids
        // clicks.
        const double env = attack * std::exp(-decay * t) * std::min(1.0, (seconds - t) / 0.01);
        double s = std::sin(phase);
        if (square > 0.0) s += square * (std::sin(3.0 * phase) / 3.0 + std::sin(5.0 * phase) / 5.0);
        out[first + i] += static_cast<float>(gain * env * s);
    }
}

// Noise through a one-pole low-pass whose cutoff glides; a whoosh.
void AddNoise(std::vector<float>& out, double start, double seconds, double gain, double c0,
              double c1) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(seconds * kRate);
    if (out.size() < first + count) out.resize(first + count, 0.0f);
    // The fixed seed gives the same noise on every call; the unsigned multiplication below wraps
    // by definition.
    unsigned seed = 22222u;
    double y = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes 16 bits from above the lowest ones, which repeat quickly in this kind of
        // generator, and maps 0..65535 to -1 up to just under 1.
        const double white = static_cast<double>((seed >> 9) & 0xFFFF) / 32768.0 - 1.0;
        const double t = static_cast<double>(i) / count;
        const double a = c0 + (c1 - c0) * t;
        // y moves the fraction `a` of the way to the new noise value, so a small `a` sounds dull.
        // Fly goes from 0.05 to 0.3 and brightens as it plays.
        y += a * (white - y);
        const double env = std::sin(glm::pi<double>() * t);
        out[first + i] += static_cast<float>(gain * env * y);
    }
}

platform::AudioClip ToClip(const std::vector<float>& samples) {
    platform::AudioClip clip;
    clip.sampleRate = kRate;
    float peak = 0.0f;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    // The loudest sample ends near 26214 of 32767. A silent or empty buffer gets scale 0 instead
    // of a division by zero.
    const float scale = peak > 0.0f ? 0.8f / peak : 0.0f;  // normalised, with headroom
    clip.samples.reserve(samples.size());
    for (float s : samples) {
        clip.samples.push_back(static_cast<std::int16_t>(std::lround(s * scale * 32767.0f)));
    }
    return clip;
}

}  // namespace

platform::AudioClip MakeSoundClip(SoundClip clip) {
    std::vector<float> s;
    switch (clip) {
        case SoundClip::Step:
            return MakeStepClip(0);
        case SoundClip::Jump:  // a springy rise
            AddTone(s, 0.0, 0.22, 320, 980, 1.0, 8.0, 0.4);
            break;
        case SoundClip::Fly:  // a whoosh with a falling engine tone
            AddNoise(s, 0.0, 0.8, 1.0, 0.05, 0.3);
            AddTone(s, 0.0, 0.8, 260, 180, 0.35, 2.0, 0.6);
            break;
        case SoundClip::Home: {  // a bright rising arpeggio
            const double notes[] = {523.25, 659.25, 783.99, 1046.5};
            for (int i = 0; i < 4; ++i)
                AddTone(s, 0.09 * i, 0.3, notes[i], notes[i], 0.8, 6.0, 0.3);
            break;
        }
        case SoundClip::Select:  // two quick blips
            AddTone(s, 0.0, 0.06, 880, 880, 1.0, 20.0);
            AddTone(s, 0.06, 0.08, 1320, 1320, 1.0, 20.0);
            break;
        case SoundClip::Laser:  // a falling zap
            AddTone(s, 0.0, 0.32, 1800, 220, 1.0, 6.0, 1.0);
            break;
    }
    return ToClip(s);
}

platform::AudioClip MakeStepClip(int variant) {
    // A short wooden knock, its pitch a few semitones apart per variant.
    static constexpr double kPitch[kStepVariants] = {1.0, 1.122, 0.891};
    // An unknown variant falls back to 0. Variant 1 glides from about 696 to 539 Hz, variant 2
    // from about 552 to 428 Hz.
    const double p = kPitch[variant >= 0 && variant < kStepVariants ? variant : 0];
    std::vector<float> s;
    AddTone(s, 0.0, 0.09, 620 * p, 480 * p, 1.0, 45.0);
    AddNoise(s, 0.0, 0.03, 0.3, 0.5, 0.2);
    return ToClip(s);
}

std::array<int, kSoundClips> InstallSoundClips(platform::Audio& audio) {
    std::array<int, kSoundClips> handles{};
    for (int i = 0; i < kSoundClips; ++i) {
        // The cast needs the SoundClip values to run from 0 without gaps; a new effect must also
        // raise kSoundClips and get its case in MakeSoundClip.
        handles[static_cast<std::size_t>(i)] =
            audio.AddClip(MakeSoundClip(static_cast<SoundClip>(i)));
    }
    return handles;
}

}  // namespace skyrace::presentation
