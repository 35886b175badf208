// The Expert computer player's decision time: one whole decision (ExpertPlayouts playouts)
// per iteration on one thread, over positions where it has a choice, taken from seeded matches
// of two and of four High colours at every stage of the match.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/computer_match.hpp"
#include "core/expert_choice.hpp"
#include "platform/seeded_random.hpp"

namespace {

using namespace skyrace;

/// Keeps the states where the colour on turn has rolled and has two or more moves.
class DecisionStates final : public core::OutcomeObserver {
  public:
    explicit DecisionStates(const core::RuleParameter& rule) : rule_(rule) {}
    void Seen(const core::Order& order, const core::Outcome& outcome,
              const core::MatchState& after) override {
        if (order.kind != core::Order::Roll || outcome.movable == 0 ||
            after.stage != core::GameStage::STAGE_CHESS_MOVE)
            return;
        if (core::ExpertSearch(after, rule_, after.Current(), nullptr, 0).candidates() > 1)
            states.push_back(after);
    }
    std::vector<core::MatchState> states;

  private:
    core::RuleParameter rule_;
};

void BM_ExpertDecision(benchmark::State& bench) {
    const auto inPlay = static_cast<std::uint8_t>(bench.range(0));
    const core::RuleParameter rule = core::RuleParameter::SetA();
    DecisionStates positions(rule);
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        platform::SeededRandom diceRandom(seed);
        core::RollDice dice(diceRandom);
        std::array<core::AILevelType, core::kColors> levels{};
        levels.fill(core::AILevelType::High);
        (void)core::PlayComputerMatch(rule, inPlay, levels, dice, nullptr, 1'000'000, &positions);
    }
    std::size_t i = 0;
    platform::SeededRandom choice(7);
    for (auto _ : bench) {
        const core::MatchState& s = positions.states[i++ % positions.states.size()];
        benchmark::DoNotOptimize(core::ExpertChoice(s, rule, s.Current(), &choice));
    }
    bench.counters["positions"] = static_cast<double>(positions.states.size());
    bench.counters["playouts"] = core::ExpertPlayouts(positions.states.front());
}
BENCHMARK(BM_ExpertDecision)
    ->ArgName("colours_mask")
    ->Arg(0x05)
    ->Arg(0x0f)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
