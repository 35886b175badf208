/*
 * Plays short clips through SDL2_mixer on a fixed set of channels. Adding, playing and stopping go
 * to silent_ first, which hands out the clip handles, and reach the mixer only if a device opened.
 * A handle doubles as an index into clips_, so an entry is stored for each accepted clip even when
 * sound is off.
 */
#include "platform/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/log.hpp"

namespace skyrace::platform::sdl {

namespace {
constexpr int kRate = 22050;

bool OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
        Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) == 0) {
        return true;
    }
    LogInfo("no sound device ({}); using the dummy audio driver", SDL_GetError());
    // SDL picks its audio driver when the subsystem starts, so it is shut down before the variable
    // is set and started again.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 &&
           Mix_OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) == 0;
}
}  // namespace

struct SdlAudio::Clip {
    std::vector<std::int16_t> samples;  // resampled to the device rate; owned for Mix_Chunk
    Mix_Chunk* chunk = nullptr;
    // Mix_QuickLoad_RAW does not copy the samples, so the chunk points into the vector. This body
    // runs before the vector is freed, and the samples must not be resized once the chunk exists.
    ~Clip() {
        if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
};

SdlAudio::SdlAudio() {
    open_ = OpenDevice();
    if (open_) {
        Mix_AllocateChannels(kChannels);
    } else {
        LogError("sound is off: {}", SDL_GetError());
    }
}

// Order matters: playback stops before the sample buffers go, and the chunks are freed before the
// mixer closes.
SdlAudio::~SdlAudio() {
    if (open_) Mix_HaltChannel(-1);
    clips_.clear();
    if (open_) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int SdlAudio::AddClip(const AudioClip& clip) {
    const int handle = silent_.AddClip(clip);
    if (handle < 0) return -1;
    auto c = std::make_unique<Clip>();
    if (open_) {
        int freq = kRate, channels = 1;
        Uint16 format = AUDIO_S16SYS;
        Mix_QuerySpec(&freq, &format, &channels);
        // Nearest-sample resampling is enough for the short synthesised effects.
        const double step = static_cast<double>(clip.sampleRate) / freq;
        const auto frames = static_cast<std::size_t>(clip.samples.size() / step);
        c->samples.resize(frames * static_cast<std::size_t>(channels));
        for (std::size_t i = 0; i < frames; ++i) {
            const std::int16_t s =
                clip.samples[std::min(clip.samples.size() - 1, static_cast<std::size_t>(i * step))];
            for (int ch = 0; ch < channels; ++ch)
                c->samples[i * channels + ch] = s;
        }
        c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->samples.data()),
                                     static_cast<Uint32>(c->samples.size() * sizeof(std::int16_t)));
    }
    clips_.push_back(std::move(c));
    return handle;
}

void SdlAudio::Play(int channel, int clip, float volume) {
    silent_.Play(channel, clip, volume);
    if (!open_ || channel < 0 || channel >= kChannels || clip < 0 ||
        clip >= static_cast<int>(clips_.size()) || clips_[clip]->chunk == nullptr) {
        return;
    }
    // Volume is clamped, then scaled to the mixer's 0 to 128, so 0.5 becomes 64. It is set before
    // the clip starts, which plays once.
    Mix_Volume(channel,
               static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, clips_[clip]->chunk, 0);
}

void SdlAudio::Stop(int channel) {
    silent_.Stop(channel);
    if (open_ && channel >= 0 && channel < kChannels) Mix_HaltChannel(channel);
}

bool SdlAudio::IsPlaying(int channel) const {
    if (!open_) return false;
    return channel >= 0 && channel < kChannels && Mix_Playing(channel) != 0;
}

void SdlAudio::SetMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.0f, 1.0f);
    if (open_) Mix_MasterVolume(static_cast<int>(std::lround(master_ * MIX_MAX_VOLUME)));
}

}  // namespace skyrace::platform::sdl
