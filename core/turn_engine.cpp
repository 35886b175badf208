// The turn engine's game loop: the play-order roll, turns, bonus turns, the third-six penalty,
// the pick-and-confirm steps, finished pieces and colours, and the end of the match.
#include "core/centre_game_control.hpp"
#include "core/game_controller.hpp"

namespace skyrace::core {

using platform::NextFrame;
using platform::WaitSeconds;
using platform::WaitUntil;

namespace {
// Second index into colorKeys_: the player key announces a colour in the play-order roll, the turn
// key before a normal turn.
constexpr int kPlayerKey = 0;
constexpr int kTurnKey = 1;
}  // namespace

std::string_view GameController::ColorKey(PlayerColor c, int kind) const {
    return colorKeys_[c][kind];
}

// The order matters: LoadChessInfo uses the players that CreatePlayer makes, and it sets
// STAGE_START unconditionally, so a saved match is restored after it. The loop task is created
// last, once the stage and the state are settled.
void GameController::Initial() {
    rule = &currentGameRule->rule();
    CreatePlayer();
    LoadChessInfo();
    if (startFrom) Restore(*startFrom);
    // Nobody plays: the match is over before it starts.
    if (state_.over != 0) stage = GameStage::STAGE_GAMEOVER;
    loopTask_ = context_.scheduler.StartOwned(GameLoop(), playersNode_);
}

void GameController::LoadChessInfo() {
    stage = GameStage::STAGE_START;
    if (!isDebug || numberOfPlayer() != kColors) return;
    // One row per colour and one column per piece; -1 leaves the piece where it is. Green's row,
    // for example, stacks pieces 0, 1 and 3 on cell 44 and puts piece 2 on cell 11.
    static constexpr std::array<std::array<int, 4>, kColors> kStart = {{
        {50, 31, 40, 56},
        {44, 44, 11, 44},
        {46, 5, 68, 9},
        {18, 33, -1, -1},
    }};
    for (PlayerColor c = 0; c < kColors; ++c) {
        for (int k = 0; k < kPiecesPerColor; ++k) {
            if (kStart[c][k] >= 0) (void)Place(c, k, kStart[c][k]);
        }
        player[c]->UpdateChessLabel();
    }
    // Red rolls first, in colour order.
    SetUpRoll(0, 0);
    // SetUpRoll sets only the stage inside the state. GameLoop switches on this one, and leaving
    // it at STAGE_START would run the play-order roll after all.
    stage = GameStage::STAGE_ROLL;
}

// TurnPassed alone does not prove a penalty, since a roll without a possible move can pass the
// turn too; NoMove rules that case out.
bool GameController::PenaltyPassed() const {
    return rolled_.Has(MatchEvent::TurnPassed) && !rolled_.Has(MatchEvent::NoMove);
}

platform::Task GameController::PlayerSequenceLoop() {
    co_await WaitSeconds(0.1);
    // A match resumed in the middle of the play-order rolls goes on with the next colour.
    const int first = state_.turn;
    for (const char* key : {"Ready", "Sequence", "Go"}) {
        if (first > 0) break;
        ShowMessage(key);
        co_await WaitSeconds(1.0);
    }
    // k only counts the rolls still due: with four colours and `first` 2, two are made. The colour
    // comes from currentPlayer(), which FollowTurn brings up to date after each roll.
    for (int k = first; k < state_.sequenceLength; ++k) {
        const PlayerColor c = currentPlayer();
        context_.ports.hud->SelectPlayer(c);
        co_await WaitSeconds(0.25);
        ShowMessage(ColorKey(c, kPlayerKey));
        if (state_.IsHuman(c) && !currentGameRule->isAutoRoll) {
            co_await WaitSeconds(1.0);
            if (centre->isLocalPlayer(c)) ShowMessage("TouchDice");
        } else {
            co_await WaitSeconds(0.25);
        }
        co_await RollDice(c);
        co_await WaitSeconds(0.8);
        FollowTurn();
    }
    // The door settled the order with the last roll.
    ShowMessage("Play Order");
    co_await WaitSeconds(1.0);
    co_await context_.ports.hud->UpdatePlayerSequenceOrder(
        std::vector<int>(state_.sequence.begin(), state_.sequence.begin() + state_.sequenceLength));
}

// The number is fixed before the die starts to turn; the branches below decide only who stops the
// die and when. The roll reaches the state through Decide after the die has stopped.
platform::Task GameController::RollDice(PlayerColor c) {
    DicePort& dice = *context_.ports.dice;
    const bool network = centre->isNetworkMode;
    const bool human = state_.IsHuman(c);
    bool manual = false;
    bool remote = false;
    if (!network) {
        manual = human && !currentGameRule->isAutoRoll;
    } else if (human || !centre->isMaster) {
        // On a device that is not the master, a computer's colour counts as remote like another
        // person's. The master rolling for a computer skips this branch, keeps both flags false
        // and stops the die by time.
        remote = c != centre->localPlayerColor;
        manual = !remote && !currentGameRule->isAutoRoll;
    }
    dice.isTouchScreenStopRoll = manual && !remote;
    if (network) co_await centre->WaitingForNextAction();
    const int n = centre->DiceNumber();
    dice.TargetNumber(n);
    dice.Roll();
    co_await NextFrame();
    if (remote) {
        // Taken once before the loop, so the limit covers the whole wait and does not move on with
        // each frame.
        const platform::Micros giveUpAt = RemoteDecisionDeadline();
        while (dice.rolling()) {
            // When the player has left, nobody else would stop the die, so the master does it and
            // the loop can end.
            if (MasterCheckPlayerLogout()) centre->StopRollingDice();
            if (context_.scheduler.clock().now() >= giveUpAt) co_await centre->GiveUpWaiting();
            co_await NextFrame();
        }
    } else if (manual) {
        co_await WaitUntil([&dice] { return !dice.rolling(); });
    } else {
        co_await WaitSeconds(0.8);
        if (!network) {
            dice.StopRoll();
        } else {
            centre->StopRollingDice();
            co_await NextFrame();
        }
    }
    dice.isTouchScreenStopRoll = false;
    // The die was told the number it stops on: that number is the roll.
    const Outcome rolled =
        Decide(Order{Order::Roll, static_cast<std::int8_t>(c), static_cast<std::int8_t>(n)});
    // Kept for the stages that follow: GameLoop reads the six count and the penalty from these
    // events, and ChessMove reads NoMove.
    rolled_ = rolled.events;
    movable_ = rolled.movable;
    context_.ports.log->Rolled(c, n);
    co_await WaitSeconds(0.5);
}

// Sees one move through, offline in the first half and over the network in the second.
// isPlayerTurn is the handshake: it is set before a touch is made or allowed, and the method waits
// until it is cleared. A path that gives up the turn leaves for STAGE_ROLL, one that moved for
// STAGE_CHECK_COMPLETE.
platform::Task GameController::ChessMove(PlayerColor c) {
    PlayerControl& p = *player[c];
    const int airport = p.basePosition();
    const GameRule& config = *currentGameRule;
    const bool noMove = rolled_.Has(MatchEvent::NoMove);
    // The colour gives up its move (a computer choice that could not be made).
    auto pass = [this, c, &p]() -> platform::Task {
        (void)Decide(Order{Order::Pass, static_cast<std::int8_t>(c)});
        p.isPlayerTurn = false;
        ShowMessage("notMove");
        co_await WaitSeconds(1.5);
        FollowTurn();
        stage = GameStage::STAGE_ROLL;
    };
    if (!centre->isNetworkMode) {
        // No Pass order is given here, unlike in pass(): the roll that reported NoMove has already
        // settled the turn, and FollowTurn only catches up with it.
        if (noMove) {
            ShowMessage("notMove");
            co_await WaitSeconds(0.9);
            FollowTurn();
            stage = GameStage::STAGE_ROLL;
            co_return;
        }
        if (!state_.IsHuman(c)) {
            int target = kNoCell;
            co_await ComputerSolution(c, target);
            if (target == kNoCell) {
                co_await pass();
                co_return;
            }
            p.isPlayerTurn = true;
            centre->PlayerTouched(c, target, false);
            co_await WaitSeconds(1.0);
            // The touch only picks a piece on the board, which then needs confirming; a touch on
            // the airport needs no second step.
            if (target != airport) ConfirmMovement();
            // All three conditions are needed: a move that is still running must not be passed,
            // but go on to the wait below.
            if (p.isPlayerTurn && !p.moveRunning() && p.isNoMovment()) {
                // The chosen move turned out impossible: never wait for a touch nobody makes.
                co_await pass();
                co_return;
            }
        } else if (config.isAutoMove && state_.UnfinishedCount(c) == 1) {
            // With one unfinished piece there is no piece to choose, so its cell is touched on the
            // player's behalf.
            const int cell = state_.OnlyPieceCell(c);
            p.isPlayerTurn = true;
            centre->PlayerTouched(c, cell, false);
            co_await WaitSeconds(0.8);
            if (cell != airport) ConfirmMovement();
        } else {
            ShowMessage("Select");
            p.isPlayerTurn = true;
            context_.touchColor = c;
        }
        co_await WaitUntil([&p] { return !p.isPlayerTurn; });
        stage = GameStage::STAGE_CHECK_COMPLETE;
        co_return;
    }

    // Network play from here on. Devices that do not decide the move still run this path, and wait
    // in the loop below for isPlayerTurn to clear.
    co_await centre->WaitingForNextAction();
    if (noMove) {
        ShowMessage("notMove");
        co_await WaitSeconds(0.8);
        FollowTurn();
        stage = GameStage::STAGE_ROLL;
        co_return;
    }
    p.isPlayerTurn = true;
    // A lambda coroutine reads its captures through the closure, which lives in this method's
    // frame. It must therefore be awaited here, never started and left to run on. A failed choice
    // skips only the confirmation; the loop below ends the turn when isAI_Error is set.
    auto computerMove = [this, c, airport]() -> platform::Task {
        int t = kNoCell;
        co_await ComputerSolution(c, t);
        centre->PlayerTouched(c, t, false);
        if (t != airport && t != kNoCell) {
            co_await WaitSeconds(0.8);
            centre->PlayerConfirmMovement();
        }
    };
    // The host plays the computer's colours, and a colour whose device left while it was
    // awaited.
    bool computerPlays = centre->isMaster && !state_.IsHuman(c);
    if (computerPlays) {
        co_await computerMove();
    } else if (state_.IsHuman(c) && centre->isLocalPlayer(c)) {
        if (config.isAutoMove && state_.UnfinishedCount(c) == 1) {
            const int cell = state_.OnlyPieceCell(c);
            centre->PlayerTouched(c, cell, false);
            if (cell != airport) {
                co_await WaitSeconds(0.8);
                centre->PlayerConfirmMovement();
            }
        } else {
            ShowMessage("Select");
            centre->AllowTouchColor(c);
        }
    }
    // True where the decision comes from elsewhere, for example on a device that is not the master
    // while a computer's colour moves.
    const bool awaitsAnotherDevice =
        !computerPlays && !(state_.IsHuman(c) && centre->isLocalPlayer(c));
    const platform::Micros giveUpAt = RemoteDecisionDeadline();
    while (true) {
        // computerPlays is tested again because the takeover below can set it during the loop;
        // from then on this device decides, and the time limit no longer applies.
        if (awaitsAnotherDevice && !computerPlays && context_.scheduler.clock().now() >= giveUpAt)
            co_await centre->GiveUpWaiting();
        if (!computerPlays && MasterCheckPlayerLogout()) {
            // Set before the move is made, so the takeover happens only once.
            computerPlays = true;
            co_await computerMove();
        }
        if (isAI_Error) {
            ShowMessage("notMove");
            p.isPlayerTurn = false;
        }
        if (!p.isPlayerTurn) break;
        co_await NextFrame();
    }
    if (isAI_Error) {
        (void)Decide(Order{Order::Pass, static_cast<std::int8_t>(c)});
        co_await WaitSeconds(1.5);
        // Cleared before the next turn, or that turn's loop would take the old error for its own
        // and pass at once.
        isAI_Error = false;
        FollowTurn();
        stage = GameStage::STAGE_ROLL;
    } else {
        stage = GameStage::STAGE_CHECK_COMPLETE;
    }
}

// Ends the turn in the state first, then lets the events of that one decision drive the rest: the
// finished pieces, the places shown and whether the colour rolls again.
platform::Task GameController::CheckComplete() {
    ClearMessage();
    const PlayerColor c = currentPlayer();
    PlayerControl& p = *player[c];
    const MatchEvents ended = Decide(Order{Order::EndTurn, static_cast<std::int8_t>(c)}).events;
    p.MoveCompletedChess(ended);
    // The pieces of all players must be at rest, not only those of c, before lighting and labels
    // are updated.
    co_await WaitUntil([this] {
        for (const auto& q : player) {
            if (!q->isNoMovment()) return false;
        }
        return true;
    });
    p.UpdateLighting();
    p.UpdateChessLabel();
    co_await WaitSeconds(0.5);
    for (const MatchEvent& e : ended) {
        if (e.kind == MatchEvent::ColourFinished) context_.ports.hud->PlayerWinState(e.color, e.a);
    }
    // Tested before the bonus turn, so a move that ends the match leads to no further roll.
    if (isGameCompleted()) {
        stage = GameStage::STAGE_GAMEOVER;
        co_return;
    }
    // The door gave the colour that moved a bonus turn when it hands the turn back to it.
    bool bonus = false;
    for (const MatchEvent& e : ended)
        bonus = bonus || (e.kind == MatchEvent::NextTurn && e.color == c);
    if (!bonus) {
        FollowTurn();
        // A request for one longer pause; it is cleared here so that later turns keep their normal
        // pace.
        if (turnDelay) {
            turnDelay = false;
            co_await WaitSeconds(1.0);
        }
    }
    stage = GameStage::STAGE_ROLL;
}

platform::Task GameController::GameOver() {
    co_await WaitSeconds(0.2);
    context_.ports.device->LoadFullScreenAd(0);
    co_await WaitSeconds(0.2);
    // Stays -1 unless exactly one person plays. If that person finished first, the menu comes
    // after 1.2 seconds of waits instead of 1.0.
    int onlyHuman = -1;
    if (numberOfHumanPlayer() == 1) {
        for (PlayerColor c = 0; c < kColors; ++c) {
            if (state_.InPlay(c) && state_.IsHuman(c)) onlyHuman = c;
        }
    }
    if (onlyHuman >= 0 && state_.winOrder[0] == onlyHuman) co_await WaitSeconds(0.2);
    co_await WaitSeconds(0.6);
    context_.ports.hud->LoadGameoverMenu(winState());
}

// Runs the match as a state machine, one stage per pass. A normal turn goes from roll to roll
// complete, move and check, then back to roll; a penalty or a given-up move returns to roll early.
// The end is tested at the top of each pass, whatever the stage.
platform::Task GameController::GameLoop() {
    context_.ports.lighting->UpdateLighting();
    co_await NextFrame();
    if (resumed_) {
        co_await context_.ports.hud->UpdatePlayerSequenceOrder(std::vector<int>(
            state_.sequence.begin(), state_.sequence.begin() + state_.sequenceLength));
        // Places shown count from 1 and winOrder from 0, so winOrder[0] is shown as place 1.
        for (int i = 0; i < state_.winCount; ++i)
            context_.ports.hud->PlayerWinState(state_.winOrder[i], i + 1);
    }
    while (true) {
        if (isGameCompleted()) {
            // Network: the devices end together. One that left its finished match would
            // otherwise reach another still showing the last move as a departure, which that
            // device would apply before its own end (a person's leaving can change when a match
            // is over).
            if (centre->isNetworkMode) co_await centre->WaitingForNextAction();
            co_await GameOver();
            co_return;
        }
        switch (stage) {
            case GameStage::STAGE_START:
                co_await PlayerSequenceLoop();
                stage = GameStage::STAGE_ROLL;
                FollowTurn();
                break;
            case GameStage::STAGE_ROLL: {
                const PlayerColor c = currentPlayer();
                // A count of sixes above zero means that the same colour rolls again, so it is not
                // selected or announced anew.
                if (state_.sixes != 0) {
                    ShowMessage("Bonus Turn");
                    co_await WaitSeconds(0.7);
                } else {
                    context_.ports.hud->SelectPlayer(c);
                    co_await WaitSeconds(0.25);
                    ShowMessage(ColorKey(c, kTurnKey));
                    co_await WaitSeconds(0.25);
                }
                co_await RollDice(c);
                co_await WaitSeconds(0.1);
                stage = GameStage::STAGE_ROLL_COMPLETE;
                break;
            }
            case GameStage::STAGE_ROLL_COMPLETE: {
                const PlayerColor c = currentPlayer();
                for (const MatchEvent& e : rolled_) {
                    if (e.kind == MatchEvent::SixCount)
                        context_.ports.hud->BonusTrunCountLabel(c, e.a);
                }
                if (PenaltyPassed()) {
                    // Awaited before FollowTurn, so the turn display moves on only after the
                    // penalised pieces have been dealt with.
                    co_await player[c]->KillAllChess(rolled_);
                    FollowTurn();
                    stage = GameStage::STAGE_ROLL;
                } else {
                    stage = GameStage::STAGE_CHESS_MOVE;
                }
                break;
            }
            case GameStage::STAGE_CHESS_MOVE:
                co_await ChessMove(currentPlayer());
                break;
            case GameStage::STAGE_CHECK_COMPLETE:
                co_await CheckComplete();
                break;
            // Nothing to do here: the test at the top of the loop runs GameOver and ends the task.
            case GameStage::STAGE_GAMEOVER:
                break;
        }
        // Gives way once per pass, so a stage that finishes without waiting cannot keep the
        // scheduler from its other work.
        co_await NextFrame();
    }
}

}  // namespace skyrace::core
