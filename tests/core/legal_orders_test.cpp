// What may be done now: in every state seeded computer matches reach under every rule mix (and
// in the pick states a touch would lead to from there), the door accepts an order exactly when
// LegalOrders lists it, for every kind, colour and value; the counts a stack may move are the
// ones a touch, a how-many choice and a confirmation really move; the movable pieces are the
// roll's.
#include "core/legal_orders.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/can_move_chess_on.hpp"
#include "core/computer_match.hpp"
#include "core/scenario.hpp"
#include "platform/seeded_random.hpp"
#include "tests/core/rule_mixes.hpp"

namespace skyrace::core {
namespace {

using testing::RuleMix;

Order Make(Order::Kind kind, int color, int value = 0) {
    return Order{kind, static_cast<std::int8_t>(color), static_cast<std::int8_t>(value)};
}

bool Accepted(const MatchState& state, const RuleParameter& rule, const Order& order) {
    MatchState copy = state;
    const bool accepted = Apply(copy, rule, order).accepted();
    if (!accepted) {
        EXPECT_EQ(copy, state) << "a refused order changed the state";
    }
    return accepted;
}

/// Every order of every kind, colour and value against the list; returns the orders tried.
int CheckEveryOrder(const MatchState& s, const RuleParameter& rule, const LegalOrderList& list) {
    struct Range {
        Order::Kind kind;
        int lo;
        int hi;
    };
    static constexpr std::array<Range, 9> kRanges = {{{Order::Roll, -1, 7},
                                                      {Order::Touch, -1, kBoardCells},
                                                      {Order::HowMany, -1, kPiecesPerColor + 1},
                                                      {Order::Confirm, 0, 0},
                                                      {Order::PutBack, 0, 0},
                                                      {Order::Pass, 0, 0},
                                                      {Order::EndTurn, 0, 0},
                                                      {Order::Leave, 0, 0},
                                                      {Order::TakeOver, 0, 0}}};
    int tried = 0;
    for (PlayerColor c = -1; c <= kColors; ++c) {
        for (const Range& range : kRanges) {
            for (int v = range.lo; v <= range.hi; ++v) {
                const Order o = Make(range.kind, c, v);
                const bool listed = o.kind == Order::Leave || o.kind == Order::TakeOver
                                        ? s.over == 0 && s.InPlay(c)
                                        : list.Lists(o);
                ++tried;
                if (Accepted(s, rule, o) != listed) {
                    ADD_FAILURE() << "order kind " << int{o.kind} << " colour " << c << " value "
                                  << v << (listed ? " listed but refused" : " refused but listed")
                                  << " at stage " << static_cast<int>(s.stage);
                    return tried;
                }
            }
        }
    }
    return tried;
}

/// The counts of each listed stack are those that really move: touch it, keep n, confirm.
void CheckCounts(const MatchState& s, const RuleParameter& rule, const LegalOrderList& list) {
    const PlayerColor c = list.color;
    for (int i = 0; i < list.stackCount; ++i) {
        const LegalStack& stack = list.stacks[i];
        if (stack.cell == movingOrder[c][kRouteAirport]) {
            MatchState t = s;
            const Outcome o = Apply(t, rule, Make(Order::Touch, c, stack.cell));
            ASSERT_TRUE(o.accepted());
            int raised = 0;
            std::uint8_t mask = 0;
            for (const MatchEvent& e : o.events) {
                if (e.kind != MatchEvent::Raised) continue;
                ++raised;
                mask = static_cast<std::uint8_t>(mask | 1u << e.a);
            }
            EXPECT_EQ(stack.counts, 1u << raised);
            EXPECT_EQ(stack.pieces, mask);
            continue;
        }
        const int size = MatchState::NibbleCount(stack.pieces);
        for (int n = 1; n <= size; ++n) {
            MatchState t = s;
            if (!stack.picked) {
                const Outcome touched = Apply(t, rule, Make(Order::Touch, c, stack.cell));
                ASSERT_TRUE(touched.accepted());
                ASSERT_EQ(t.pickMask, stack.pieces);
            }
            ASSERT_TRUE(Apply(t, rule, Make(Order::HowMany, c, n)).accepted());
            const bool moves = Apply(t, rule, Make(Order::Confirm, c)).accepted();
            EXPECT_EQ(moves, (stack.counts >> n & 1) != 0)
                << "stack on " << int{stack.cell} << " keeping " << n;
        }
    }
}

/// Checks a state, and at the move stage each state a touch on a listed stack leads to.
class LegalOrdersChecker final : public OutcomeObserver {
  public:
    explicit LegalOrdersChecker(const RuleParameter& rule) : rule_(rule) {}

    void Start(std::uint8_t inPlay) { state_ = MatchState::Start(inPlay, 0); }

    void Seen(const Order& order, const Outcome& outcome, const MatchState& /*after*/) override {
        if (::testing::Test::HasFailure()) return;
        Check(state_, true);
        const Outcome mine = Apply(state_, rule_, order);
        ASSERT_EQ(mine.refusal, outcome.refusal);
        // The roll's movable pieces are what the query lists after it.
        if (order.kind == Order::Roll && state_.stage == GameStage::STAGE_CHESS_MOVE) {
            EXPECT_EQ(LegalOrders(state_, rule_).movable, outcome.movable);
            ++rollsCompared;
        }
    }

    int ordersTried = 0;
    int rollsCompared = 0;

