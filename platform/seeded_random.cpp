#include "platform/seeded_random.hpp"

#include <algorithm>

namespace skyrace::platform {

namespace {

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

SeededRandom::SeededRandom(std::uint64_t seed) {
    for (std::uint64_t& word : state_) {
        word = SplitMix64(seed);
        seed += kSplitMixGamma;
    }
}

void SeededRandom::Skip(std::uint64_t count) {
    for (std::uint64_t i = 0; i < count; ++i)
        (void)NextBits();
}

std::uint64_t SeededRandom::NextBits() {
    ++drawn_;
    const std::uint64_t result = RotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = RotateLeft(state_[3], 45);
    return result;
}

namespace {

/// A draw reduced to [0, span) without modulo bias. Draws below `threshold` would make the low
/// residues more likely; 2^64 - threshold is the largest multiple of span that fits, so what is
/// left maps evenly. Rejection is rarer than one draw in 2^32. Inlined, so a constant span needs
/// no division.
template <class Next>
[[gnu::always_inline]] inline std::uint64_t Reduce(std::uint64_t span, Next&& next) {
    const std::uint64_t threshold = (0 - span) % span;
    std::uint64_t bits = next();
    while (bits < threshold)
        bits = next();
    return bits % span;
}

}  // namespace

int SeededRandom::Uniform(int lo, int hi) {
    if (hi <= lo) return lo;
    // The span is at most 2^32, so it and every intermediate fit in 64 bits.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    auto next = [this] { return NextBits(); };
    std::uint64_t r = 0;
    // The spans the game draws (pieces, dice, the damping third) as constants: the same numbers,
    // with the divisions turned into multiplications by the compiler.
    switch (span) {
        case 2:
            r = Reduce(2, next);
            break;
        case 3:
            r = Reduce(3, next);
            break;
        case 4:
            r = Reduce(4, next);
            break;
        case 6:
            r = Reduce(6, next);
            break;
        default:
            r = Reduce(span, next);
            break;
    }
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(r));
}

ScriptedRandom::ScriptedRandom(std::vector<int> values, std::uint64_t fallbackSeed)
    : queue_(values.begin(), values.end()), fallback_(fallbackSeed) {}

int ScriptedRandom::Uniform(int lo, int hi) {
    if (queue_.empty()) return fallback_.Uniform(lo, hi);
    const int value = queue_.front();
    queue_.pop_front();
    return std::clamp(value, lo, std::max(lo, hi));
}

}  // namespace skyrace::platform
