#pragma once
// One match scene without a display: the board, the players with their pieces, the turn engine
// and the match controller, wired to one frame loop's scheduler and tweens.
#include "core/board.hpp"
#include "core/centre_game_control.hpp"
#include "core/game_controller.hpp"
#include "core/game_rule.hpp"
#include "core/match_context.hpp"
#include "platform/scene.hpp"

namespace skyrace::core {

class Match {
  public:
    /// Builds the board under `root` in colour scheme `colorIndex` and the (not yet playing)
    /// players; `config` must outlive the match.
    Match(platform::Scheduler& scheduler, platform::Tweens& tweens, platform::Node& root,
          const GameRule& config, Ports ports, int colorIndex = 0);
    Match(const Match&) = delete;
    Match& operator=(const Match&) = delete;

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
};

}  // namespace skyrace::core
