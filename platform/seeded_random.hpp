#pragma once
// Deterministic random sources. SeededRandom is fully specified (xoshiro256** seeded through
// splitmix64, ranges reduced by rejection) and uses no standard-library distribution, so one seed
// gives the same numbers with every compiler, standard library and device: a requirement of
// matches kept in lock-step across devices and of reproducible benchmarks. ScriptedRandom plays a
// given list first, for tests that need particular rolls.
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/random.hpp"

namespace skyrace::platform {

/// The step of splitmix64's counter.
inline constexpr std::uint64_t kSplitMixGamma = 0x9E3779B97F4A7C15ull;

/// splitmix64's output for the counter before `x`: spreads any 64-bit value, 0 and neighbours
/// included, over all 64 bits. Seeds derived from other seeds and counters go through it.
[[nodiscard]] constexpr std::uint64_t SplitMix64(std::uint64_t x) {
    std::uint64_t z = x + kSplitMixGamma;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

/// xoshiro256** (Blackman and Vigna) with its 256-bit state filled by four splitmix64 outputs
/// of the seed, which turns any seed, 0 included, into a usable state.
class SeededRandom final : public Random {
  public:
    explicit SeededRandom(std::uint64_t seed);

    /// The next 64 raw bits.
    [[nodiscard]] std::uint64_t NextBits();
    /// Uniform in [lo, hi] without modulo bias; lo when hi <= lo, drawing no bits then.
    [[nodiscard]] int Uniform(int lo, int hi) override;

    /// How many times NextBits has run since the seeding: with the seed, the whole state of the
    /// stream (match records keep it so a resumed match draws on where it stopped).
    [[nodiscard]] std::uint64_t drawn() const { return drawn_; }
    /// Draws and drops `count` values: a stream seeded alike and skipped by another stream's
    /// drawn() goes on exactly as that stream does.
    void Skip(std::uint64_t count);

  private:
    std::uint64_t state_[4];
    std::uint64_t drawn_ = 0;
};

/// Returns the queued values in order, each clamped into the range asked for, and once they are
/// used up the numbers of an inner SeededRandom built from `fallbackSeed`.
class ScriptedRandom final : public Random {
  public:
    explicit ScriptedRandom(std::vector<int> values = {}, std::uint64_t fallbackSeed = 0);

    /// Queues one more value after the ones already waiting.
    void Push(int value) { queue_.push_back(value); }
    /// Queued values not yet returned.
    [[nodiscard]] std::size_t remaining() const { return queue_.size(); }
    [[nodiscard]] int Uniform(int lo, int hi) override;

  private:
    std::deque<int> queue_;
    SeededRandom fallback_;
};

}  // namespace skyrace::platform
