// Match records: rebuilding the state of a 400-turn match from its record through the rules
// alone (what stepping back in a replay and resuming a match cost), and reading the record's
// text with every check.
#include <benchmark/benchmark.h>

#include <string>

#include "core/computer_match.hpp"
#include "core/match_record.hpp"
#include "platform/seeded_random.hpp"

namespace {

using namespace skyrace;

constexpr std::size_t kTurns = 400;

/// Writes every accepted order of a computer match into a record.
class Recorder final : public core::OutcomeObserver {
  public:
    explicit Recorder(core::RecordWriter& writer) : writer_(writer) {}
    void Seen(const core::Order& order, const core::Outcome& outcome,
              const core::MatchState& after) override {
        if (outcome.accepted()) writer_.Passed(order, after, 0);
    }

  private:
    core::RecordWriter& writer_;
};

/// The text of the first seeded four-colour computer match of at least kTurns turns.
std::string LongRecord() {
    for (std::uint64_t seed = 1;; ++seed) {
        core::GameRule config;
        config.player = {core::PlayerType::AI, core::PlayerType::AI, core::PlayerType::AI,
                         core::PlayerType::AI};
        config.AILevel = {core::AILevelType::Mid, core::AILevelType::Mid, core::AILevelType::Mid,
                          core::AILevelType::Mid};
        platform::SeededRandom random(seed);
        core::RollDice dice(random);
        std::string text;
        core::RecordWriter writer([&text](std::string_view chunk) { text += chunk; }, config, seed,
                                  dice);
        Recorder recorder(writer);
        const auto result = core::PlayComputerMatch(config.rule(), 0x0f, config.AILevel, dice,
                                                    nullptr, 1'000'000, &recorder);
        writer.Finish();
        core::RecordError error;
        const auto record = core::ReadRecord(text, core::RecordRead::Whole, error);
        if (result.ended && record && record->turns.size() >= kTurns) return text;
    }
}

void BM_RebuildFromRecord(benchmark::State& state) {
    core::RecordError error;
    const auto record = core::ReadRecord(LongRecord(), core::RecordRead::Whole, error);
    for (auto _ : state) {
        const core::MatchState s = core::RebuildState(*record, kTurns);
        benchmark::DoNotOptimize(s);
    }
    state.counters["orders"] = static_cast<double>(record->turns[kTurns - 1].orders);
}
BENCHMARK(BM_RebuildFromRecord)->Unit(benchmark::kMicrosecond);

void BM_ReadRecord(benchmark::State& state) {
    const std::string text = LongRecord();
    for (auto _ : state) {
        core::RecordError error;
        auto record = core::ReadRecord(text, core::RecordRead::Whole, error);
        benchmark::DoNotOptimize(record);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadRecord)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
