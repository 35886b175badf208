/*
 * Imitates playback by counting down time: Play loads a clip's length into its channel, Advance
 * subtracts from it, and IsPlaying holds until it reaches zero. Without calls to Advance no clip
 * ends by itself. Handles index lengths_, which only grows, so they stay valid.
 */
#include "platform/audio.hpp"

#include <algorithm>

namespace skyrace::platform {

int SilentAudio::AddClip(const AudioClip& clip) {
    if (clip.samples.empty()) return -1;
    lengths_.push_back(clip.seconds());
    return static_cast<int>(lengths_.size() - 1);
}

void SilentAudio::Play(int channel, int clip, float) {
    if (channel < 0 || channel >= kChannels || clip < 0 ||
        clip >= static_cast<int>(lengths_.size())) {
        return;
    }
    remaining_[channel] = lengths_[static_cast<std::size_t>(clip)];
    last_[channel] = clip;
}

void SilentAudio::Stop(int channel) {
    // last_ is kept, so lastClip still reports a stopped clip.
    if (channel >= 0 && channel < kChannels) remaining_[channel] = 0.0;
}

bool SilentAudio::IsPlaying(int channel) const {
    return channel >= 0 && channel < kChannels && remaining_[channel] > 0.0;
}

void SilentAudio::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
}

void SilentAudio::Advance(double seconds) {
    for (double& r : remaining_)
        r = std::max(0.0, r - seconds);
}

int SilentAudio::lastClip(int channel) const {
    return channel >= 0 && channel < kChannels ? last_[channel] : -1;
}

}  // namespace skyrace::platform
