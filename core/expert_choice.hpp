#pragma once
// The Expert computer player: Monte-Carlo look-ahead over the pure rules. Every move the door
// lists for the colour's roll (a touch of one of its stacks, then the confirmation, as the
// turn engine makes a computer move) is played on a copy of the state and the match is played
// on from there to its end by the High choice on every seat, with dice of a stream of its own.
// The move with the best mean result wins. The work is bounded by a number of playouts, never
// by the clock, and every playout's dice come from the decision's seed and the playout's
// number, so the same state and seed give the same choice on every machine, whether the
// playouts run at once or a few per frame.
#include <array>
#include <cstdint>

#include "core/game_rule.hpp"
#include "core/match_state.hpp"
#include "platform/random.hpp"

namespace skyrace::core {

/// Playouts of one Expert decision in a match of two colours, shared among its candidate moves;
/// a match of n colours, whose playouts are longer, gets 2/n of them (ExpertPlayouts).
inline constexpr int kExpertPlayouts = 1200;
/// Playouts per frame when the turn engine spreads a decision over frames: about 1 ms in a
/// match of two colours, 8 ms in one of four.
inline constexpr int kExpertPlayoutsPerFrame = 100;

/// The playouts of one Expert decision in `state`: kExpertPlayouts * 2 / colours in play.
[[nodiscard]] inline int ExpertPlayouts(const MatchState& state) {
    const int players = state.NumberOfPlayers();
    return players > 2 ? kExpertPlayouts * 2 / players : kExpertPlayouts;
}

/// One Expert decision in progress: the candidates are listed when it is made, the playouts run
/// in Step, and Choice gives the cell to touch once Done.
class ExpertSearch {
  public:
    /// The decision for `color`, which has rolled, in `state` (move stage). With two or more
    /// candidate moves it draws one number from `random` (the match's choice stream; none when
    /// null) and mixes it with the state's hash into its seed; with fewer it draws nothing and
    /// is done at once. `playouts` 0: ExpertPlayouts(state).
    ExpertSearch(const MatchState& state, const RuleParameter& rule, PlayerColor color,
                 platform::Random* random, int playouts = 0);

    /// Runs up to `count` more playouts.
    void Step(int count);
    [[nodiscard]] bool Done() const { return next_ >= total_; }
    /// The cell to touch (the airport for a take-off), or -1 when nothing can move. Only once
    /// Done.
    [[nodiscard]] int Choice() const;
    /// The number of candidate moves.
    [[nodiscard]] int candidates() const { return count_; }

  private:
    MatchState state_;
    RuleParameter rule_;
    PlayerColor color_;
    std::uint64_t seed_ = 0;
    std::array<int, kPiecesPerColor> cells_{};
    std::array<std::int64_t, kPiecesPerColor> score_{};
    int count_ = 0;
    int perMove_ = 0;
    int next_ = 0;  // playouts run so far, candidate after candidate within one playout number
    int total_ = 0;
};

/// A whole Expert decision at once.
[[nodiscard]] int ExpertChoice(const MatchState& state, const RuleParameter& rule,
                               PlayerColor color, platform::Random* random, int playouts = 0);

}  // namespace skyrace::core
