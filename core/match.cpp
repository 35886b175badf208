#include "core/match.hpp"

namespace skyrace::core {

Match::Match(platform::Scheduler& scheduler, platform::Tweens& tweens, platform::Node& root,
             const GameRule& config, Ports ports, int colorIndex)
    : context{scheduler, tweens, ports},
      boardNode(root.AddChild("Board")),
      playersNode(root.AddChild("Players")),
      picker(root.AddChild("Picker")),
      tmpPicker(root.AddChild("TmpPicker")),
      board(boardNode),
      control(context, board.board, playersNode, picker, tmpPicker),
      centre(control) {
    board.Create(colorIndex);
    for (auto& p : control.player)
        p->colorIndex = colorIndex;
    control.ConfigGameRule(config);
}

bool Match::busy() const {
    for (const auto& p : control.player) {
        if (p->isMoving || p->moveRunning() || !p->isNoMovment()) return true;
    }
    return !context.tweens.idle();
}

}  // namespace skyrace::core
