#include "app/bench_signature.hpp"

#include <array>

#include "core/computer_match.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::app {

HeadlessOptions BenchOptions(std::uint64_t seed, int i) {
    static constexpr std::array<core::AILevelType, 4> kMix = {
        core::AILevelType::Low, core::AILevelType::Mid, core::AILevelType::High,
        core::AILevelType::Mid};
    HeadlessOptions o;
    o.players.fill(core::PlayerType::AI);
    for (int c = 0; c < core::kColors; ++c)
        o.levels[c] = kMix[(c + i) % 4];
    o.seed = seed + static_cast<std::uint64_t>(i);
    return o;
}

namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ull;

void Sign(BenchRun& run, std::uint64_t hash, const std::vector<core::PlayerColor>& order) {
    run.signature = (run.signature ^ hash) * kPrime;
    for (core::PlayerColor c : order)
        run.signature = (run.signature ^ static_cast<std::uint64_t>(c)) * kPrime;
}

BenchRun PlayFull(int matches, std::uint64_t seed) {
    platform::MemoryPreferences prefs;
    BenchRun run;
    for (int i = 0; i < matches; ++i) {
        HeadlessMatch match(BenchOptions(seed, i), prefs, nullptr);
        if (!match.Run()) {
            run.unfinished = i;
            return run;
        }
        Sign(run, match.hash(), match.finishingOrder());
        run.frames += match.frames();
        run.framesRun += match.framesRun();
    }
    return run;
}

BenchRun PlayRules(int matches, std::uint64_t seed) {
    const core::RuleParameter rule = core::RuleParameter::SetA();
    BenchRun run;
    std::vector<core::PlayerColor> order;
    order.reserve(core::kColors);
    for (int i = 0; i < matches; ++i) {
        const HeadlessOptions o = BenchOptions(seed, i);
        platform::SeededRandom diceRandom(o.seed);
        platform::SeededRandom choiceRandom(o.seed ^ kChoiceStream);
        core::RollDice dice(diceRandom);
        const core::ComputerMatchResult result =
            core::PlayComputerMatch(rule, 0x0f, o.levels, dice, &choiceRandom);
        if (!result.ended) {
            run.unfinished = i;
            return run;
        }
        order.clear();
        core::FinishingOrder(result.state, order);
        Sign(run, result.state.PieceHash(), order);
    }
    return run;
}

}  // namespace

BenchRun PlayBench(int matches, std::uint64_t seed, BenchEngine engine) {
    return engine == BenchEngine::Rules ? PlayRules(matches, seed) : PlayFull(matches, seed);
}

}  // namespace skyrace::app
