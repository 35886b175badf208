// The computer player: which cell a computer colour touches. Low takes a random movable piece;
// Mid prefers distance, then captures; High prefers captures, then distance. Stateless, and the
// look-ahead neither changes the board nor shows anything.
#include <array>

#include "core/game_controller.hpp"

namespace skyrace::core {

// Works out where a stack of `n` pieces from cell `from` would end after `step` steps, using only
// local variables and the two results. It walks cell by cell, turns back or stops at an enemy
// stack larger than `n`, and adds a flight or jump only when the walk used up its steps.
void PlayerControl::AITestMove(int from, int n, int step, int& numberOfKill, int& distance) {
    const RuleParameter& r = *rule;
    const int start = movingOrder[kRouteStart];
    numberOfKill = 0;
    distance = 0;
    int c = from;
    int remaining = step;
    bool arrived = true;
    while (remaining > 0) {
        const int next = NextPosition(c);
        // The final cell has no successor. Two steps before it with a five, the walk gains 2 and
        // loses 3, so distance ends at -1; the subtraction relies on consecutive cell numbers
        // there.
        if (next == c) {
            // Steps past the final cell count back.
            c -= remaining;
            distance -= remaining;
            arrived = false;
            break;
        }
        if (r.canInterceptMoreChess) {
            // Here the test is on the cell the walk stands on, not the one ahead. A larger enemy
            // stack can therefore be landed on with the last step, and it halts the walk only when
            // steps remain.
            if (r.canPassThrough || Enemies(c) <= n) {
                ++distance;
                --remaining;
                c = next;
                continue;
            }
            arrived = false;
            // At least one step back is taken unless the walk is on the start cell. With the
            // rebound rule each remaining step goes back, so three left over cost 3 of distance;
            // without it the walk ends after one.
            do {
                if (c == start) break;
                c = BackPosition(c);
                --distance;
                remaining = r.isCannotPassThroughRebound ? remaining - 1 : 0;
            } while (remaining != 0);
            break;
        }
        // Here the cell ahead is tested before it is entered, so a blocked walk is still in front
        // of the larger stack.
        if (Enemies(next) <= n || (r.canPassThrough && CheckForwardSpace(c, n, remaining))) {
            ++distance;
            --remaining;
            c = next;
            continue;
        }
        arrived = false;
        // The walk stays where it is without the rebound rule or when passing through is allowed.
        // Otherwise it backs up one cell per remaining step, stopping at the start cell or before
        // another larger enemy stack.
        for (int i = 0; i < remaining; ++i) {
            if (c == start || !r.isCannotPassThroughRebound || r.canPassThrough) break;
            const int back = BackPosition(c);
            if (Enemies(back) > n) break;
            c = back;
            --distance;
        }
        break;
    }
    // Enemies on the last cell count even when the walk was cut short.
    numberOfKill += Enemies(c);
    if (arrived) {
        const int mid = movingOrder[kRouteFlyMid];
        const int end = movingOrder[kRouteFlyEnd];
        auto fly = [&] {
            numberOfKill += Enemies(mid) + Enemies(end);
            distance += 12;
            c = end;
        };
        auto jump = [&] {
            distance += 4;
            c = JumpTarget(c);
            numberOfKill += Enemies(c);
        };
        // At most one flight and one jump are added, and the second is judged from where the first
        // ended. Three steps, a jump and then a flight give 3 + 4 + 12 = 19.
        if (CanFly(c, n, false)) {
            fly();
            if (CanJump(c, n, false)) jump();
        } else if (CanJump(c, n, false)) {
            jump();
            if (CanFly(c, n, false)) fly();
        }
    }
    // Reaching the end replaces the distance walked, so a two-step finish scores 12 and outranks a
    // plain six.
    if (c == movingOrder[kRouteFinal]) distance = 12;
}

int GameController::AIChoice(PlayerColor c, AILevelType level) {
    PlayerControl& p = *player[c];
    const int d = playerDiceNumber[c];
    // An empty slot or a completed piece cannot move; otherwise the question is put for all the
    // pieces on its cell together.
    auto movable = [&](int k) {
        const ChessInfo* piece = p.chess[k];
        if (piece == nullptr || piece->isCompleted) return false;
        const int cell = piece->currentPosition();
        return p.canMoveChessOn(cell, p.hasNumberOfChess(cell), d);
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
            if (movable(k)) return p.chess[k]->currentPosition();
        }
        return kNoCell;
    }
    int best = kNoCell;
    int bestKills = 0;
    int bestDistance = 0;
    for (int k = 0; k < kPiecesPerColor; ++k) {
        if (!movable(k)) continue;
        const int cell = p.chess[k]->currentPosition();
        int kills = 0;
        int distance = 7;  // a take-off
        // A piece still at its base has no walk to test and keeps the fixed take-off score.
        if (cell != p.basePosition())
            p.AITestMove(cell, p.hasNumberOfChess(cell), d, kills, distance);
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

int GameController::AIFindChessLocation(PlayerColor c) {
    if (!IsColor(c) || currentGameRule == nullptr || !player[c]->isAvailable) return kNoCell;
    return AIChoice(c, currentGameRule->AILevel[c]);
}

int GameController::AISolution(PlayerColor c) {
    if (!IsColor(c) || !player[c]->isAvailable) return kNoCell;
    // A single remaining piece is answered before the rule set is consulted, so this path needs no
    // level.
    const int only = OnlyPieceCell(c);
    return only != kNoCell ? only : AIFindChessLocation(c);
}

}  // namespace skyrace::core
