#include "core/computer_choice.hpp"

#include <array>

#include "core/board.hpp"
#include "core/can_move_chess_on.hpp"
#include "core/resolve_move.hpp"

namespace skyrace::core {

int AIChoice(const MatchState& s, const RuleParameter& r, PlayerColor c, AILevelType level,
             platform::Random* random) {
    if (!s.InPlay(c)) return kNoCell;
    const int d = s.dice[c];
    const int airport = movingOrder[c][kRouteAirport];
    auto movable = [&](int k) {
        if (s.IsFinished(c, k)) return false;
        const int cell = s.cell[c][k];
        return canMoveChessOn(s, r, c, cell, s.hasNumberOfChess(c, cell), d);
    };
    if (level == AILevelType::Low) {
        std::array<int, kPiecesPerColor> left{0, 1, 2, 3};
        int count = kPiecesPerColor;
        for (int draw = 0; draw < kPiecesPerColor; ++draw) {
            const int i = random != nullptr ? random->Uniform(0, count - 1) : 0;
            const int k = left[i];
            for (int j = i; j + 1 < count; ++j)
                left[j] = left[j + 1];
            --count;
            if (movable(k)) return s.cell[c][k];
        }
        return kNoCell;
    }
    int best = kNoCell;
    int bestKills = 0;
    int bestDistance = 0;
    for (int k = 0; k < kPiecesPerColor; ++k) {
        if (!movable(k)) continue;
        const int cell = s.cell[c][k];
        int kills = 0;
        int distance = 7;  // a take-off
        if (cell != airport) {
            // The look-ahead compares with the whole stack on the cell.
            std::uint8_t mask = 0;
            for (int j = 0; j < kPiecesPerColor; ++j)
                mask |= static_cast<std::uint8_t>(s.cell[c][j] == cell ? 1u << j : 0u);
            MatchState scratch = s;
            const MovePlan plan =
                ResolveMove(scratch, r, c, cell, mask, s.hasNumberOfChess(c, cell), d, 0);
            kills = plan.kills;
            distance = plan.distance;
        }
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
    const int only = s.OnlyPieceCell(c);
    return only != kNoCell ? only : AIChoice(s, r, c, level, random);
}

}  // namespace skyrace::core
