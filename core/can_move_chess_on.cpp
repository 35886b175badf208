/*
 * Searches a colour's route for a cell whose enemy count is small enough, and gathers the pieces
 * that may move as a four-bit mask from which their number is counted.
 */
#include "core/can_move_chess_on.hpp"

#include <bit>

#include "core/board.hpp"

namespace skyrace::core {

bool CheckForwardSpace(const MatchState& s, PlayerColor color, int current, int size, int step) {
    int p = current;
    for (int i = 0; i < step; ++i) {
        p = NextPosition(color, p);
        // The first cell that passes ends the search, and a count of 0 passes too unless size is
        // negative.
        if (s.numberOfEnemyOnLocation(p, color) <= size) return true;
    }
    return false;
}

unsigned MovablePieces(const MatchState& s, const RuleParameter& r, PlayerColor color, int dice) {
    unsigned movable = 0;
    // The answer depends on the cell alone, so each stack is asked once for all its pieces.
    unsigned todo = ~static_cast<unsigned>(s.finished[color]) & 0x0fu;
    while (todo != 0) {
        const int cell = s.cell[color][std::countr_zero(todo)];
        const unsigned here = s.OwnOn(color, cell);
        if (canMoveChessOn(s, r, color, cell, MatchState::NibbleCount(here), dice))
            movable |= here & todo;
        todo &= ~here;
    }
    return movable;
}

int CheckNumberOfCheesHaveMovement(const MatchState& s, const RuleParameter& r, PlayerColor color,
                                   int dice) {
    return MatchState::NibbleCount(MovablePieces(s, r, color, dice));
}

}  // namespace skyrace::core
