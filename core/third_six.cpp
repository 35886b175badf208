/*
 * Applies the penalty directly to the state and records each step in the caller's event list as it
 * goes.
 */
#include "core/third_six.hpp"

#include "core/board.hpp"

namespace skyrace::core {

void ThirdSixPenalty(MatchState& s, PlayerColor c, int triple6, MatchEvents& events) {
    // A colour that has finished all its pieces keeps them: its extra roll only ends its turn.
    if ((triple6 != 0 && triple6 != 1) || s.IsCompleted(c)) return;
    const bool all = triple6 == 0;
    const int airport = movingOrder[c][kRouteAirport];
    bool allHome = true;
    for (int k = 0; k < kPiecesPerColor; ++k)
        allHome = allHome && s.cell[c][k] == airport;
    // Leaves before the Penalty event is added, so an event list without one means that nothing
    // changed.
    if (allHome && (!all || s.finished[c] == 0)) return;
    events.Add(MatchEvent::Penalty, c, all ? 1 : 0);
    for (int k = 0; k < kPiecesPerColor; ++k) {
        const int cell = s.cell[c][k];
        if (cell != airport) {
            // Recorded before SendHome, because OwnOn has to be read while the pieces still stand
            // on the cell.
            events.Add(MatchEvent::PenaltyCell, c, cell, static_cast<int>(s.OwnOn(c, cell)));
            s.SendHome(c, cell);
        } else if (all && s.IsFinished(c, k)) {
            events.Add(MatchEvent::PenaltyFinished, c, k);
            s.finished[c] = static_cast<std::uint8_t>(s.finished[c] & ~(1u << k));
        }
    }
}

}  // namespace skyrace::core
