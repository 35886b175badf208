#pragma once
// The one clock of an app: frames and time in integer microseconds. In virtual time every frame
// advances a fixed step; a real-time driver advances it by the measured frame time.
#include <cstdint>

namespace skyrace::platform {

using Micros = std::int64_t;

/// Whole microseconds of a duration in seconds, rounded to nearest.
[[nodiscard]] constexpr Micros ToMicros(double seconds) {
    return static_cast<Micros>(seconds * 1'000'000.0 + (seconds >= 0 ? 0.5 : -0.5));
}

class Clock {
  public:
    /// 30 frames per second, the rate the game asks for.
    static constexpr Micros kDefaultFrameStep = 33'333;

    explicit Clock(Micros frameStep = kDefaultFrameStep) : frameStep_(frameStep) {}

    [[nodiscard]] Micros now() const { return now_; }
    [[nodiscard]] std::uint64_t frame() const { return frame_; }
    [[nodiscard]] Micros frameStep() const { return frameStep_; }
    /// Time the last frame took (the fixed step in virtual time).
    [[nodiscard]] Micros deltaTime() const { return delta_; }
    [[nodiscard]] double seconds() const { return static_cast<double>(now_) / 1e6; }

    /// Starts the next frame, dt microseconds after the current one.
    void Advance(Micros dt) {
        now_ += dt;
        delta_ = dt;
        ++frame_;
    }
    /// Starts the next frame one fixed step later.
    void Tick() { Advance(frameStep_); }
    /// Jumps over `frames` frames on which nothing happens, as if each had been ticked.
    void Skip(std::uint64_t frames) {
        now_ += static_cast<Micros>(frames) * frameStep_;
        frame_ += frames;
    }

  private:
    Micros frameStep_;
    Micros now_ = 0;
    Micros delta_ = 0;
    std::uint64_t frame_ = 0;
};

}  // namespace skyrace::platform
