// The turn engine's game loop: the play-order roll, turns, bonus turns, the third-six penalty,
// the pick-and-confirm steps, finished pieces and colours, and the end of the match.
#include "core/centre_game_control.hpp"
#include "core/game_controller.hpp"

namespace skyrace::core {

using platform::NextFrame;
using platform::WaitSeconds;
using platform::WaitUntil;

namespace {
constexpr int kPlayerKey = 0;
constexpr int kTurnKey = 1;
}  // namespace

std::string_view GameController::ColorKey(PlayerColor c, int kind) const {
    return colorKeys_[c][kind];
}

void GameController::Initial() {
    playerDiceNumber = {0, 0, 0, 0};
    rule = &currentGameRule->rule();
    CreatePlayer();
    LoadChessInfo();
    if (numberOfPlayer == 0) {
        // Nobody plays: there is no turn to take.
        isGameCompleted = true;
        stage = GameStage::STAGE_GAMEOVER;
    }
    loopTask_ = context_.scheduler.StartOwned(GameLoop(), playersNode_);
}

void GameController::LoadChessInfo() {
    stage = GameStage::STAGE_START;
    if (!isDebug || numberOfPlayer != kColors) return;
    static constexpr std::array<std::array<int, 4>, kColors> kStart = {{
        {50, 31, 40, 56},
        {44, 44, 11, 44},
        {46, 5, 68, 9},
        {18, 33, -1, -1},
    }};
    for (PlayerColor c = 0; c < kColors; ++c) {
        for (int k = 0; k < kPiecesPerColor; ++k) {
            if (kStart[c][k] >= 0) player[c]->ForceChessGoTo(k, kStart[c][k]);
        }
        player[c]->UpdateChessLabel();
    }
    playerSequence = {0, 1, 2, 3};
    currentPlayerIndex = 0;
    stage = GameStage::STAGE_ROLL;
}

PlayerColor GameController::NextPlayer() {
    const int n = static_cast<int>(playerSequence.size());
    if (n == 0) return -1;
    const int start = currentPlayerIndex;
    do {
        currentPlayerIndex = (currentPlayerIndex + 1) % n;
    } while (player[playerSequence[currentPlayerIndex]]->isCompleted &&
             currentPlayerIndex != start);
    return playerSequence[currentPlayerIndex];
}

int GameController::CheckNumberOfCheesHaveMovement(PlayerColor c, int diceNumber) const {
    const PlayerControl& p = *player[c];
    int n = 0;
    for (const ChessInfo* piece : p.chess) {
        if (piece == nullptr || piece->isCompleted) continue;
        const int cell = piece->currentPosition();
        n += p.canMoveChessOn(cell, p.hasNumberOfChess(cell), diceNumber) ? 1 : 0;
    }
    return n;
}

bool GameController::CanMoveChess(PlayerColor c, int diceNumber) const {
    return CheckNumberOfCheesHaveMovement(c, diceNumber) > 0;
}

bool GameController::MasterCheckPlayerLogout() {
    if (centre == nullptr || !centre->isMaster) return false;
    const PlayerColor c = currentPlayer();
    if (!IsColor(c) || playerAvialable[c]) return false;
    player[c]->isHumanPlayer = false;
    playerAvialable[c] = true;
    return true;
}

int GameController::OnlyPieceCell(PlayerColor c) const {
    const PlayerControl& p = *player[c];
    if (p.numberOfUncompletedChess() != 1) return kNoCell;
    for (const ChessInfo* piece : p.chess) {
        if (!piece->isCompleted) return piece->currentPosition();
    }
    return kNoCell;
}

void GameController::PassTurn() {
    bonusTurnCount = 0;
    NextPlayer();
    stage = GameStage::STAGE_ROLL;
}

platform::Task GameController::PlayerSequenceLoop() {
    co_await WaitSeconds(0.1);
    for (const char* key : {"Ready", "Sequence", "Go"}) {
        ShowMessage(key);
        co_await WaitSeconds(1.0);
    }
    for (std::size_t k = 0; k < playerSequence.size(); ++k) {
        const PlayerColor c = currentPlayer();
        context_.ports.hud->SelectPlayer(c);
        co_await WaitSeconds(0.25);
        ShowMessage(ColorKey(c, kPlayerKey));
        if (player[c]->isHumanPlayer && !currentGameRule->isAutoRoll) {
            co_await WaitSeconds(1.0);
            if (centre->isLocalPlayer(c)) ShowMessage("TouchDice");
        } else {
            co_await WaitSeconds(0.25);
        }
        co_await RollDice(c);
        co_await WaitSeconds(0.8);
        NextPlayer();
    }
    ShowMessage("Play Order");
    // Highest roll first; ties go to the lower colour; ties are not rolled again.
    std::vector<PlayerColor> order;
    for (std::size_t k = 0; k < playerSequence.size(); ++k) {
        PlayerColor best = -1;
        for (PlayerColor c = 0; c < kColors; ++c) {
            if (playerDiceNumber[c] > 0 &&
                (best < 0 || playerDiceNumber[c] > playerDiceNumber[best])) {
                best = c;
            }
        }
        if (best < 0) break;
        order.push_back(best);
        playerDiceNumber[best] = 0;
    }
    if (order.size() == playerSequence.size()) playerSequence = order;
    co_await WaitSeconds(1.0);
    co_await context_.ports.hud->UpdatePlayerSequenceOrder(playerSequence);
}

platform::Task GameController::RollDice(PlayerColor c) {
    PlayerControl& p = *player[c];
    DicePort& dice = *context_.ports.dice;
    const bool network = centre->isNetworkMode;
    bool manual = false;
    bool remote = false;
    if (!network) {
        manual = p.isHumanPlayer && !currentGameRule->isAutoRoll;
    } else if (p.isHumanPlayer || !centre->isMaster) {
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
        while (dice.rolling()) {
            if (MasterCheckPlayerLogout()) centre->StopRollingDice();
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
    playerDiceNumber[c] = dice.number();
    context_.ports.log->Rolled(c, playerDiceNumber[c]);
    co_await WaitSeconds(0.5);
}

platform::Task GameController::ChessMove(PlayerColor c) {
    PlayerControl& p = *player[c];
    const int d = playerDiceNumber[c];
    const int airport = p.basePosition();
    const GameRule& config = *currentGameRule;
    if (!centre->isNetworkMode) {
        if (!CanMoveChess(c, d)) {
            ShowMessage("notMove");
            co_await WaitSeconds(0.9);
            PassTurn();
            co_return;
        }
        if (!p.isHumanPlayer) {
            const int target = AISolution(c);
            if (target == kNoCell) {
                ShowMessage("notMove");
                co_await WaitSeconds(1.5);
                PassTurn();
                co_return;
            }
            p.isPlayerTurn = true;
            centre->PlayerTouched(c, target, false);
            co_await WaitSeconds(1.0);
            if (target != airport) ConfirmMovement();
            if (p.isPlayerTurn && !p.moveRunning() && p.isNoMovment()) {
                // The chosen move turned out impossible: never wait for a touch nobody makes.
                p.UnPickupChess();
                p.isPlayerTurn = false;
                ShowMessage("notMove");
                co_await WaitSeconds(1.5);
                PassTurn();
                co_return;
            }
        } else if (config.isAutoMove && p.numberOfUncompletedChess() == 1) {
            const int cell = OnlyPieceCell(c);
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

    co_await centre->WaitingForNextAction();
    if (!CanMoveChess(c, d)) {
        ShowMessage("notMove");
        co_await WaitSeconds(0.8);
        PassTurn();
        co_return;
    }
    p.isPlayerTurn = true;
    auto computerMove = [this, c, airport]() -> platform::Task {
        const int t = AISolution(c);
        centre->PlayerTouched(c, t, false);
        if (t != airport && t != kNoCell) {
            co_await WaitSeconds(0.8);
            centre->PlayerConfirmMovement();
        }
    };
    if (centre->isMaster && !p.isHumanPlayer) {
        co_await computerMove();
    } else if (p.isHumanPlayer && centre->isLocalPlayer(c)) {
        if (config.isAutoMove && p.numberOfUncompletedChess() == 1) {
            const int cell = OnlyPieceCell(c);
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
    while (true) {
        if (MasterCheckPlayerLogout()) co_await computerMove();
        if (isAI_Error) {
            ShowMessage("notMove");
            p.isPlayerTurn = false;
        }
        if (!p.isPlayerTurn) break;
        co_await NextFrame();
    }
    if (isAI_Error) {
        co_await WaitSeconds(1.5);
        isAI_Error = false;
        PassTurn();
    } else {
        stage = GameStage::STAGE_CHECK_COMPLETE;
    }
}

platform::Task GameController::CheckComplete() {
    ClearMessage();
    const PlayerColor c = currentPlayer();
    PlayerControl& p = *player[c];
    p.MoveCompletedChess();
    co_await WaitUntil([this] {
        for (const auto& q : player) {
            if (!q->isNoMovment()) return false;
        }
        return true;
    });
    if (p.MoveCompletedChess()) co_await WaitUntil([&p] { return p.isNoMovment(); });
    p.UpdateLighting();
    p.UpdateChessLabel();
    co_await WaitSeconds(0.5);
    if (!p.isCompleted && p.numberOfUncompletedChess() == 0) {
        p.isCompleted = true;
        winState[winStateCount] = c;
        ++winStateCount;
        context_.ports.hud->PlayerWinState(c, winStateCount);
        if (rule->isOnePlayerFinishEngGame) {
            isGameCompleted = true;
            stage = GameStage::STAGE_GAMEOVER;
            co_return;
        }
    }
    int finished = 0;
    int finishedHumans = 0;
    for (const auto& q : player) {
        if (!q->isAvailable || !q->isCompleted) continue;
        ++finished;
        finishedHumans += q->isHumanPlayer ? 1 : 0;
    }
    if ((numberOfHumanPlayer > 0 && finishedHumans == numberOfHumanPlayer) ||
        finished >= numberOfPlayer - 1) {
        isGameCompleted = true;
        stage = GameStage::STAGE_GAMEOVER;
        co_return;
    }
    if (playerDiceNumber[c] != 6) {
        bonusTurnCount = 0;
        NextPlayer();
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
    int onlyHuman = -1;
    if (numberOfHumanPlayer == 1) {
        for (PlayerColor c = 0; c < kColors; ++c) {
            if (player[c]->isAvailable && player[c]->isHumanPlayer) onlyHuman = c;
        }
    }
    if (onlyHuman >= 0 && winState[0] == onlyHuman) co_await WaitSeconds(0.2);
    co_await WaitSeconds(0.6);
    context_.ports.hud->LoadGameoverMenu(winState);
}

platform::Task GameController::GameLoop() {
    context_.ports.lighting->UpdateLighting();
    if (numberOfPlayer > 0) isGameCompleted = false;
    co_await NextFrame();
    while (true) {
        if (isGameCompleted) {
            co_await GameOver();
            co_return;
        }
        switch (stage) {
            case GameStage::STAGE_START:
                co_await PlayerSequenceLoop();
                stage = GameStage::STAGE_ROLL;
                currentPlayerIndex = 0;
                break;
            case GameStage::STAGE_ROLL: {
                const PlayerColor c = currentPlayer();
                if (bonusTurnCount != 0) {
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
                if (playerDiceNumber[c] == 6) {
                    ++bonusTurnCount;
                    if (bonusTurnCount == 1) {
                        stage = GameStage::STAGE_CHESS_MOVE;
                        break;
                    }
                    context_.ports.hud->BonusTrunCountLabel(c, bonusTurnCount);
                } else {
                    context_.ports.hud->BonusTrunCountLabel(c, 0);
                }
                if (bonusTurnCount == 3 && rule->triple6 != 2) {
                    if (rule->triple6 == 0) co_await player[c]->KillAllChess(true);
                    if (rule->triple6 == 1) co_await player[c]->KillAllChess(false);
                    PassTurn();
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
            case GameStage::STAGE_GAMEOVER:
                isGameCompleted = true;
                break;
        }
        co_await NextFrame();
    }
}

}  // namespace skyrace::core
