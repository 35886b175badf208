#pragma once
// The match controller: the single door through which every player decision passes (a touch on
// a piece, the how-many choice, the confirmation). In a local match it applies them at once.
#include "core/game_controller.hpp"

namespace skyrace::core {

class CentreGameControl {
  public:
    explicit CentreGameControl(GameController& control) : control_(control) {
        control_.centre = this;
    }

    bool isNetworkMode = false;

    /// Whether `playerColor` is played on this device (every colour in a local match).
    [[nodiscard]] bool isLocalPlayer(PlayerColor playerColor) const;

    /// A touch on `playerColor`'s piece or airport at cell `touchedNumber`.
    void PlayerTouched(PlayerColor playerColor, int touchedNumber, bool isManualAction);
    /// The how-many choice for the picked stack, followed by a confirmation.
    void PlayerSelectHowManyChess(PlayerColor playerColor, int numberOfChess);
    void PlayerConfirmMovement();

    [[nodiscard]] GameController& control() const { return control_; }

  private:
    GameController& control_;
};

}  // namespace skyrace::core
