#pragma once
// Sound: mono clips of 16-bit samples made by the game's own code, played on numbered channels,
// and a master volume. The silent binding keeps the same state without a sound device, so the
// game and its tests behave alike with and without one.
#include <cstdint>
#include <vector>

namespace skyrace::platform {

struct AudioClip {
    int sampleRate = 22050;
    std::vector<std::int16_t> samples;  // mono
    [[nodiscard]] double seconds() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

class Audio {
  public:
    static constexpr int kChannels = 16;

    virtual ~Audio() = default;
    /// Keeps a copy of the clip; returns its handle (>= 0), or -1 for an empty clip.
    virtual int AddClip(const AudioClip& clip) = 0;
    /// Plays a clip on a channel (0..kChannels-1) from its start, replacing what played there.
    /// Unknown channels or clips are ignored. `volume` 0..1 is the channel's own volume.
    virtual void Play(int channel, int clip, float volume = 1.0f) = 0;
    virtual void Stop(int channel) = 0;
    [[nodiscard]] virtual bool IsPlaying(int channel) const = 0;
    /// Master volume 0..1 (clamped), applied over every channel.
    virtual void SetMasterVolume(float volume) = 0;
    [[nodiscard]] virtual float masterVolume() const = 0;
    /// False for the silent binding (and for a sound binding that found no device).
    [[nodiscard]] virtual bool audible() const = 0;
};

/// No device: clips are kept, a played clip counts as playing for its length of frame time.
class SilentAudio final : public Audio {
  public:
    int AddClip(const AudioClip& clip) override;
    void Play(int channel, int clip, float volume = 1.0f) override;
    void Stop(int channel) override;
    [[nodiscard]] bool IsPlaying(int channel) const override;
    void SetMasterVolume(float volume) override;
    [[nodiscard]] float masterVolume() const override { return master_; }
    [[nodiscard]] bool audible() const override { return false; }
    /// Moves the silent playback on by `seconds`.
    void Advance(double seconds);
    /// The clip last started on a channel (-1: none), for tests.
    [[nodiscard]] int lastClip(int channel) const;

  private:
    std::vector<double> lengths_;
    double remaining_[kChannels] = {};
    int last_[kChannels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float master_ = 1.0f;
};

}  // namespace skyrace::platform