  private:
    void Check(const MatchState& s, bool explore) {
        const LegalOrderList list = LegalOrders(s, rule_);
        ordersTried += CheckEveryOrder(s, rule_, list);
        if (s.stage != GameStage::STAGE_CHESS_MOVE || s.over != 0) return;
        EXPECT_EQ(list.movable, MovablePieces(s, rule_, list.color, s.dice[list.color]));
        CheckCounts(s, rule_, list);
        if (!explore) return;
        for (int i = 0; i < list.stackCount; ++i) {
            MatchState t = s;
            if (!Apply(t, rule_, Make(Order::Touch, list.color, list.stacks[i].cell)).accepted())
                continue;
            Check(t, false);
            // A stack of more than one kept down to its top piece.
            if (t.stage == GameStage::STAGE_CHESS_MOVE && MatchState::NibbleCount(t.pickMask) > 1 &&
                Apply(t, rule_, Make(Order::HowMany, list.color, 1)).accepted())
                Check(t, false);
        }
    }

    const RuleParameter& rule_;
    MatchState state_;
};

class LegalOrdersTest : public ::testing::TestWithParam<RuleMix> {};

TEST_P(LegalOrdersTest, ListsExactlyWhatTheDoorAccepts) {
#ifdef NDEBUG
    constexpr int kSeeds = 12;
#else
    constexpr int kSeeds = 2;
#endif
    static constexpr std::array<AILevelType, 4> kMix = {AILevelType::Low, AILevelType::Mid,
                                                        AILevelType::High, AILevelType::Mid};
    const RuleParameter rule = GetParam().Rule();
    LegalOrdersChecker checker(rule);
    for (int i = 0; i < kSeeds; ++i) {
        // Every seat in play, then three and two colours.
        const std::uint8_t inPlay = i % 3 == 0 ? 0x0f : i % 3 == 1 ? 0x0b : 0x05;
        std::array<AILevelType, kColors> levels{};
        for (int col = 0; col < kColors; ++col)
            levels[col] = kMix[(col + i) % 4];
        platform::SeededRandom diceRandom(9100 + static_cast<std::uint64_t>(i));
        platform::SeededRandom choiceRandom(31 + static_cast<std::uint64_t>(i));
        RollDice dice(diceRandom);
        checker.Start(inPlay);
        const ComputerMatchResult result =
            PlayComputerMatch(rule, inPlay, levels, dice, &choiceRandom, 1'000'000, &checker);
        ASSERT_TRUE(result.ended) << "match " << i;
        ASSERT_FALSE(HasFailure()) << "match " << i;
    }
    EXPECT_GT(checker.rollsCompared, 100);
    EXPECT_GT(checker.ordersTried, 100'000);
}

// Where a stack may pass an enemy stack only as a whole, the query offers the whole count alone,
// and the list follows the pick: once picked, the stack may be kept down, confirmed or put back
// but not touched again.
TEST(LegalOrders, TheCountsAStackMayMoveFollowTheBlocking) {
    RuleParameter rule = RuleParameter::SetA();
    rule.canInterceptMoreChess = false;
    rule.canPassThrough = false;
    rule.isCannotPassThroughRebound = false;
    MatchState s = MatchState::Start(0x03, 0x01);
    for (const auto& [c, k, cell] :
         {std::array{0, 0, 10}, {0, 1, 10}, {0, 2, 30}, {1, 0, 11}, {1, 1, 11}}) {
        ASSERT_EQ(PlacePiece(s, c, k, cell), "");
    }
    ASSERT_TRUE(SetUpTurn(s, 0, 1));
    LegalOrderList list = LegalOrders(s, rule);
    ASSERT_EQ(list.stackCount, 2);  // cells 10 and 30; a 1 takes nobody off
    EXPECT_EQ(list.stacks[0].cell, 10);
    EXPECT_EQ(list.stacks[0].pieces, 0b0011);
    EXPECT_EQ(list.stacks[0].counts, 1u << 2);
    EXPECT_EQ(list.stacks[1].cell, 30);
    EXPECT_EQ(list.stacks[1].counts, 1u << 1);
    EXPECT_EQ(list.movable, 0b0111);
    EXPECT_TRUE(list.pass);
    EXPECT_FALSE(list.confirm || list.putBack || list.roll || list.endTurn);
    EXPECT_EQ(list.howMany, 0);

    ASSERT_TRUE(Apply(s, rule, Make(Order::Touch, 0, 10)).accepted());
    list = LegalOrders(s, rule);
    EXPECT_TRUE(list.StackOn(10)->picked);
    EXPECT_FALSE(list.Lists(Make(Order::Touch, 0, 10)));
    EXPECT_TRUE(list.Lists(Make(Order::Touch, 0, 30)));
    EXPECT_EQ(list.howMany, 0b111);
    EXPECT_TRUE(list.confirm && list.putBack);
    ASSERT_TRUE(Apply(s, rule, Make(Order::HowMany, 0, 1)).accepted());
    list = LegalOrders(s, rule);
    EXPECT_EQ(list.howMany, 0b11);
    EXPECT_FALSE(list.confirm);
    EXPECT_EQ(Apply(s, rule, Make(Order::Confirm, 0)).refusal, Refusal::NotMovable);
}

INSTANTIATE_TEST_SUITE_P(Rules, LegalOrdersTest, ::testing::ValuesIn(testing::RuleMixes()),
                         [](const auto& info) { return testing::MixName(info.param); });

}  // namespace
}  // namespace skyrace::core
