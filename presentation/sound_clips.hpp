#pragma once
// The match's sound effects, synthesised by code: a piece's step, a jump, a flight, a piece
// reaching home, a selection and the laser of a capture.
#include <array>

#include "platform/audio.hpp"

namespace skyrace::presentation {

enum class SoundClip : int { Step = 0, Jump, Fly, Home, Select, Laser };
inline constexpr int kSoundClips = 6;

/// The samples of one effect (22050 Hz mono); the same every time.
[[nodiscard]] platform::AudioClip MakeSoundClip(SoundClip clip);

/// Step sounds: variant 0 is SoundClip::Step, the others the same knock a little higher or
/// lower, so that a walk of several cells does not sound like one sample repeated.
inline constexpr int kStepVariants = 3;
[[nodiscard]] platform::AudioClip MakeStepClip(int variant);

/// Adds every effect to `audio`; the handles come back indexed by SoundClip.
[[nodiscard]] std::array<int, kSoundClips> InstallSoundClips(platform::Audio& audio);

}  // namespace skyrace::presentation
