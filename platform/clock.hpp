#pragma once
// The one clock of an app: frames and time in integer microseconds. In virtual time every frame
// advances a fixed step; a real-time driver advances it by the measured frame time.
#include <cstdint>

namespace skyrace::platform {

using Micros = std::int64_t;

/// A time after every other: "no wake-up".
inline constexpr Micros kNever = INT64_MAX;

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
        rest_ = 0;
    }
    /// Starts the next frame one fixed step later. Adds the whole step and carries the
    /// fraction, so that time stays floor(frames * num / den) without a division per frame.
    void Tick() {
        ++frame_;
        Micros dt = stepWhole_;
        rest_ += stepRest_;
        if (rest_ >= stepDen_) {
            rest_ -= stepDen_;
            ++dt;
        }
        delta_ = dt;
        now_ += dt;
    }
    /// Jumps over `frames` frames on which nothing happens, as if each had been ticked.
    void Skip(std::uint64_t frames) {
        frame_ += frames;
        const Micros scaled = static_cast<Micros>(frame_ - anchorFrame_) * stepNum_;
        now_ = anchorTime_ + scaled / stepDen_;
        rest_ = scaled % stepDen_;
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
    Clock(Micros num, Micros den)
        : stepNum_(num), stepDen_(den), stepWhole_(num / den), stepRest_(num % den) {}

    Micros stepNum_;
    Micros stepDen_;
    Micros stepWhole_;  // num / den
    Micros stepRest_;   // num % den
    Micros rest_ = 0;   // (frames since the anchor * num) % den
    Micros now_ = 0;
    Micros delta_ = 0;
    std::uint64_t frame_ = 0;
    std::uint64_t anchorFrame_ = 0;  // frame and time the fixed steps count from
    Micros anchorTime_ = 0;
};

}  // namespace skyrace::platform
