#pragma once
// The replication hub of a network match as the match controller sees it. Every decision of this
// device goes out as a command to the host; the host sends it back to every device, this one
// included, which applies it then (the hub calls CentreGameControl's Remote... operations). The
// host alone draws dice numbers.
namespace skyrace::core {

struct Order;
struct MatchState;

class NetworkHub {
  public:
    virtual ~NetworkHub() = default;

    /// The host's configuration has been applied and this device knows its colour.
    [[nodiscard]] virtual bool allPlayersInitialized() const = 0;

    // Commands of this device's match player.
    virtual void CmdPlayerTouched(int playerColor, int touchedNumber, bool isManualAction) = 0;
    virtual void CmdPlayerSelectHowManyChess(int playerColor, int numberOfChess) = 0;
    virtual void CmdPlayerConfirmMovement() = 0;
    virtual void CmdStopRollingDice() = 0;
    virtual void CmdReadyForNextAction() = 0;

    /// Host only: draws one dice number and sends it to every device (nothing elsewhere).
    virtual void NextDiceNumber() = 0;
    /// Host only: if every match player has reported ready, clears their flags, sends the
    /// release to every device and returns true.
    virtual bool ReleaseIfAllReady() = 0;
    /// The release has arrived; reading it clears it.
    virtual bool ConsumeReadyForNextAction() = 0;

    /// Sees every order the door accepted on this device, with the state it left: the checks
    /// between the devices (their states at each turn, the dice at the end) start from here.
    virtual void OrderPassed(const Order&, const MatchState&) {}
};

}  // namespace skyrace::core
