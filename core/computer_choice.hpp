#pragma once
// The computer player: which cell a computer colour touches. Low takes a random movable piece;
// Mid prefers distance, then captures; High prefers captures, then distance; Expert plays each
// move out (core/expert_choice.hpp). Pure: the look-ahead resolves each candidate move on a
// copy of the state.
#include "core/game_rule.hpp"
#include "core/match_state.hpp"
#include "platform/random.hpp"

namespace skyrace::core {

/// The choice at `level` for the colour's last roll, or -1 when nothing can move. Low draws
/// from `random` (the first piece when it is null), Expert its seed (when it has a choice).
[[nodiscard]] int AIChoice(const MatchState& state, const RuleParameter& rule, PlayerColor color,
                           AILevelType level, platform::Random* random);

/// AIChoice when the pieces that may move are known already (`movable`, as MovablePieces
/// gives them for the colour's last roll): the door reports them with the roll.
[[nodiscard]] int AIChoice(const MatchState& state, const RuleParameter& rule, PlayerColor color,
                           AILevelType level, platform::Random* random, unsigned movable);

/// The cell a computer colour touches: its only unfinished piece, else the choice at `level`.
[[nodiscard]] int AISolution(const MatchState& state, const RuleParameter& rule, PlayerColor color,
                             AILevelType level, platform::Random* random);
/// AISolution with the pieces that may move known already.
[[nodiscard]] int AISolution(const MatchState& state, const RuleParameter& rule, PlayerColor color,
                             AILevelType level, platform::Random* random, unsigned movable);

}  // namespace skyrace::core
