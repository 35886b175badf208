/*
 * Passes player decisions to the turn engine, directly in a local match and by way of the hub in a
 * network match. There the device's own methods only send commands, and the Remote methods and
 * StopLocalRollingDice carry out what comes back. Dice numbers take a similar split: a fresh draw
 * locally, a ring of ten slots filled from the network otherwise. StartMatch must set up the rules
 * and players before departures can be handled, so earlier ones are queued.
 */
#include "core/centre_game_control.hpp"

namespace skyrace::core {

CentreGameControl::CentreGameControl(GameController& control, RollDice& dice, NetworkHub* hub)
    : isNetworkMode(hub != nullptr), control_(control), dice_(dice), hub_(hub) {
    // The controller keeps this address, so the object must stay in place for as long as the
    // controller uses it.
    control_.centre = this;
}

platform::Task CentreGameControl::StartMatch(const GameRule& config) {
    if (isNetworkMode) {
        const bool initialised = co_await platform::WaitUntil(
            [this] { return hub_->allPlayersInitialized(); }, kLoginTimeoutSeconds);
        // Ends the whole task, so nothing below runs after a timeout.
        if (!initialised) co_await GiveUpWaiting();
    }
    if (board != nullptr) board->Create(colorIndex);  // once; a local match built it already
    for (auto& p : control_.player)
        p->colorIndex = colorIndex;
    control_.ConfigGameRule(config);
    control_.Initial();
    // Must be set before the loop: otherwise RemotePlayerLeft would queue each colour again,
    // growing the vector while it is being iterated.
    matchBegun_ = true;
    for (const PlayerColor colour : leftBeforeBegin_)
        RemotePlayerLeft(colour);
    leftBeforeBegin_.clear();
    control_.context().ports.lighting->UpdateLighting();
}

bool CentreGameControl::isLocalPlayer(PlayerColor playerColor) const {
    return !isNetworkMode || playerColor == localPlayerColor;
}

void CentreGameControl::AllowTouchColor(PlayerColor playerColor) {
    if (isLocalPlayer(playerColor)) control_.context().touchColor = playerColor;
}

bool CentreGameControl::OnTurn(PlayerColor playerColor) const {
    // Only the colour on turn decides: the colours share one picker, and a stray decision for
    // another colour (from a peer, say) would walk the wrong pieces.
    return IsColor(playerColor) && playerColor == control_.currentPlayer() &&
           control_.player[playerColor]->isAvailable;
}

void CentreGameControl::ApplyTouch(PlayerColor playerColor, int touchedNumber,
                                   bool isManualAction) {
    // OnTurn also proves that the colour is a valid index into the players used below.
    if (!OnTurn(playerColor) || !IsCell(touchedNumber)) return;
    control_.context().ports.log->Touched(playerColor, touchedNumber);
    control_.player[playerColor]->TouchedChess(touchedNumber, isManualAction);
}

void CentreGameControl::PlayerTouched(PlayerColor playerColor, int touchedNumber,
                                      bool isManualAction) {
    if (isNetworkMode) {
        // Nothing is applied here. The touch takes effect on this device when it returns through
        // RemotePlayerTouched, where the turn is checked.
        hub_->CmdPlayerTouched(playerColor, touchedNumber, isManualAction);
    } else {
        ApplyTouch(playerColor, touchedNumber, isManualAction);
    }
}

void CentreGameControl::PlayerSelectHowManyChess(PlayerColor playerColor, int numberOfChess) {
    if (isNetworkMode) {
        hub_->CmdPlayerSelectHowManyChess(playerColor, numberOfChess);
        return;
    }
    if (!OnTurn(playerColor)) return;
    control_.player[playerColor]->ChooseNumberOfChess(numberOfChess);
    // Choosing the number also confirms the move, so no separate confirmation is needed; the
    // relayed version does the same.
    PlayerConfirmMovement();
}

void CentreGameControl::PlayerConfirmMovement() {
    if (isNetworkMode) {
        hub_->CmdPlayerConfirmMovement();
    } else {
        control_.ConfirmMovement();
    }
}

void CentreGameControl::OnTouchStopRollButton() {
    // Only the button is gated by isTouchEnable; a direct call to StopRollingDice is not.
    if (!isTouchEnable) return;
    if (isNetworkMode) {
        StopRollingDice();
    } else {
        control_.context().ports.dice->StopRoll();
    }
}

void CentreGameControl::StopRollingDice() {
    if (hub_ != nullptr) {
        hub_->CmdStopRollingDice();
    } else {
        control_.context().ports.dice->StopRoll();
    }
}

void CentreGameControl::RemotePlayerTouched(PlayerColor playerColor, int touchedNumber,
                                            bool isManualAction) {
    // kNoCell is a signal, not a cell, and is handled before the turn check that ApplyTouch would
    // apply.
    if (touchedNumber == kNoCell) {
        control_.AI_Error();
        return;
    }
    // A touch stays manual only on the device that plays the colour: with localPlayerColor 1, a
    // relayed manual touch for colour 2 is applied as not manual.
    ApplyTouch(playerColor, touchedNumber, isManualAction && isLocalPlayer(playerColor));
}

void CentreGameControl::RemotePlayerSelectHowManyChess(PlayerColor playerColor, int numberOfChess) {
    if (!OnTurn(playerColor)) return;
    control_.player[playerColor]->ChooseNumberOfChess(numberOfChess);
    control_.ConfirmMovement();
}

void CentreGameControl::RemotePlayerConfirmMovement() {
    control_.ConfirmMovement();
}

void CentreGameControl::RemotePlayerLeft(PlayerColor playerColor) {
    // The match has no rules and no players before it begins, and beginning sets them afresh.
    if (!matchBegun_) {
        leftBeforeBegin_.push_back(playerColor);
        return;
    }
    (void)control_.Decide(Order{Order::Leave, static_cast<std::int8_t>(playerColor)});
}

void CentreGameControl::StopLocalRollingDice() {
    // Goes straight to the dice and not through the hub, so a relayed stop does not send another
    // command.
    control_.context().ports.dice->StopRoll();
}

int CentreGameControl::DiceNumber() {
    if (!isNetworkMode) return dice_.Number();
    // The pointer may rest at 10 after slot 9 is read and wraps on the next call. Neither pointer
    // is compared with the other, so a number has to arrive before its read, and at most ten may
    // be waiting.
    if (diceReadPointer >= 10) diceReadPointer = 0;
    const int n = diceBuffer[diceReadPointer++];
    // One request for each number read keeps the supply level.
    if (isMaster) hub_->NextDiceNumber();
    return n;
}

void CentreGameControl::DiceNumber(int number) {
    if (!isNetworkMode) return;
    if (diceWritePointer >= 10) diceWritePointer = 0;
    diceBuffer[diceWritePointer++] = number;
}

platform::Task CentreGameControl::WaitingForNextAction() {
    const platform::Clock& clock = control_.context().scheduler.clock();
    const platform::Micros giveUpAt = clock.now() + platform::ToMicros(kBarrierTimeoutSeconds);
    // Needs a hub, so call this in network mode only. The report goes out once, before the first
    // wait; the loop then just polls.
    hub_->CmdReadyForNextAction();
    co_await platform::NextFrame();
    while (true) {
        if (isMaster) hub_->ReleaseIfAllReady();
        // Tested before the deadline, so a barrier that opens in the very frame the time runs out
        // still counts as open.
        if (hub_->ConsumeReadyForNextAction()) co_return;
        if (clock.now() >= giveUpAt) co_await GiveUpWaiting();
        co_await platform::NextFrame();
    }
}

platform::Task CentreGameControl::GiveUpWaiting() {
    control_.context().ports.hud->ShowMessage("Timeout");
    co_await platform::EndTask();
}

}  // namespace skyrace::core
