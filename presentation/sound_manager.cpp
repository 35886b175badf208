/*
 * Registers the clips once at construction, keeps their handles, and turns each game event into a
 * channel and a handle for the audio device. The newest manager also makes itself reachable
 * through a file-level pointer, which Sound returns.
 */
#include "presentation/sound_manager.hpp"

#include <cmath>

#include "presentation/sound_clips.hpp"

namespace skyrace::presentation {

namespace {
SoundManager* instance = nullptr;
}  // namespace

float StoredSoundVolume(const platform::Preferences& preferences) {
    const float v = preferences.GetFloat("SoundVolume");
    // NaN needs its own test because it fails both comparisons. A stored 0.25 gives volume 0.75.
    if (std::isnan(v) || v < 0.0f || v > 1.0f) return 1.0f;
    return 1.0f - v;
}

SoundManager::SoundManager(platform::Audio& audio, const platform::Preferences& preferences,
                           platform::Random* random)
    : audio_(audio), random_(random != nullptr ? *random : ownRandom_) {
    const std::array<int, kSoundClips> handles = InstallSoundClips(audio);
    const auto handle = [&](SoundClip c) { return handles[static_cast<std::size_t>(c)]; };
    clips = {handle(SoundClip::Jump), handle(SoundClip::Fly), handle(SoundClip::Home),
             handle(SoundClip::Select)};
    moveSound.push_back(handle(SoundClip::Step));
    // Starts at 1 because variant 0 is the Step clip added just above.
    for (int k = 1; k < kStepVariants; ++k)
        moveSound.push_back(audio.AddClip(MakeStepClip(k)));
    laser_ = handle(SoundClip::Laser);
    audio.SetMasterVolume(StoredSoundVolume(preferences));
    instance = this;
}

SoundManager::~SoundManager() {
    // If a newer manager was built before this one goes, the pointer already belongs to it and
    // must stay.
    if (instance == this) instance = nullptr;
}

SoundManager* SoundManager::Sound() {
    return instance;
}

void SoundManager::Play(int sourceIndex, int clip) {
    audio_.Play(sourceIndex, clip);
}

void SoundManager::PlayMoveSound() {
    if (moveSound.empty()) return;
    // The upper bound is the last index, 2 with three step sounds; the empty check above keeps it
    // from becoming -1.
    const int index = random_.Uniform(0, static_cast<int>(moveSound.size()) - 1);
    Play(kMoveChannel, moveSound[static_cast<std::size_t>(index)]);
}

void SoundManager::PlayJumpSound() {
    Play(kEffectChannel, clips[0]);
}

void SoundManager::PlayFlySound() {
    Play(kMoveChannel, clips[1]);
}

void SoundManager::PlayCompletedSound() {
    Play(kEffectChannel, clips[2]);
}

void SoundManager::PlaySelectSound() {
    Play(kEffectChannel, clips[3]);
}

void SoundManager::PlayLaserSound() {
    audio_.Play(kLaserChannel, laser_);
}

}  // namespace skyrace::presentation
