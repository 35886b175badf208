#include "core/game_controller.hpp"

#include <string>

#include "core/centre_game_control.hpp"

namespace skyrace::core {

GameController::GameController(MatchContext& context, BoardInfo& board, platform::Node& playersNode,
                               platform::Node& picker, platform::Node& tmpPicker)
    : context_(context), playersNode_(playersNode) {
    for (PlayerColor c = 0; c < kColors; ++c) {
        platform::Node& node = playersNode.AddChild("Player-" + std::string(kColorLabel[c]));
        player[c] =
            std::make_unique<PlayerControl>(context, *this, board, node, picker, tmpPicker, c);
        colorKeys_[c] = {std::string(kColorLabel[c]) + " Player",
                         std::string(kColorLabel[c]) + " Turn"};
    }
}

GameController::~GameController() = default;

int GameController::CreatePlayer() {
    numberOfPlayer = 0;
    numberOfHumanPlayer = 0;
    int humanColor = -1;
    rule = currentGameRule ? &currentGameRule->rule() : nullptr;
    playerSequence.clear();
    for (PlayerColor c = 0; c < kColors; ++c) {
        const PlayerType type = currentGameRule ? currentGameRule->player[c] : PlayerType::None;
        if (type == PlayerType::None) continue;
        player[c]->centre = centre;
        player[c]->Available(*rule);
        if (type == PlayerType::Human) {
            player[c]->isHumanPlayer = true;
            humanColor = c;
            ++numberOfHumanPlayer;
        }
        playerAvialable[c] = true;
        ++numberOfPlayer;
        playerSequence.push_back(c);
    }
    const int onlyHuman = numberOfHumanPlayer == 1 ? humanColor : -1;
    context_.ports.hud->CreatePlayer(playerAvialable, onlyHuman);
    return onlyHuman;
}

PlayerColor GameController::currentPlayer() const {
    if (currentPlayerIndex < 0 || currentPlayerIndex >= static_cast<int>(playerSequence.size())) {
        return -1;
    }
    return playerSequence[currentPlayerIndex];
}

bool GameController::SetCurrentPlayer(PlayerColor color) {
    for (std::size_t i = 0; i < playerSequence.size(); ++i) {
        if (playerSequence[i] == color) {
            currentPlayerIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

int GameController::NumberOfChessCanRaise(PlayerColor playerColor) const {
    if (!IsColor(playerColor) || rule == nullptr) return 0;
    const int d = playerDiceNumber[playerColor];
    switch (rule->startNumber) {
        case 1:
            return d == 5 || d == 6 ? 1 : 0;
        case 2:
            return d == 6 ? 1 : 0;
        default:
            return d % 2 == 0 ? d / 2 : 0;
    }
}

int GameController::numberOfEnemyOnLocation(int location, PlayerColor exceptPlayer) const {
    for (PlayerColor c = 0; c < kColors; ++c) {
        const PlayerControl& p = *player[c];
        if (!p.isAvailable || c == exceptPlayer) continue;
        if (const int n = p.hasNumberOfChess(location); n > 0) return n;
    }
    return 0;
}

bool GameController::CanKillChessOn(int location, PlayerColor exceptPlayer) const {
    for (PlayerColor c = 0; c < kColors; ++c) {
        const PlayerControl& p = *player[c];
        if (p.isAvailable && c != exceptPlayer && p.hasNumberOfChess(location) > 0) return true;
    }
    return false;
}

bool GameController::KillChessOn(int location, PlayerColor exceptPlayer) {
    bool any = false;
    for (PlayerColor c = 0; c < kColors; ++c) {
        PlayerControl& p = *player[c];
        if (p.isAvailable && c != exceptPlayer) any = p.BackToAirport(location) || any;
    }
    return any;
}

void GameController::ShowMessage(std::string_view message) {
    context_.ports.hud->ShowMessage(message);
}

void GameController::ClearMessage() {
    context_.ports.hud->ClearMessage();
}

void GameController::BlockedMessage() {
    turnDelay = true;
    ShowMessage("Block");
}

void GameController::BlockedJumpMessage() {
    turnDelay = true;
    ShowMessage("BlockJump");
}

void GameController::BlockedFlyMessage() {
    turnDelay = true;
    ShowMessage("BlockFly");
}

void GameController::DelayMessage() {
    ShowMessage("Select");
}

void GameController::NeedConfirmMovement() {
    const PlayerColor c = currentPlayer();
    if (!IsColor(c) || centre == nullptr || !centre->isLocalPlayer(c)) return;
    const int size = player[c]->pickedCount();
    if (!currentGameRule->isNeedConfirm && size < 2) {
        centre->PlayerConfirmMovement();
        return;
    }
    ShowMessage(size > 1 ? "MoveHowMany" : "MoveThis");
    context_.ports.confirm->SelectNumberOfChess(c, size);
}

void GameController::NeedConfirmDisable() {
    context_.ports.confirm->CancelAll();
}

void GameController::ConfirmMovement() {
    const PlayerColor c = currentPlayer();
    if (!IsColor(c)) return;
    PlayerControl& p = *player[c];
    const int d = playerDiceNumber[c];
    if (p.canMovePickupChessOn(d)) {
        p.MoveChessWithStep(d);
    } else {
        p.UnPickupChess();
        ShowMessage("notMove");
        // Owned by the player's node, so it dies with the match scene.
        context_.scheduler.Delay(
            1.0, [this] { DelayMessage(); }, p.node());
    }
    context_.ports.confirm->CancelAll();
}

}  // namespace skyrace::core
