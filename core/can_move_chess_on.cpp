#include "core/can_move_chess_on.hpp"

#include <bit>

#include "core/board.hpp"
#include "core/take_off.hpp"

namespace skyrace::core {

bool CheckForwardSpace(const MatchState& s, PlayerColor color, int current, int size, int step) {
    int p = current;
    for (int i = 0; i < step; ++i) {
        p = NextPosition(color, p);
        if (s.numberOfEnemyOnLocation(p, color) <= size) return true;
    }
    return false;
}

namespace {

/// The rule of canMoveChessOn, inlined into MovablePieces.
[[gnu::always_inline]] inline bool MayMove(const MatchState& s, const RuleParameter& r,
                                           PlayerColor color, int number, int numberOfChess,
                                           int movingStep) {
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

}  // namespace

bool canMoveChessOn(const MatchState& s, const RuleParameter& r, PlayerColor color, int number,
                    int numberOfChess, int movingStep) {
    return MayMove(s, r, color, number, numberOfChess, movingStep);
}

unsigned MovablePieces(const MatchState& s, const RuleParameter& r, PlayerColor color, int dice) {
    unsigned movable = 0;
    // The answer depends on the cell alone, so each stack is asked once for all its pieces.
    unsigned todo = ~static_cast<unsigned>(s.finished[color]) & 0x0fu;
    while (todo != 0) {
        const int cell = s.cell[color][std::countr_zero(todo)];
        const unsigned here = s.OwnOn(color, cell);
        if (MayMove(s, r, color, cell, MatchState::NibbleCount(here), dice)) movable |= here & todo;
        todo &= ~here;
    }
    return movable;
}

int CheckNumberOfCheesHaveMovement(const MatchState& s, const RuleParameter& r, PlayerColor color,
                                   int dice) {
    return MatchState::NibbleCount(MovablePieces(s, r, color, dice));
}

}  // namespace skyrace::core
