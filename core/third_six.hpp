#pragma once
// The penalty for a third six in a row.
#include "core/match_events.hpp"
#include "core/match_state.hpp"

namespace skyrace::core {

/// Rule triple6 0 sends every piece of `color` home, finished ones included (they count as
/// unfinished again); rule 1 only the pieces on the board; rule 2 has no penalty. Nothing
/// happens when every piece is home already (and, for rule 0, none has finished), nor to a
/// colour that has finished all its pieces and holds its place in the finishing order.
void ThirdSixPenalty(MatchState& state, PlayerColor color, int triple6, MatchEvents& events);

}  // namespace skyrace::core
