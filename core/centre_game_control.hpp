#pragma once
// The match controller: starts the match, and is the single door through which every player
// decision passes (a touch on a piece, the how-many choice, the confirmation, the stop of a
// rolling dice) and every dice number is read. In a local match decisions apply at once; in a
// network match they go to the host as commands and apply when the host relays them back.
#include <array>
#include <vector>

#include "core/game_controller.hpp"
#include "core/network_hub.hpp"
#include "core/roll_dice.hpp"

namespace skyrace::core {

class CentreGameControl {
  public:
    /// How long a network match waits for the host's configuration and this device's colour.
    /// The host itself gives up on missing devices after at most about 11 s (5 s for the logins,
    /// 5 s for the ready reports, then half a second or so for the opening), so a device still
    /// waiting well after that has lost the host.
    static constexpr double kLoginTimeoutSeconds = 15.0;
    /// How long the barrier before a roll or a move waits for the others. Devices play the same
    /// animations in step, so the barrier normally opens within a frame or two; a device that
    /// left is dropped from it by the host.
    static constexpr double kBarrierTimeoutSeconds = 20.0;
    /// How long a device waits for another device's decision (its stop of the dice, its move)
    /// once the barrier has opened. A person may think a while; a device that left is taken
    /// over by the host's computer player long before this.
    static constexpr double kRemoteDecisionTimeoutSeconds = 90.0;

    /// `dice` draws the local match's numbers and the host's numbers; `hub` is null in a local
    /// match.
    CentreGameControl(GameController& control, RollDice& dice, NetworkHub* hub = nullptr);

    bool isNetworkMode = false;
    bool isMaster = false;
    PlayerColor localPlayerColor = 0;
    int colorIndex = 0;
    int themes = 0;
    std::array<int, 10> diceBuffer{};
    int diceWritePointer = 0;
    int diceReadPointer = 0;
    /// Board touches are enabled (no panel open, opening camera move over); gates Stop.
    bool isTouchEnable = true;
    /// The board builder; built when the match starts (in `colorIndex`).
    MakeBoard* board = nullptr;

    /// Starts the turn engine with `config` (network: once the hub is initialised). A network
    /// match whose hub is not initialised within kLoginTimeoutSeconds shows "Timeout" and never
    /// starts.
    [[nodiscard]] platform::Task StartMatch(const GameRule& config);

    [[nodiscard]] bool isLocalPlayer(PlayerColor playerColor) const;
    void AllowTouchColor(PlayerColor playerColor);
    void SetupLocalPlayerColor(PlayerColor playerColor) { localPlayerColor = playerColor; }

    // Decisions of this device.
    void PlayerTouched(PlayerColor playerColor, int touchedNumber, bool isManualAction);
    void PlayerSelectHowManyChess(PlayerColor playerColor, int numberOfChess);
    void PlayerConfirmMovement();
    void OnTouchStopRollButton();
    void StopRollingDice();

    // Decisions relayed by the host (every device, the sender included).
    void RemotePlayerTouched(PlayerColor playerColor, int touchedNumber, bool isManualAction);
    void RemotePlayerSelectHowManyChess(PlayerColor playerColor, int numberOfChess);
    void RemotePlayerConfirmMovement();
    void StopLocalRollingDice();
    /// The device playing `playerColor` has left: the computer plays the colour from now on
    /// (before the match began: from its start, ahead of every other order).
    void RemotePlayerLeft(PlayerColor playerColor);

    /// The next dice number: local, a fresh draw; network, the next slot of the ring (the host
    /// then asks the hub to send one more).
    [[nodiscard]] int DiceNumber();
    /// Network: appends a number received from the host to the ring.
    void DiceNumber(int number);

    /// The barrier before each roll and each move of a network match. When it has not opened
    /// within kBarrierTimeoutSeconds it shows "Timeout" and ends the task that awaits it (the
    /// turn engine): the match stops on this device.
    [[nodiscard]] platform::Task WaitingForNextAction();

    [[nodiscard]] GameController& control() const { return control_; }
    [[nodiscard]] RollDice& rollDice() const { return dice_; }
    [[nodiscard]] NetworkHub* hub() const { return hub_; }

  private:
    /// Whether `playerColor` is the colour on turn and takes part (decisions of others are
    /// ignored).
    [[nodiscard]] bool OnTurn(PlayerColor playerColor) const;
    /// Applies a touch to the colour's player (validated: colour on turn, cell on the board).
    void ApplyTouch(PlayerColor playerColor, int touchedNumber, bool isManualAction);

  public:
    /// A wait on another device timed out: tells the player ("Timeout") and ends the task that
    /// awaits it (the turn engine): the match stops on this device.
    [[nodiscard]] platform::Task GiveUpWaiting();

  private:
    GameController& control_;
    RollDice& dice_;
    NetworkHub* hub_;
    bool matchBegun_ = false;
    std::vector<PlayerColor> leftBeforeBegin_;  // in the order they left
};

}  // namespace skyrace::core
