#pragma once
// One match scene without a display: the board, the players with their pieces, the turn engine
// and the match controller, wired to one frame loop's scheduler and tweens.
#include "core/board.hpp"
#include "core/centre_game_control.hpp"
#include "core/game_controller.hpp"
#include "core/game_rule.hpp"
#include "core/match_context.hpp"
#include "core/roll_dice.hpp"
#include "platform/scene.hpp"

namespace skyrace::core {

class Match {
  public:
    /// Builds the board under `root` in colour scheme `colorIndex` and the (not yet playing)
    /// players; `config` and `dice` must outlive the match. `hub` is null for a local match.
    Match(platform::Scheduler& scheduler, platform::Tweens& tweens, platform::Node& root,
          const GameRule& config, Ports ports, RollDice& dice, NetworkHub* hub = nullptr,
          int colorIndex = 0);
    ~Match();
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

    /// Starts the match controller (and through it the turn engine) as a task.
    void Start();

    DicePort ownDice;  // the display-less dice, used when the ports bring none
    MatchContext context;
    platform::Node& boardNode;
    platform::Node& playersNode;
    platform::Node& picker;
    platform::Node& tmpPicker;
    MakeBoard board;
    GameController control;
    CentreGameControl centre;

    /// Whether some piece animation, move or penalty is still running.
    [[nodiscard]] bool busy() const;

  private:
    platform::Node& root_;
    const GameRule& config_;
    platform::WeakLife rootLife_;  // the root may go first
    platform::TaskHandle startTask_;
};

}  // namespace skyrace::core
