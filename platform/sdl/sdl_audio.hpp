#pragma once
// Sound on SDL2_mixer. Without a sound device it falls back to SDL's dummy audio driver, and
// when even that fails it keeps going silent: a missing sound card never stops the game.
#include <memory>
#include <vector>

#include "platform/audio.hpp"

namespace skyrace::platform::sdl {

class SdlAudio final : public Audio {
  public:
    SdlAudio();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    int AddClip(const AudioClip& clip) override;
    void Play(int channel, int clip, float volume = 1.0f) override;
    void Stop(int channel) override;
    [[nodiscard]] bool IsPlaying(int channel) const override;
    void SetMasterVolume(float volume) override;
    [[nodiscard]] float masterVolume() const override { return master_; }
    [[nodiscard]] bool audible() const override { return open_; }

  private:
    struct Clip;
    std::vector<std::unique_ptr<Clip>> clips_;
    bool open_ = false;
    float master_ = 1.0f;
    SilentAudio silent_;  // stands in when no device could be opened
};

}  // namespace skyrace::platform::sdl
