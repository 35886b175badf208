#include "core/centre_game_control.hpp"

namespace skyrace::core {

bool CentreGameControl::isLocalPlayer(PlayerColor) const {
    return !isNetworkMode;
}

void CentreGameControl::PlayerTouched(PlayerColor playerColor, int touchedNumber,
                                      bool isManualAction) {
    if (!IsColor(playerColor)) return;
    control_.player[playerColor]->TouchedChess(touchedNumber, isManualAction);
}

void CentreGameControl::PlayerSelectHowManyChess(PlayerColor playerColor, int numberOfChess) {
    if (!IsColor(playerColor)) return;
    control_.player[playerColor]->ChooseNumberOfChess(numberOfChess);
    PlayerConfirmMovement();
}

void CentreGameControl::PlayerConfirmMovement() {
    control_.ConfirmMovement();
}

}  // namespace skyrace::core
