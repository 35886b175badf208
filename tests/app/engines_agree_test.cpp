// The full turn engine (scene, tasks, tweens on virtual time) and the rules with the computer
// player alone end every seeded computer-only match in the very same state, under every rule
// set: the turn engine decides nothing of its own.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/bench_signature.hpp"
#include "app/headless_match.hpp"
#include "core/computer_match.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::app {
namespace {

struct RuleMix {
    const char* name;
    int rule;
    std::vector<std::pair<std::string, int>> sets;
};

class EnginesAgree : public ::testing::TestWithParam<RuleMix> {};

TEST_P(EnginesAgree, SameEndStateForEverySeed) {
#ifdef NDEBUG
    constexpr int kSeeds = 60;
#else
    constexpr int kSeeds = 6;
#endif
    const RuleMix& mix = GetParam();
    platform::MemoryPreferences prefs;
    for (int i = 0; i < kSeeds; ++i) {
        HeadlessOptions o = BenchOptions(1000, i);
        o.rule = mix.rule;
        o.sets = mix.sets;
        HeadlessMatch full(o, prefs, nullptr);
        ASSERT_TRUE(full.Run()) << "seed " << o.seed;

        platform::SeededRandom diceRandom(o.seed);
        platform::SeededRandom choiceRandom(o.seed ^ kChoiceStream);
        core::RollDice dice(diceRandom);
        const core::ComputerMatchResult rules =
            core::PlayComputerMatch(full.config().rule(), 0x0f, o.levels, dice, &choiceRandom);
        ASSERT_TRUE(rules.ended) << "seed " << o.seed;
        EXPECT_EQ(full.match().control.state(), rules.state) << "seed " << o.seed;
        EXPECT_EQ(full.hash(), rules.state.PieceHash()) << "seed " << o.seed;
    }
}

// The Expert spreads its playouts over frames in the turn engine and runs them at once in the
// rules alone: the same choices, the same match.
TEST(EnginesAgreeExpert, SameEndStateWithExpertColours) {
#ifdef NDEBUG
    constexpr int kSeeds = 3;
#else
    constexpr int kSeeds = 1;
#endif
    platform::MemoryPreferences prefs;
    for (int i = 0; i < kSeeds; ++i) {
        HeadlessOptions o;
        o.players = {core::PlayerType::AI, core::PlayerType::None, core::PlayerType::AI,
                     core::PlayerType::None};
        o.levels = {core::AILevelType::Expert, core::AILevelType::Mid, core::AILevelType::High,
                    core::AILevelType::Mid};
        o.seed = 500 + static_cast<std::uint64_t>(i);
        HeadlessMatch full(o, prefs, nullptr);
        ASSERT_TRUE(full.Run()) << "seed " << o.seed;
        platform::SeededRandom diceRandom(o.seed);
        platform::SeededRandom choiceRandom(o.seed ^ kChoiceStream);
        core::RollDice dice(diceRandom);
        const core::ComputerMatchResult rules =
            core::PlayComputerMatch(full.config().rule(), 0x05, o.levels, dice, &choiceRandom);
        ASSERT_TRUE(rules.ended) << "seed " << o.seed;
        EXPECT_EQ(full.match().control.state(), rules.state) << "seed " << o.seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, EnginesAgree,
    ::testing::Values(
        RuleMix{"SetA", 0, {}}, RuleMix{"SetB", 1, {}},
        RuleMix{"NoInterceptNoPassRebound",
                0,
                {{"canInterceptMoreChess", 0},
                 {"canPassThrough", 0},
                 {"isCannotPassThroughRebound", 1}}},
        RuleMix{"NoJumpOrFlyThrough",
                0,
                {{"canJumpThrough", 0}, {"canFlyThrough", 0}, {"isCanNotFlyThenJump", 1}}},
        RuleMix{"SingleSteps", 1, {{"isTrackedMove", 0}, {"triple6", 0}, {"startNumber", 2}}},
        RuleMix{"StacksFromTakeOffOneWinner",
                0,
                {{"isTrackedMoveAtStart", 1}, {"isOnePlayerFinishEngGame", 1}, {"triple6", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::app
