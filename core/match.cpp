#include "core/match.hpp"

#include <initializer_list>

namespace skyrace::core {

Match::Match(platform::Scheduler& scheduler, platform::Tweens& tweens, platform::Node& root,
             const GameRule& config, Ports ports, RollDice& dice, NetworkHub* hub, int colorIndex)
    : context{scheduler, tweens, ports},
      boardNode(root.AddChild("Board")),
      playersNode(root.AddChild("Players")),
      picker(root.AddChild("Picker")),
      tmpPicker(root.AddChild("TmpPicker")),
      board(boardNode),
      control(context, board.board, playersNode, picker, tmpPicker),
      centre(control, dice, hub),
      root_(root),
      config_(config),
      rootLife_(root.life()) {
    if (context.ports.dice == nullptr) context.ports.dice = &ownDice;
    centre.board = &board;
    centre.colorIndex = colorIndex;
    // A network match builds its board once the host's colour scheme has arrived.
    if (hub == nullptr) board.Create(colorIndex);
    for (auto& p : control.player)
        p->colorIndex = colorIndex;
    control.ConfigGameRule(config);
}

Match::~Match() {
    startTask_.Stop();
    // Pieces and their tasks go before the players that own them. A root destroyed before the
    // match took them already.
    if (rootLife_.expired()) return;
    for (platform::Node* n : {&playersNode, &picker, &tmpPicker, &boardNode}) {
        root_.DestroyChild(*n);
    }
}

void Match::Start() {
    startTask_ = context.scheduler.StartOwned(centre.StartMatch(config_), playersNode);
}

bool Match::busy() const {
    for (const auto& p : control.player) {
        if (p->isMoving || p->moveRunning() || !p->isNoMovment()) return true;
    }
    return !context.tweens.idle();
}

}  // namespace skyrace::core
