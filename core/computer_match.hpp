#pragma once
// A whole match through the door with the computer player on every seat and nothing else: no
// scene, no tasks, no tweens. It makes the same decisions, from the same dice and choice
// streams, as the full turn engine with display-less ports, so both end in the same state.
#include <array>

#include "core/game_rule.hpp"
#include "core/match_rules.hpp"
#include "core/match_state.hpp"
#include "core/roll_dice.hpp"
#include "platform/random.hpp"

namespace skyrace::core {

struct ComputerMatchResult {
    MatchState state;
    bool ended = false;  // false when an order was refused or the turn limit was reached
    int orders = 0;
};

/// Sees every order of a computer match with its outcome and the state it left: tests pin the
/// whole stream of events and move legs with it, since the full turn engine plays exactly these
/// on its timeline, and check every state a match reaches.
class OutcomeObserver {
  public:
    virtual ~OutcomeObserver() = default;
    virtual void Seen(const Order& order, const Outcome& outcome, const MatchState& after) = 0;
};

/// Plays colours `inPlay` (bit per colour) at `levels` under `rule`, drawing the dice from
/// `dice` and the Low player's choices from `choice`; stops after `maxOrders` orders. `observer`,
/// when given, sees every order and its outcome.
[[nodiscard]] ComputerMatchResult PlayComputerMatch(const RuleParameter& rule, std::uint8_t inPlay,
                                                    const std::array<AILevelType, kColors>& levels,
                                                    RollDice& dice, platform::Random* choice,
                                                    int maxOrders = 1'000'000,
                                                    OutcomeObserver* observer = nullptr);

/// Plays on from `result.state` (a state at the start of a turn) as PlayComputerMatch does,
/// counting the orders into `result`: the Expert player's playouts go on from each move it
/// weighs.
void ContinueComputerMatch(ComputerMatchResult& result, const RuleParameter& rule,
                           const std::array<AILevelType, kColors>& levels, RollDice& dice,
                           platform::Random* choice, int maxOrders = 1'000'000,
                           OutcomeObserver* observer = nullptr);

}  // namespace skyrace::core
