#pragma once
// Whether a stack may start a move: the question the turn engine asks before a colour chooses,
// the computer asks of each piece and the confirmation asks of the picked stack.
#include "core/game_rule.hpp"
#include "core/match_state.hpp"

namespace skyrace::core {

/// Whether some enemy stack no larger than `size` lies within the next `step` cells after
/// `current` on the colour's route (CheckForwardSpace).
[[nodiscard]] bool CheckForwardSpace(const MatchState& state, PlayerColor color, int current,
                                     int size, int step);

/// Whether `numberOfChess` pieces of `color` on cell `number` may move `movingStep` cells. On
/// the airport the colour's own last roll decides (the take-off table).
[[nodiscard]] bool canMoveChessOn(const MatchState& state, const RuleParameter& rule,
                                  PlayerColor color, int number, int numberOfChess, int movingStep);

/// Bit k set when piece k of `color` is unfinished and may move `dice` cells from where it stands
/// (the stack it stands in counted whole).
[[nodiscard]] unsigned MovablePieces(const MatchState& state, const RuleParameter& rule,
                                     PlayerColor color, int dice);

/// The unfinished pieces of `color` that may move `dice` cells, each stack counted once per
/// piece (CheckNumberOfCheesHaveMovement).
[[nodiscard]] int CheckNumberOfCheesHaveMovement(const MatchState& state, const RuleParameter& rule,
                                                 PlayerColor color, int dice);

}  // namespace skyrace::core
