#pragma once
// The match's piece sounds. The piece logic calls one operation per event and the manager picks
// the clip and one of its two channels: steps and flights on channel 0, jumps, homecomings and
// selections on channel 1, so a step can sound under a jump while a new sound on the same
// channel cuts the one before. The beam of a capture plays on a channel of its own. Every sound
// follows the master volume, set at start from the stored "SoundVolume" (a float holding
// 1 - volume, so that an absent key means full volume).
#include <array>
#include <vector>

#include "core/presentation_ports.hpp"
#include "platform/audio.hpp"
#include "platform/preferences.hpp"
#include "platform/random.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::presentation {

/// The master volume that the stored "SoundVolume" holds: 1 when the key is absent or out of
/// 0..1 (or not a number), otherwise 1 minus the stored value.
[[nodiscard]] float StoredSoundVolume(const platform::Preferences& preferences);

class SoundManager final : public core::SoundPort {
  public:
    static constexpr int kMoveChannel = 0;
    static constexpr int kEffectChannel = 1;
    static constexpr int kLaserChannel = 2;

    /// Adds the clips to `audio`, sets its master volume from the stored volume and becomes the
    /// scene's manager (`Sound()`). `random` picks the step sounds; without one the manager
    /// keeps its own, so the match's random numbers are never drawn for sound.
    SoundManager(platform::Audio& audio, const platform::Preferences& preferences,
                 platform::Random* random = nullptr);
    ~SoundManager() override;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    /// The manager of the running scene, or null.
    [[nodiscard]] static SoundManager* Sound();

    void PlayMoveSound() override;
    void PlayJumpSound() override;
    void PlayFlySound() override;
    void PlayCompletedSound() override;
    void PlaySelectSound() override;
    /// The beam's own sound, restarted on every shot.
    void PlayLaserSound();
    /// Puts `clip` on channel `sourceIndex` (0 or 1) and starts it from the beginning.
    void Play(int sourceIndex, int clip);

    /// Jump, fly, piece home and select clips, in this order.
    std::array<int, 4> clips{};
    /// Step sounds; one is chosen at random for each step.
    std::vector<int> moveSound;

    [[nodiscard]] platform::Audio& audio() const { return audio_; }

  private:
    platform::Audio& audio_;
    platform::SeededRandom ownRandom_{0x57e9};
    platform::Random& random_;
    int laser_ = -1;
};

}  // namespace skyrace::presentation
