/*
 * Picks the cell a computer colour touches, working from the match state and a bit mask of the
 * pieces that may move. The overloads without a mask build one from the colour's last roll and
 * pass it on. AISolution answers at once for a colour with a single unfinished piece and otherwise
 * defers to AIChoice, which leaves Expert to the playouts, draws pieces for Low and scores one
 * move per stack for Mid and High. A colour that is not in play gets kNoCell.
 */
#include "core/computer_choice.hpp"

#include <array>
#include <bit>

#include "core/board.hpp"
#include "core/can_move_chess_on.hpp"
#include "core/expert_choice.hpp"
#include "core/resolve_move.hpp"

namespace skyrace::core {

int AIChoice(const MatchState& s, const RuleParameter& r, PlayerColor c, AILevelType level,
             platform::Random* random) {
    if (!s.InPlay(c)) return kNoCell;
    return AIChoice(s, r, c, level, random, MovablePieces(s, r, c, s.dice[c]));
}

int AIChoice(const MatchState& s, const RuleParameter& r, PlayerColor c, AILevelType level,
             platform::Random* random, unsigned movable) {
    if (!s.InPlay(c)) return kNoCell;
    const int d = s.dice[c];
    const int airport = movingOrder[c][kRouteAirport];
    // Expert asks the door which moves there are and weighs them by playouts.
    if (level == AILevelType::Expert) return ExpertChoice(s, r, c, random);
    if (level == AILevelType::Low) {
        std::array<int, kPiecesPerColor> left{0, 1, 2, 3};
        int count = kPiecesPerColor;
        for (int draw = 0; draw < kPiecesPerColor; ++draw) {
            // Draws without replacement: with left {0, 1, 2, 3} and i = 1, piece 1 is tried and
            // the next draw is over {0, 2, 3}. A piece that cannot move still uses up a draw from
            // the stream.
            const int i = random != nullptr ? random->Uniform(0, count - 1) : 0;
            const int k = left[i];
            for (int j = i; j + 1 < count; ++j)
                left[j] = left[j + 1];
            --count;
            if ((movable >> k & 1) != 0) return s.cell[c][k];
        }
        return kNoCell;
    }
    if (movable != 0) {
        // The only stack that may move is chosen whatever it would score.
        const int first = s.cell[c][std::countr_zero(movable)];
        // Clearing the stack's own bits leaves zero when nothing else may move: movable 0b0110
        // with pieces 1 and 2 on one cell gives 0.
        if ((movable & ~s.OwnOn(c, first)) == 0) return first;
    }
    int best = kNoCell;
    int bestKills = 0;
    int bestDistance = 0;
    unsigned seen = 0;  // pieces whose stack has been scored
    for (int k = 0; k < kPiecesPerColor; ++k) {
        if ((movable >> k & 1) == 0 || (seen >> k & 1) != 0) continue;
        const int cell = s.cell[c][k];
        const unsigned stack = s.OwnOn(c, cell);
        // Every piece of a stack scores the same, and only a better score replaces the best.
        seen |= stack;
        int kills = 0;
        // Seven ranks a take-off above a plain six for Mid; for High it loses to a move that
        // captures.
        int distance = 7;  // a take-off
        if (cell != airport) {
            // The look-ahead compares with the whole stack on the cell.
            const MoveFigures figures = ScoreMove(s, r, c, cell, MatchState::NibbleCount(stack), d);
            kills = figures.kills;
            distance = figures.distance;
        }
        // The first candidate is taken whatever its score, so the starting zeros never rule out a
        // move. For Mid, distance 12 without a capture beats distance 6 with one; High decides the
        // other way round.
        const bool better =
            best == kNoCell ||
            (level == AILevelType::Mid
                 ? distance > bestDistance || (distance == bestDistance && kills > bestKills)
                 : kills > bestKills || (kills == bestKills && distance > bestDistance));
        if (better) {
            best = cell;
            bestKills = kills;
            bestDistance = distance;
        }
    }
    return best;
}

int AISolution(const MatchState& s, const RuleParameter& r, PlayerColor c, AILevelType level,
               platform::Random* random) {
    if (!s.InPlay(c)) return kNoCell;
    return AISolution(s, r, c, level, random, MovablePieces(s, r, c, s.dice[c]));
}

int AISolution(const MatchState& s, const RuleParameter& r, PlayerColor c, AILevelType level,
               platform::Random* random, unsigned movable) {
    if (!s.InPlay(c)) return kNoCell;
    // The only piece is returned without a look at `movable`, and without drawing from `random`.
    const int only = s.OnlyPieceCell(c);
    return only != kNoCell ? only : AIChoice(s, r, c, level, random, movable);
}

}  // namespace skyrace::core
