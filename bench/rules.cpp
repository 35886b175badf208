// The computer player's choice and the move feasibility test on a mid-game position.
#include <benchmark/benchmark.h>

#include "core/can_move_chess_on.hpp"
#include "core/match.hpp"
#include "platform/frame_loop.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"

namespace {

using namespace skyrace;

/// Four computer colours with pieces spread over the board, nothing running.
struct Position {
    Position() : scheduler(clock), tweens(clock), random(1), dice(random) {
        platform::MemoryPreferences prefs;
        config.LoadRule(0, prefs);
        for (int c = 0; c < core::kColors; ++c)
            config.SetPlayer(c, core::PlayerType::AI);
        match = std::make_unique<core::Match>(scheduler, tweens, root, config, core::Ports::Null(),
                                              dice);
        match->control.random = &random;
        match->control.ConfigGameRule(config);
        match->control.CreatePlayer();
        const int cells[4][4] = {
            {30, 44, 12, 80}, {18, 22, 5, 81}, {35, 40, 66, 82}, {9, 9, 1, 83}};
        for (int c = 0; c < core::kColors; ++c) {
            for (int k = 0; k < 3; ++k)
                (void)match->control.Place(c, k, cells[c][k]);
        }
        // Each colour's roll: the airport's answer and the look-ahead depend on it.
        static constexpr int kDice[4] = {6, 4, 3, 5};
        for (int c = 0; c < core::kColors; ++c)
            match->control.SetUpTurn(c, kDice[c]);
    }
    platform::Clock clock;
    platform::Scheduler scheduler;
    platform::Tweens tweens;
    platform::Node root;
    platform::SeededRandom random;
    core::RollDice dice;
    core::GameRule config;
    std::unique_ptr<core::Match> match;
};

void BM_AIChoice(benchmark::State& state) {
    Position p;
    const auto level = static_cast<core::AILevelType>(state.range(0));
    for (auto _ : state) {
        for (int c = 0; c < core::kColors; ++c) {
            benchmark::DoNotOptimize(p.match->control.AIChoice(c, level));
        }
    }
    state.SetItemsProcessed(state.iterations() * core::kColors);
}
BENCHMARK(BM_AIChoice)->Arg(0)->Arg(1)->Arg(2)->ArgName("level");

void BM_CanMoveChessOn(benchmark::State& state) {
    Position p;
    const core::MatchState& s = p.match->control.state();
    for (auto _ : state) {
        for (int cell = 0; cell < 84; ++cell) {
            benchmark::DoNotOptimize(
                core::canMoveChessOn(s, p.config.rule(), 0, cell, 1, 1 + cell % 6));
        }
    }
    state.SetItemsProcessed(state.iterations() * 84);
}
BENCHMARK(BM_CanMoveChessOn);

}  // namespace

BENCHMARK_MAIN();
