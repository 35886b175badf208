#pragma once
// The door of a match: every decision is an order, and Apply is the only way a match state
// changes. It checks the order against the state (a colour not on turn, a cell that cannot
// move, a number out of range are refused with a reason and change nothing) and returns the
// events the order caused, in order. The window, the console, headless matches, the network
// (orders relayed in lock-step) and match records (configuration + seed + orders) all go
// through it.
#include <bit>
#include <cstdint>
#include <string_view>

#include "core/board.hpp"
#include "core/end_conditions.hpp"
#include "core/game_rule.hpp"
#include "core/match_events.hpp"
#include "core/match_state.hpp"
#include "core/resolve_move.hpp"
#include "core/take_off.hpp"

namespace skyrace::core {

struct Order {
    enum Kind : std::uint8_t {
        Roll,      // the colour on turn rolled `value` (1..6), play-order rolls included
        Touch,     // the colour on turn touched cell `value`: picks a stack or takes off
        HowMany,   // keep the top `value` pieces of the picked stack, at most all of them
                   // (0 puts it back)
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

/// Leave and TakeOver hand a colour to the computer. They come from outside the turn's own flow
/// (a device that went, a person's hand-over), so the door takes them at any time of the match.
[[nodiscard]] constexpr bool HandsOver(Order::Kind kind) {
    return kind == Order::Leave || kind == Order::TakeOver;
}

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

/// The door's steps, one per kind of order, each for an order the door has checked against the
/// colour and the stage; only Apply calls them. Each returns its own refusal (a number out of
/// range, a stack that cannot move) and adds what it caused to `out`.
namespace order_steps {
Refusal Roll(MatchState& state, const RuleParameter& rule, const Order& order, Outcome& out);
Refusal Touch(MatchState& state, const RuleParameter& rule, const Order& order, Outcome& out);
Refusal HowMany(MatchState& state, const Order& order, Outcome& out);
Refusal Confirm(MatchState& state, const RuleParameter& rule, const Order& order, Outcome& out);
Refusal PutBack(MatchState& state, const Order& order, Outcome& out);
Refusal Pass(MatchState& state, const Order& order, Outcome& out);
/// Leave and TakeOver (a colour leaving is also taken over).
Refusal TakeOver(MatchState& state, const Order& order, Outcome& out);

/// Whether the order fits the state: the match going on, the colour in play, on turn (but for
/// Leave and TakeOver) and at the stage the order belongs to.
[[nodiscard]] inline Refusal Check(const MatchState& s, const Order& o) {
    if (s.over != 0) return Refusal::MatchOver;
    if (!s.InPlay(o.color)) return Refusal::NotInPlay;
    if (HandsOver(o.kind)) return Refusal::None;
    if (o.color != s.Current()) return Refusal::NotOnTurn;
    GameStage due = GameStage::STAGE_CHESS_MOVE;
    if (o.kind == Order::Roll)
        due = s.stage == GameStage::STAGE_START ? s.stage : GameStage::STAGE_ROLL;
    if (o.kind == Order::EndTurn) due = GameStage::STAGE_CHECK_COMPLETE;
    return s.stage == due ? Refusal::None : Refusal::WrongStage;
}
}  // namespace order_steps

/// Applies one order to `state` under `rule`. Inline, so a caller that names the kind of its
/// order (the computer match, the turn engine's steps) goes straight to that order's step.
[[nodiscard]] inline Outcome Apply(MatchState& s, const RuleParameter& r, const Order& o) {
    Outcome out;
    out.refusal = order_steps::Check(s, o);
    if (!out.accepted()) return out;
    switch (o.kind) {
        case Order::Roll:
            out.refusal = order_steps::Roll(s, r, o, out);
            break;
        case Order::Touch:
            out.refusal = order_steps::Touch(s, r, o, out);
            break;
        case Order::HowMany:
            out.refusal = order_steps::HowMany(s, o, out);
            break;
        case Order::Confirm:
            out.refusal = order_steps::Confirm(s, r, o, out);
            break;
        case Order::PutBack:
            out.refusal = order_steps::PutBack(s, o, out);
            break;
        case Order::Pass:
            out.refusal = order_steps::Pass(s, o, out);
            break;
        case Order::EndTurn:
            EndTurn(s, r, out.events);
            break;
        case Order::Leave:
        case Order::TakeOver:
            out.refusal = order_steps::TakeOver(s, o, out);
            break;
    }
    return out;
}

/// Whether whole stacks move from `cell` (rule isTrackedMove, and isTrackedMoveAtStart on the
/// take-off cell).
[[nodiscard]] inline bool MovesWholeStack(const RuleParameter& r, PlayerColor color, int cell) {
    return cell == movingOrder[color][kRouteTakeOff] ? r.isTrackedMove && r.isTrackedMoveAtStart
                                                     : r.isTrackedMove;
}
/// The pieces a touch on the colour's own stack on `cell` (not its airport) picks: the whole
/// stack where whole stacks move, else its top piece (the first in piece order among equals).
/// Inline, as the next: the door's touch asks it on every move.
[[nodiscard]] inline std::uint8_t TouchPicks(const MatchState& s, const RuleParameter& r,
                                             PlayerColor c, int cell) {
    if (MovesWholeStack(r, c, cell)) return static_cast<std::uint8_t>(s.OwnOn(c, cell));
    int top = -1;
    for (int k = 0; k < kPiecesPerColor; ++k) {
        if (s.cell[c][k] == cell && (top < 0 || s.level[c][k] > s.level[c][top])) top = k;
    }
    return top < 0 ? 0 : static_cast<std::uint8_t>(1u << top);
}
/// The pieces a touch on the colour's airport takes off: its first unfinished pieces there in
/// piece order, as many as its roll allows (none when it allows none).
[[nodiscard]] inline std::uint8_t TakeOffPieces(const MatchState& s, const RuleParameter& r,
                                                PlayerColor c) {
    const int raise = NumberOfChessCanRaise(r.startNumber, s.dice[c]);
    unsigned waiting = s.OwnOn(c, movingOrder[c][kRouteAirport]) & ~s.finished[c] & 0x0fu;
    unsigned going = 0;
    for (int raised = 0; waiting != 0 && raised < raise; ++raised) {
        going |= 1u << std::countr_zero(waiting);
        waiting &= waiting - 1;
    }
    return static_cast<std::uint8_t>(going);
}

}  // namespace skyrace::core
