#pragma once
// What may be done now: every order the colour on turn may give in a state, exactly the orders
// the door (Apply) accepts. The HUD, keyboard play, the computer player and the headless
// person ask this one place instead of working movability out again. Pure, fixed capacity, no
// allocation.
#include <array>
#include <cstdint>

#include "core/game_rule.hpp"
#include "core/match_rules.hpp"
#include "core/match_state.hpp"

namespace skyrace::core {

/// One stack of the colour on turn that a touch picks (or, on the airport, takes off), or the
/// stack that is picked already.
struct LegalStack {
    std::int8_t cell = kNoCell;
    /// The pieces a touch picks (airport: the pieces that would take off); for the picked
    /// stack, the pieces picked.
    std::uint8_t pieces = 0;
    /// Bit n set when keeping the top n of `pieces` (HowMany n) leaves a move that Confirm
    /// accepts. Airport: the bit of the number that take off (the touch moves them at once).
    std::uint8_t counts = 0;
    /// The stack is the pick in progress: a touch on it is refused (AlreadyPicked), but
    /// HowMany and Confirm apply to it.
    bool picked = false;
};

/// The orders the colour on turn may give. Leave and TakeOver are not listed: the door accepts
/// them for every colour in play while the match goes on.
struct LegalOrderList {
    /// The colour on turn, or -1 when no order but Leave and TakeOver is accepted (match over).
    PlayerColor color = -1;
    bool roll = false;     // Roll(color, 1..6)
    bool confirm = false;  // Confirm(color): the picked stack moves
    bool putBack = false;  // PutBack(color): something is picked
    bool pass = false;     // Pass(color): the move stage
    bool endTurn = false;  // EndTurn(color): the move is done
    /// Bit v set when HowMany(color, v) is accepted (0 puts the pick back; up to its size).
    std::uint8_t howMany = 0;
    /// Bit k set when piece k's whole stack may move (the pieces a roll leaves movable, what the
    /// computer player chooses from).
    std::uint8_t movable = 0;
    /// The colour's stacks in order of their lowest piece number: the touchable ones and the
    /// picked one.
    std::array<LegalStack, kPiecesPerColor> stacks{};
    std::uint8_t stackCount = 0;

    /// The listed stack on `cell`, or null.
    [[nodiscard]] const LegalStack* StackOn(int cell) const {
        for (int i = 0; i < stackCount; ++i) {
            if (stacks[i].cell == cell) return &stacks[i];
        }
        return nullptr;
    }
    /// Whether the door accepts `order` in the state the list was made for (Leave and TakeOver
    /// excepted).
    [[nodiscard]] bool Lists(const Order& order) const;
};

/// Every order the colour on turn may give in `state` under `rule`.
[[nodiscard]] LegalOrderList LegalOrders(const MatchState& state, const RuleParameter& rule);

}  // namespace skyrace::core
