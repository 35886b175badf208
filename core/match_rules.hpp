#pragma once
// The door of a match: every decision is an order, and Apply is the only way a match state
// changes. It checks the order against the state (a colour not on turn, a cell that cannot
// move, a number out of range are refused with a reason and change nothing) and returns the
// events the order caused, in order. The window, the console, headless matches, the network
// (orders relayed in lock-step) and match records (configuration + seed + orders) all go
// through it.
#include <cstdint>
#include <string_view>

#include "core/game_rule.hpp"
#include "core/match_events.hpp"
#include "core/match_state.hpp"
#include "core/resolve_move.hpp"

namespace skyrace::core {

struct Order {
    enum Kind : std::uint8_t {
        Roll,      // the colour on turn rolled `value` (1..6), play-order rolls included
        Touch,     // the colour on turn touched cell `value`: picks a stack or takes off
        HowMany,   // keep the top `value` pieces of the picked stack (0 puts it back)
        Confirm,   // move the picked stack by the colour's roll
        PutBack,   // put the picked stack back
        Pass,      // the colour on turn gives up its move (a computer choice that failed)
        EndTurn,   // the turn engine's step once the move has been shown: finished pieces go
                   // home, places are given, the match ends or the next turn begins
        Leave,     // the device playing `color` left: the computer plays it from now on
        TakeOver,  // the computer plays `color` from now on
    };
    Kind kind;
    std::int8_t color;
    std::int8_t value = 0;
};

enum class Refusal : std::uint8_t {
    None,
    MatchOver,      // the match has ended
    NotInPlay,      // the colour does not take part
    NotOnTurn,      // the colour is not on turn
    WrongStage,     // the order does not fit the stage (a touch before the roll, say)
    OutOfRange,     // a number or cell outside its range
    NotMovable,     // that stack cannot move with this roll
    NothingPicked,  // a confirmation or how-many choice without a picked stack
    AlreadyPicked,  // a touch on the stack that is picked already
};

/// A short English reason for logs and the console.
[[nodiscard]] std::string_view RefusalText(Refusal refusal);

struct Outcome {
    Refusal refusal = Refusal::None;
    MatchEvents events;
    /// The move of a Moved event.
    MovePlan move;
    /// After a roll that leaves the colour a move: bit k set when its piece k may move (what
    /// the computer player chooses from and a display may mark).
    std::uint8_t movable = 0;
    [[nodiscard]] bool accepted() const { return refusal == Refusal::None; }
};

/// Applies one order to `state` under `rule`.
[[nodiscard]] Outcome Apply(MatchState& state, const RuleParameter& rule, const Order& order);

/// Whether whole stacks move from `cell` (rule isTrackedMove, and isTrackedMoveAtStart on the
/// take-off cell).
[[nodiscard]] bool MovesWholeStack(const RuleParameter& rule, PlayerColor color, int cell);

}  // namespace skyrace::core
