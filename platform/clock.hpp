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
    /// The rate the game asks for.
    static constexpr int kDefaultFrameRate = 30;
    /// One frame at that rate, rounded down (a real-time frame of nominal length).
    static constexpr Micros kDefaultFrameStep = 1'000'000 / kDefaultFrameRate;

    /// Fixed frames at exactly 30 per second: frame n falls at n / 30 s (rounded down to a
    /// microsecond), so 30 frames are one second.
    Clock() : Clock(1'000'000, kDefaultFrameRate) {}
    /// Fixed frames `frameStep` microseconds apart.
    explicit Clock(Micros frameStep) : Clock(frameStep, 1) {}

    [[nodiscard]] Micros now() const { return now_; }
    [[nodiscard]] std::uint64_t frame() const { return frame_; }
    /// The fixed step (rounded down when it is not a whole number of microseconds).
    [[nodiscard]] Micros frameStep() const { return stepNum_ / stepDen_; }
    /// Time the last frame took.
    [[nodiscard]] Micros deltaTime() const { return delta_; }
    [[nodiscard]] double seconds() const { return static_cast<double>(now_) / 1e6; }

    /// Starts the next frame, dt microseconds after the current one (real time).
    void Advance(Micros dt) {
        now_ += dt;
        delta_ = dt;
        ++frame_;
        anchorFrame_ = frame_;
        anchorTime_ = now_;
    }
    /// Starts the next frame one fixed step later.
    void Tick() {
        ++frame_;
        const Micros t = TimeOf(frame_);
        delta_ = t - now_;
        now_ = t;
    }
    /// Jumps over `frames` frames on which nothing happens, as if each had been ticked.
    void Skip(std::uint64_t frames) {
        frame_ += frames;
        now_ = TimeOf(frame_);
    }
    /// The first fixed-step frame after the current one whose time is at or after `t`.
    [[nodiscard]] std::uint64_t FirstFrameAt(Micros t) const {
        if (t <= now_) return frame_ + 1;
        // Smallest k with floor(k * num / den) >= t - anchor, that is k * num >= (t - anchor) *
        // den.
        const Micros k = ((t - anchorTime_) * stepDen_ + stepNum_ - 1) / stepNum_;
        const std::uint64_t f = anchorFrame_ + static_cast<std::uint64_t>(k);
        return f > frame_ ? f : frame_ + 1;
    }

  private:
    // A step of num / den microseconds.
    Clock(Micros num, Micros den) : stepNum_(num), stepDen_(den) {}
    [[nodiscard]] Micros TimeOf(std::uint64_t f) const {
        return anchorTime_ + static_cast<Micros>(f - anchorFrame_) * stepNum_ / stepDen_;
    }

    Micros stepNum_;
    Micros stepDen_;
    Micros now_ = 0;
    Micros delta_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t anchorFrame_ = 0;  // frame and time the fixed steps count from
    Micros anchorTime_ = 0;
};

}  // namespace skyrace::platform
