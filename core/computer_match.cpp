/*
 * Drives a match by sending orders through Apply: a roll, then a touch, a confirmation and the end
 * of the turn when the roll leaves a move to make. PlayComputerMatch starts a fresh state and
 * hands it to ContinueComputerMatch, which changes the caller's result in place. The mask of
 * movable pieces passes from the roll's outcome to the choice of the touch.
 */
#include "core/computer_match.hpp"

#include "core/board.hpp"
#include "core/computer_choice.hpp"
#include "core/match_rules.hpp"

namespace skyrace::core {

ComputerMatchResult PlayComputerMatch(const RuleParameter& rule, std::uint8_t inPlay,
                                      const std::array<AILevelType, kColors>& levels,
                                      RollDice& dice, platform::Random* choice, int maxOrders,
                                      OutcomeObserver* observer) {
    ComputerMatchResult result;
    result.state = MatchState::Start(inPlay, 0);
    ContinueComputerMatch(result, rule, levels, dice, choice, maxOrders, observer);
    return result;
}

void ContinueComputerMatch(ComputerMatchResult& result, const RuleParameter& rule,
                           const std::array<AILevelType, kColors>& levels, RollDice& dice,
                           platform::Random* choice, int maxOrders, OutcomeObserver* observer) {
    MatchState& s = result.state;
    unsigned movable = 0;  // what the last roll left movable
    auto apply = [&](Order::Kind kind, int color, int value) {
        // Counted before Apply, so a refused order is counted too.
        ++result.orders;
        const Order order{kind, static_cast<std::int8_t>(color), static_cast<std::int8_t>(value)};
        const Outcome outcome = Apply(s, rule, order);
        if (observer != nullptr) observer->Seen(order, outcome, s);
        movable = outcome.movable;
        return outcome.accepted();
    };
    // The limit is checked between turns only: with maxOrders 10 and 9 orders done, a full turn
    // still runs and ends at 13.
    while (s.over == 0 && result.orders < maxOrders) {
        const PlayerColor c = s.Current();
        if (!apply(Order::Roll, c, dice.Number())) return;
        // Without a move stage there is nothing to touch, and the loop reads the colour on turn
        // afresh.
        if (s.stage != GameStage::STAGE_CHESS_MOVE) continue;
        const int target = AISolution(s, rule, c, levels[c], choice, movable);
        if (!apply(Order::Touch, c, target)) return;
        // A take-off is complete with the touch; a piece from another cell moves on the
        // confirmation.
        if (target != movingOrder[c][kRouteAirport] && !apply(Order::Confirm, c, 0)) return;
        if (!apply(Order::EndTurn, c, 0)) return;
    }
    result.ended = s.over != 0;
}

}  // namespace skyrace::core
