/*
 * Plays computer-only matches one after another and folds their results into one running hash. A
 * match's options depend on nothing but the run's seed and the match's index, so the same
 * arguments set up the same matches.
 */
#include "app/bench_signature.hpp"

#include <array>

#include "platform/memory_preferences.hpp"

namespace skyrace::app {

HeadlessOptions BenchOptions(std::uint64_t seed, int i) {
    static constexpr std::array<core::AILevelType, 4> kMix = {
        core::AILevelType::Low, core::AILevelType::Mid, core::AILevelType::High,
        core::AILevelType::Mid};
    HeadlessOptions o;
    o.players.fill(core::PlayerType::AI);
    // For i = 1, colours 0 to 3 take entries 1, 2, 3, 0: Mid, High, Mid, Low.
    for (int c = 0; c < core::kColors; ++c)
        o.levels[c] = kMix[(c + i) % 4];
    o.seed = seed + static_cast<std::uint64_t>(i);
    return o;
}

BenchRun PlayBench(int matches, std::uint64_t seed) {
    constexpr std::uint64_t kPrime = 0x100000001b3ull;
    platform::MemoryPreferences prefs;
    BenchRun run;
    for (int i = 0; i < matches; ++i) {
        HeadlessMatch match(BenchOptions(seed, i), prefs, nullptr);
        if (!match.Run()) {
            // The matches before i stay counted in the signature and the frame totals; match i
            // adds to neither.
            run.unfinished = i;
            return run;
        }
        run.signature = (run.signature ^ match.hash()) * kPrime;
        for (core::PlayerColor c : match.finishingOrder())
            run.signature = (run.signature ^ static_cast<std::uint64_t>(c)) * kPrime;
        run.frames += match.frames();
        run.framesRun += match.framesRun();
    }
    return run;
}

}  // namespace skyrace::app
