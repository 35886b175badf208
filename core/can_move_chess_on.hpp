#pragma once
// Whether a stack may start a move: the question the turn engine asks before a colour chooses,
// the computer asks of each piece and the confirmation asks of the picked stack.
#include "core/board.hpp"
#include "core/game_rule.hpp"
#include "core/match_state.hpp"
#include "core/take_off.hpp"

namespace skyrace::core {

/// Whether some enemy stack no larger than `size` lies within the next `step` cells after
/// `current` on the colour's route (CheckForwardSpace).
[[nodiscard]] bool CheckForwardSpace(const MatchState& state, PlayerColor color, int current,
                                     int size, int step);

/// Whether `numberOfChess` pieces of `color` on cell `number` may move `movingStep` cells. On
/// the airport the colour's own last roll decides (the take-off table). Inline: the confirmation
/// and the movable pieces ask it on every move.
[[nodiscard, gnu::always_inline]] inline bool canMoveChessOn(const MatchState& s,
                                                             const RuleParameter& r,
                                                             PlayerColor color, int number,
                                                             int numberOfChess, int movingStep) {
    if (number < 0 || !IsColor(color)) return false;
    const Route& route = movingOrder[color];
    if (number == route[kRouteAirport]) {
        return NumberOfChessCanRaise(r.startNumber, s.dice[color]) > 0 && s.HasPieceToRaise(color);
    }
    if (number == route[kRouteTakeOff]) {
        const int n = r.isTrackedMoveAtStart && r.isTrackedMove ? numberOfChess : 1;
        const int enemies = s.numberOfEnemyOnLocation(NextPosition(color, number), color);
        if (r.canInterceptMoreChess) {
            return r.canPassThrough || enemies <= n || movingStep == 1;
        }
        return enemies <= n ||
               (r.canPassThrough && CheckForwardSpace(s, color, number, n, movingStep));
    }
    // A piece on its final cell is home: it never walks on (a full bounce would leave the
    // home column); in a match it goes to the airport before its colour rolls again.
    if (number == route[kRouteFinal]) return false;
    if (number == route[kRouteHomeEntrance] || number >= route[kRouteFirstHome]) return true;
    if (r.canInterceptMoreChess) return true;
    const int n = r.isTrackedMove ? numberOfChess : 1;
    if (s.numberOfEnemyOnLocation(NextPosition(color, number), color) <= n) return true;
    if (r.canPassThrough && CheckForwardSpace(s, color, number, n, movingStep)) return true;
    if (!r.isCannotPassThroughRebound || number == route[kRouteStart]) return false;
    return s.numberOfEnemyOnLocation(BackPosition(color, number), color) <= n;
}

/// Bit k set when piece k of `color` is unfinished and may move `dice` cells from where it stands
/// (the stack it stands in counted whole).
[[nodiscard]] unsigned MovablePieces(const MatchState& state, const RuleParameter& rule,
                                     PlayerColor color, int dice);

/// The unfinished pieces of `color` that may move `dice` cells, each stack counted once per
/// piece (CheckNumberOfCheesHaveMovement).
[[nodiscard]] int CheckNumberOfCheesHaveMovement(const MatchState& state, const RuleParameter& rule,
                                                 PlayerColor color, int dice);

}  // namespace skyrace::core
