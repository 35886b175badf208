#pragma once
// Setting up a position by hand, for the scenario console and tests: these are not decisions
// of a match (they do not pass the door) but they only build states the door accepts.
#include <string>

#include "core/match_state.hpp"

namespace skyrace::core {

/// Puts piece k of colour c on `cell` on top of what stands there. Refuses (with a reason, and
/// changing nothing) a colour not in play, a piece number out of range, and a cell the colour
/// never stands on. A finished piece placed on the board counts as unfinished again.
[[nodiscard]] std::string PlacePiece(MatchState& state, PlayerColor c, int k, int cell);

/// Puts piece k of colour c in its airport as a finished piece (or back as an unfinished one).
/// Returns false for a colour not in play or a piece number out of range.
bool SetFinished(MatchState& state, PlayerColor c, int k, bool finished);

/// Puts colour c on turn before its roll, after `sixes` sixes in a row.
bool SetUpRoll(MatchState& state, PlayerColor c, int sixes);

/// Puts colour c on turn, ready to choose a move; the pick of another colour goes.
/// Returns false for a colour not in play or a number out of 1..6.
bool SetUpTurn(MatchState& state, PlayerColor c, int n);

}  // namespace skyrace::core
