// Saved matches: storing a match 400 turns in, reading it back with every check, and making the
// setup that goes on from it (the dice and choice streams redrawn from the seed to where they
// stood), which is what continuing a saved match costs before its first frame.
#include <benchmark/benchmark.h>

#include <optional>

#include "core/computer_match.hpp"
#include "core/match_options.hpp"
#include "core/match_record.hpp"
#include "core/saved_match.hpp"

namespace {

using namespace skyrace;

constexpr int kTurns = 400;

/// Saves the match at the end of turn kTurns.
class SaveAtTurn final : public core::OutcomeObserver {
  public:
    explicit SaveAtTurn(const core::MatchSetup& setup) : setup_(setup) {}
    void Seen(const core::Order& order, const core::Outcome& outcome,
              const core::MatchState& after) override {
        if (outcome.accepted() && core::EndsTurn(order, after) && ++turns_ == kTurns)
            saved = setup_.Save(after);
    }
    std::optional<core::SavedMatch> saved;

  private:
    const core::MatchSetup& setup_;
    int turns_ = 0;
};

/// The first seeded four-colour match of Low computers (they draw from the choice stream) that
/// lasts kTurns turns, saved there.
core::SavedMatch LongMatch() {
    for (std::uint64_t seed = 1;; ++seed) {
        core::GameRule config;
        config.player.fill(core::PlayerType::AI);
        config.AILevel.fill(core::AILevelType::Low);
        core::MatchSetup setup(config, seed);
        SaveAtTurn observer(setup);
        (void)core::PlayComputerMatch(config.rule(), 0x0f, config.AILevel, setup.rollDice,
                                      &setup.choiceRandom, 1'000'000, &observer);
        if (observer.saved) return *observer.saved;
    }
}

void Figures(benchmark::State& state, const core::SavedMatch& saved) {
    state.counters["bytes"] = static_cast<double>(core::SaveMatch(saved).size());
    state.counters["diceDraws"] = static_cast<double>(saved.diceDraws);
    state.counters["choiceDraws"] = static_cast<double>(saved.choiceDraws);
}

void BM_SaveMatch(benchmark::State& state) {
    const core::SavedMatch saved = LongMatch();
    for (auto _ : state) {
        auto bytes = core::SaveMatch(saved);
        benchmark::DoNotOptimize(bytes);
    }
    Figures(state, saved);
}
BENCHMARK(BM_SaveMatch);

void BM_LoadMatch(benchmark::State& state) {
    const auto bytes = core::SaveMatch(LongMatch());
    for (auto _ : state) {
        auto loaded = core::LoadMatch(bytes);
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadMatch);

void BM_SetupFromSavedMatch(benchmark::State& state) {
    const core::SavedMatch saved = LongMatch();
    for (auto _ : state) {
        const core::MatchSetup setup(saved);
        benchmark::DoNotOptimize(setup.choiceRandom);
    }
    Figures(state, saved);
}
BENCHMARK(BM_SetupFromSavedMatch);

}  // namespace

BENCHMARK_MAIN();
