// The Expert computer player in states of seeded matches under every rule mix: its choice is a
// move the door accepts, the same state and seed give the same choice, and playouts spread
// over many steps choose as they do at once.
#include <gtest/gtest.h>

#include "core/board.hpp"
#include "core/computer_match.hpp"
#include "core/expert_choice.hpp"
#include "core/legal_orders.hpp"
#include "platform/seeded_random.hpp"
#include "tests/core/rule_mixes.hpp"

namespace skyrace::core {
namespace {

using testing::RuleMix;

/// Asks the Expert in every state where a colour has rolled and may move.
class ExpertAsker final : public OutcomeObserver {
  public:
    explicit ExpertAsker(const RuleParameter& rule) : rule_(rule) {}

    void Seen(const Order& order, const Outcome& outcome, const MatchState& after) override {
        if (order.kind != Order::Roll || outcome.movable == 0 ||
            after.stage != GameStage::STAGE_CHESS_MOVE)
            return;
        ++asked;
        const PlayerColor c = after.Current();
        constexpr int kPlayouts = 12;
        platform::SeededRandom first(after.Hash());
        platform::SeededRandom again(after.Hash());
        ExpertSearch whole(after, rule_, c, &first, kPlayouts);
        whole.Step(kPlayouts);
        ExpertSearch sliced(after, rule_, c, &again, kPlayouts);
        while (!sliced.Done())
            sliced.Step(5);
        const int cell = whole.Choice();
        EXPECT_EQ(cell, sliced.Choice());
        // The same state and seed: the same choice, drawing the same one number.
        EXPECT_EQ(first.NextBits(), again.NextBits());
        platform::SeededRandom seed(after.Hash());
        EXPECT_EQ(ExpertChoice(after, rule_, c, &seed, kPlayouts), cell);

        // A move the door takes: the touch, then (off the airport) the confirmation.
        MatchState s = after;
        const auto color = static_cast<std::int8_t>(c);
        ASSERT_TRUE(
            Apply(s, rule_, Order{Order::Touch, color, static_cast<std::int8_t>(cell)}).accepted())
            << "cell " << cell;
        if (cell != movingOrder[c][kRouteAirport]) {
            EXPECT_TRUE(Apply(s, rule_, Order{Order::Confirm, color}).accepted()) << cell;
        }
        if (whole.candidates() > 1) ++weighed;
    }

    int asked = 0;
    int weighed = 0;

  private:
    RuleParameter rule_;
};

class ExpertChoiceTest : public ::testing::TestWithParam<RuleMix> {};

TEST_P(ExpertChoiceTest, LegalDeterministicAndTheSameInSlices) {
    const RuleParameter rule = GetParam().Rule();
    ExpertAsker asker(rule);
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
        platform::SeededRandom diceRandom(seed);
        platform::SeededRandom choice(seed ^ 0x51);
        RollDice dice(diceRandom);
        const std::array<AILevelType, kColors> levels = {AILevelType::Low, AILevelType::Mid,
                                                         AILevelType::High, AILevelType::Low};
        const ComputerMatchResult r = PlayComputerMatch(rule, seed == 2 ? 0x05 : 0x0f, levels, dice,
                                                        &choice, 1'000'000, &asker);
        ASSERT_TRUE(r.ended);
    }
    EXPECT_GT(asker.weighed, 10) << "of " << asker.asked;
}

INSTANTIATE_TEST_SUITE_P(Rules, ExpertChoiceTest, ::testing::ValuesIn(testing::RuleMixes()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExpertChoice, NothingToWeighDrawsNothing) {
    // The start of the match: no colour has rolled, so there is no move and no draw.
    const MatchState s = MatchState::Start(0x0f, 0);
    platform::SeededRandom random(1);
    platform::SeededRandom untouched(1);
    EXPECT_EQ(ExpertChoice(s, RuleParameter::SetA(), 0, &random), kNoCell);
    EXPECT_EQ(random.NextBits(), untouched.NextBits());
}

}  // namespace
}  // namespace skyrace::core
