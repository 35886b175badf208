// The whole stream the door gives a computer-only match (every order, refusal, event and move
// leg with its figures) pinned to committed digests under six rule mixes. The full turn engine
// plays these events on its timeline, so a faster rule or computer player must give exactly
// the same stream, not only the same end position.
//
// A commit that changes the game's behaviour changes these values. It updates them here and says
// in its message what changed and why; every other commit leaves them alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/computer_match.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::core {
namespace {

/// FNV-1a over every field of every order and outcome (the pieces each capture leg sends home
/// included).
class StreamDigest final : public OutcomeObserver {
  public:
    void Seen(const Order& o, const Outcome& out) override {
        Mix(o.kind, o.color, o.value, static_cast<int>(out.refusal));
        for (const MatchEvent& e : out.events)
            Mix(e.kind, e.color, e.a, e.b);
        if (!out.events.Has(MatchEvent::Moved)) return;
        const MovePlan& m = out.move;
        Mix(m.count, m.from, m.to, m.forward ? 1 : 0);
        Mix(m.kills, m.distance, 0, 0);
        for (int i = 0; i < m.count; ++i)
            Mix(m.legs[i].kind, m.legs[i].cell, m.legs[i].captured, 0);
    }
    std::uint64_t value = 0xcbf29ce484222325ull;

  private:
    void Mix(int a, int b, int c, int d) {
        for (int v : {a, b, c, d}) {
            value = (value ^ static_cast<std::uint32_t>(v)) * 0x100000001b3ull;
        }
    }
};

struct StreamCase {
    const char* name;
    bool setB;
    std::vector<std::pair<const char*, int>> sets;
    std::uint64_t digest;
};

class DoorStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(DoorStream, MatchesTheCommittedDigest) {
    static constexpr std::array<AILevelType, 4> kMix = {AILevelType::Low, AILevelType::Mid,
                                                        AILevelType::High, AILevelType::Mid};
    const StreamCase& c = GetParam();
    RuleParameter rule = c.setB ? RuleParameter::SetB() : RuleParameter::SetA();
    for (const auto& [name, value] : c.sets) {
        const int field = RuleParameter::FieldIndex(name);
        ASSERT_GE(field, 0) << name;
        rule.SetField(field, value);
    }
    StreamDigest digest;
    for (int i = 0; i < 100; ++i) {
        std::array<AILevelType, kColors> levels{};
        for (int col = 0; col < kColors; ++col)
            levels[col] = kMix[(col + i) % 4];
        platform::SeededRandom diceRandom(5000 + static_cast<std::uint64_t>(i));
        platform::SeededRandom choiceRandom(77 + static_cast<std::uint64_t>(i));
        RollDice dice(diceRandom);
        const ComputerMatchResult result =
            PlayComputerMatch(rule, 0x0f, levels, dice, &choiceRandom, 1'000'000, &digest);
        ASSERT_TRUE(result.ended) << "match " << i;
        digest.value = (digest.value ^ result.state.Hash()) * 0x100000001b3ull;
    }
    EXPECT_EQ(digest.value, c.digest) << std::hex << digest.value;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DoorStream,
    ::testing::Values(
        StreamCase{"SetA", false, {}, 0x5144767cd7af63c0ull},
        StreamCase{"SetB", true, {}, 0x9ceeb29f973237abull},
        StreamCase{"NoInterceptNoPassRebound",
                   false,
                   {{"canInterceptMoreChess", 0},
                    {"canPassThrough", 0},
                    {"isCannotPassThroughRebound", 1}},
                   0x6613308df5b69f42ull},
        StreamCase{"NoInterceptPassRebound",
                   false,
                   {{"canInterceptMoreChess", 0}, {"isCannotPassThroughRebound", 1}},
                   0x37b05f4c1e647747ull},
        StreamCase{"NoJumpOrFlyThrough",
                   false,
                   {{"canJumpThrough", 0}, {"canFlyThrough", 0}, {"isCanNotFlyThenJump", 1}},
                   0xee115ade28530753ull},
        StreamCase{"SingleSteps",
                   true,
                   {{"isTrackedMove", 0}, {"triple6", 0}, {"startNumber", 2}},
                   0x581722a282a94ad4ull},
        StreamCase{"StacksFromTakeOffOneWinner",
                   false,
                   {{"isTrackedMoveAtStart", 1}, {"isOnePlayerFinishEngGame", 1}, {"triple6", 2}},
                   0xd09b8c20f5175923ull}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::core
