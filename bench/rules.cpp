// The rules alone: the computer player's choice and the move feasibility test on a mid-game
// position, a copy and hash of the match state, and whole computer-only matches through the door
// (matches per second, and heap allocations per turn counted by this program's operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/can_move_chess_on.hpp"
#include "core/computer_match.hpp"
#include "core/match.hpp"
#include "platform/frame_loop.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// The counting operator new hands out malloc's memory, so the deletes free it; GCC cannot see
// that the two belong together once they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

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

void BM_MatchStateCopyHash(benchmark::State& state) {
    Position p;
    const core::MatchState& s = p.match->control.state();
    core::MatchState copy;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&s);
        copy = s;
        benchmark::DoNotOptimize(copy.Hash());
    }
}
BENCHMARK(BM_MatchStateCopyHash);

/// Whole computer-only matches under rule set A, four colours at the bench's rotating levels,
/// one seed after another: items per second are matches per second.
void BM_ComputerMatch(benchmark::State& state) {
    static constexpr core::AILevelType kMix[4] = {core::AILevelType::Low, core::AILevelType::Mid,
                                                  core::AILevelType::High, core::AILevelType::Mid};
    const core::RuleParameter rule = core::RuleParameter::SetA();
    std::uint64_t seed = 100;
    long turns = 0;
    platform::SeededRandom diceRandom(seed);
    core::RollDice dice(diceRandom);  // made once: its empty queue of scripted numbers allocates
    const long before = allocations.load();
    for (auto _ : state) {
        std::array<core::AILevelType, core::kColors> levels{};
        for (int c = 0; c < core::kColors; ++c)
            levels[c] = kMix[(c + seed) % 4];
        diceRandom = platform::SeededRandom(seed);
        dice.oldDiceNumber = {0, 0};
        dice.oldPointer = 0;
        platform::SeededRandom choiceRandom(seed ^ 0x9e3779b97f4a7c15ull);
        const core::ComputerMatchResult result =
            core::PlayComputerMatch(rule, 0x0f, levels, dice, &choiceRandom);
        benchmark::DoNotOptimize(result.state);
        turns += static_cast<long>(result.state.diceDrawn);
        ++seed;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rolls_per_match"] =
        benchmark::Counter(static_cast<double>(turns) / static_cast<double>(state.iterations()));
    state.counters["allocs_per_roll"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before) / static_cast<double>(turns));
}
BENCHMARK(BM_ComputerMatch);

}  // namespace

BENCHMARK_MAIN();
