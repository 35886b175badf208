/*
 * Chooses a move by playing each candidate on to the end of the match many times and adding up the
 * results. The constructor lists the moves, draws the seed and fixes the number of playouts; Step
 * runs some of them, and Choice compares the totals. The search works on its own copy of the state
 * and rule, so it can be spread over several calls.
 */
#include "core/expert_choice.hpp"

#include "core/board.hpp"
#include "core/computer_match.hpp"
#include "core/legal_orders.hpp"
#include "core/match_rules.hpp"
#include "core/roll_dice.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::core {

namespace {

/// What a finished playout is worth to `color`: one point per colour it finished ahead of.
int PlayoutValue(const MatchState& s, PlayerColor color) {
    // With four players, first place is worth 3, second 2 and third 1. A colour missing from
    // winOrder gets 0, whether it came last or the playout stopped early.
    const int players = s.NumberOfPlayers();
    for (int place = 0; place < s.winCount; ++place) {
        if (s.winOrder[place] == color) return players - 1 - place;
    }
    return 0;
}

// High needs no random stream and starts no search of its own, which keeps a playout from nesting
// further decisions.
constexpr std::array<AILevelType, kColors> kPlayoutLevels = {AILevelType::High, AILevelType::High,
                                                             AILevelType::High, AILevelType::High};

/// The longest playout in orders: far beyond any match the rules allow to go on.
constexpr int kPlayoutOrders = 100'000;

}  // namespace

ExpertSearch::ExpertSearch(const MatchState& s, const RuleParameter& r, PlayerColor c,
                           platform::Random* random, int playouts)
    : state_(s), rule_(r), color_(c) {
    cells_.fill(kNoCell);
    const LegalOrderList legal = LegalOrders(s, r);
    // With no candidates total_ stays 0, so the search is done at once and Choice gives kNoCell.
    if (legal.color != c || legal.stackCount == 0) return;
    for (int i = 0; i < legal.stackCount; ++i) {
        const LegalStack& stack = legal.stacks[i];
        if (stack.picked || stack.pieces == 0) continue;
        // A take-off counts if any number of pieces may leave. Elsewhere the bit for the full
        // stack size must be set: a stack of two needs bit 2 of `counts`.
        const bool takeOff = stack.cell == movingOrder[c][kRouteAirport];
        // The turn engine touches and confirms: the whole pick moves.
        const bool moves = takeOff
                               ? stack.counts != 0
                               : (stack.counts >> MatchState::NibbleCount(stack.pieces) & 1) != 0;
        if (moves) cells_[count_++] = stack.cell;
    }
    // A single candidate needs no playouts and no draw; Choice returns it directly.
    if (count_ < 2) return;
    const std::uint64_t drawn =
        random != nullptr ? static_cast<std::uint64_t>(random->Uniform(0, 0x7fffffff)) : 0;
    seed_ = platform::SplitMix64(s.Hash() ^ platform::SplitMix64(drawn));
    if (playouts <= 0) playouts = ExpertPlayouts(s);
    // Equal shares make the totals comparable as means. 1000 playouts over three moves give 333
    // each and 999 in all; a budget below the number of moves still gives each one playout.
    perMove_ = playouts / count_ > 0 ? playouts / count_ : 1;
    total_ = perMove_ * count_;
}

void ExpertSearch::Step(int count) {
    for (; count > 0 && next_ < total_; --count, ++next_) {
        // Candidates take turns: with three of them, next_ = 7 is candidate 1 in playout 2.
        const int candidate = next_ % count_;
        const int playout = next_ / count_;
        const int cell = cells_[candidate];
        ComputerMatchResult result;
        result.state = state_;
        MatchState& s = result.state;
        const auto c = static_cast<std::int8_t>(color_);
        bool ok =
            Apply(s, rule_, Order{Order::Touch, c, static_cast<std::int8_t>(cell)}).accepted();
        if (ok && cell != movingOrder[color_][kRouteAirport])
            ok = Apply(s, rule_, Order{Order::Confirm, c}).accepted();
        if (ok) ok = Apply(s, rule_, Order{Order::EndTurn, c}).accepted();
        // A refused move adds no score, but next_ still advances, so the search comes to an end.
        if (!ok) continue;
        // Every candidate meets the same dice in playout number n: the comparison between moves
        // is not drowned by the luck of the dice.
        platform::SeededRandom diceRandom(
            platform::SplitMix64(seed_ + static_cast<std::uint64_t>(playout)));
        RollDice dice(diceRandom);
        ContinueComputerMatch(result, rule_, kPlayoutLevels, dice, nullptr, kPlayoutOrders);
        score_[candidate] += PlayoutValue(s, color_);
    }
}

int ExpertSearch::Choice() const {
    if (count_ == 0) return kNoCell;
    int best = 0;
    for (int i = 1; i < count_; ++i) {
        // The strict comparison leaves a tie with the candidate listed first.
        if (score_[i] > score_[best]) best = i;
    }
    return cells_[best];
}

int ExpertChoice(const MatchState& s, const RuleParameter& r, PlayerColor c,
                 platform::Random* random, int playouts) {
    ExpertSearch search(s, r, c, random, playouts);
    while (!search.Done())
        search.Step(kExpertPlayouts);
    return search.Choice();
}

}  // namespace skyrace::core
