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
    void Seen(const Order& o, const Outcome& out, const MatchState&) override {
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

class DoorStream : public ::testing::TestWithParam<StreamCase> {
  protected:
    /// The row's rule set.
    static RuleParameter Rule() {
        const StreamCase& c = GetParam();
        RuleParameter rule = c.setB ? RuleParameter::SetB() : RuleParameter::SetA();
        for (const auto& [name, value] : c.sets) {
            const int field = RuleParameter::FieldIndex(name);
            EXPECT_GE(field, 0) << name;
            rule.SetField(field, value);
        }
        return rule;
    }
    /// Plays seeded match i of the colours `inPlay` to its end under `rule`.
    static ComputerMatchResult Play(const RuleParameter& rule, int i, std::uint8_t inPlay,
                                    OutcomeObserver& observer) {
        static constexpr std::array<AILevelType, 4> kMix = {AILevelType::Low, AILevelType::Mid,
                                                            AILevelType::High, AILevelType::Mid};
        std::array<AILevelType, kColors> levels{};
        for (int col = 0; col < kColors; ++col)
            levels[col] = kMix[(col + i) % 4];
        platform::SeededRandom diceRandom(5000 + static_cast<std::uint64_t>(i));
        platform::SeededRandom choiceRandom(77 + static_cast<std::uint64_t>(i));
        RollDice dice(diceRandom);
        return PlayComputerMatch(rule, inPlay, levels, dice, &choiceRandom, 1'000'000, &observer);
    }
};

TEST_P(DoorStream, MatchesTheCommittedDigest) {
    const RuleParameter rule = Rule();
    StreamDigest digest;
    for (int i = 0; i < 100; ++i) {
        const ComputerMatchResult result = Play(rule, i, 0x0f, digest);
        ASSERT_TRUE(result.ended) << "match " << i;
        digest.value = (digest.value ^ result.state.Hash()) * 0x100000001b3ull;
    }
    EXPECT_EQ(digest.value, GetParam().digest) << std::hex << digest.value;
}

/// Checks every state a match reaches: the state check accepts it and the stored form gives it
/// back.
class SoundStates final : public OutcomeObserver {
  public:
    void Seen(const Order& o, const Outcome& out, const MatchState& after) override {
        if (!out.accepted()) return;
        ++checked;
        const std::string why = CheckMatchState(after);
        const auto back = LoadMatchState(SaveMatchState(after));
        if (why.empty() && back == after) return;
        if (++failed <= 3) {
            ADD_FAILURE() << "after order " << int{o.kind} << " of colour " << int{o.color}
                          << " value " << int{o.value} << ": " << why;
        }
    }
    long checked = 0;
    int failed = 0;
};

// Every state that seeded matches of two, three and four colours reach, after every order, is
// one the loader accepts and gives back unchanged.
TEST_P(DoorStream, EveryStateReachedIsSoundAndStoresAndLoads) {
    const RuleParameter rule = Rule();
    SoundStates states;
    for (const std::uint8_t inPlay : {0x0f, 0x05, 0x0b, 0x0e}) {
        for (int i = 0; i < 60; ++i) {
            ASSERT_TRUE(Play(rule, i, inPlay, states).ended) << "match " << i;
        }
    }
    EXPECT_EQ(states.failed, 0);
    EXPECT_GT(states.checked, 10'000);
    RecordProperty("states", static_cast<int>(states.checked));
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
