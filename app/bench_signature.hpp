#pragma once
// The bench's seeded computer-only matches and the signature over them: `skyrace bench` prints
// it, and a test compares it with committed values, so it changes only when the game's behaviour
// does.
#include <cstdint>

#include "app/headless_match.hpp"

namespace skyrace::app {

/// What a run of bench matches produced.
struct BenchRun {
    /// FNV-1a, match after match, over each match's hash and then its finishing order.
    std::uint64_t signature = 0xcbf29ce484222325ull;
    std::uint64_t frames = 0;     // virtual frames of all matches
    std::uint64_t framesRun = 0;  // frames actually stepped
    int unfinished = -1;          // the first match that did not end (the run stops there), or -1
};

/// The options of bench match `i` of a run from `seed`: four computer colours with levels
/// rotating through Low, Mid, High, Mid, and seed `seed + i`.
[[nodiscard]] HeadlessOptions BenchOptions(std::uint64_t seed, int i);

/// Plays bench matches 0 .. matches-1 from `seed` in turbo mode with the real turn engine.
[[nodiscard]] BenchRun PlayBench(int matches, std::uint64_t seed);

}  // namespace skyrace::app
