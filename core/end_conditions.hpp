#pragma once
// The end of a turn: pieces on their final cell go home, a colour with every piece home takes
// its place, and the match ends when the rule set or the players' progress says so.
#include "core/game_rule.hpp"
#include "core/match_events.hpp"
#include "core/match_state.hpp"

namespace skyrace::core {

/// Whether the match is over after the finished colours of `state`: every person finished (when
/// persons play), or at most one colour still playing.
[[nodiscard]] bool MatchIsOver(const MatchState& state);

/// Ends the turn of the colour on turn after its move: finishing, places, the end of the match,
/// else the next turn (the same colour again after a six).
void EndTurn(MatchState& state, const RuleParameter& rule, MatchEvents& events);

}  // namespace skyrace::core
