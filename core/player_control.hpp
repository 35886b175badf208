#pragma once
// One colour's player: owns the colour's four pieces and does everything a piece does on the
// board: creating them in the airport, taking off, picking up a piece or a stack, putting pieces
// back, walking the picked stack under the blocking, pass-through and rebound rules, then
// capturing, flying and jumping; returning captured and finished pieces to the airport.
//
// The picked pieces are real children of the shared picker node, so the stack moves as one body
// and its size is the picker's child count. Only one move runs at a time.
#include <array>

#include "core/board.hpp"
#include "core/chess_info.hpp"
#include "core/game_rule.hpp"
#include "core/match_context.hpp"
#include "platform/task.hpp"

namespace skyrace::core {

class GameController;
class CentreGameControl;

class PlayerControl {
  public:
    PlayerControl(MatchContext& context, GameController& control, BoardInfo& board,
                  platform::Node& playerNode, platform::Node& picker, platform::Node& tmpPicker,
                  PlayerColor color);
    PlayerControl(const PlayerControl&) = delete;
    PlayerControl& operator=(const PlayerControl&) = delete;

    CentreGameControl* centre = nullptr;
    PlayerColor playerColor;
    int colorIndex = 0;
    int currentPickupNumber = kNoCell;
    bool isAvailable = false;
    bool isHumanPlayer = false;
    bool isPlayerTurn = false;
    bool isCompleted = false;
    Route movingOrder;
    std::array<ChessInfo*, kPiecesPerColor> chess{};
    int numberOfMovingChess = 0;
    bool isMoving = false;
    const RuleParameter* rule = nullptr;

    // Taking part and touches.
    /// Makes the colour take part with `rules`: creates its four pieces in the airport.
    void Available(const RuleParameter& rules);
    /// An accepted touch on this colour's piece or airport at cell `number`.
    void TouchedChess(int number, bool isManualAction);
    /// A person tapped a piece of this colour on cell `number`: goes to the match controller.
    void UserTouchedChess(int number);

    // Picking.
    void PickupChess(int number, bool isMultiPickup);
    void UnPickupChess();
    void UnSelectChess();
    /// Keeps only the top `howManyChess` pieces of the picked stack.
    void ChooseNumberOfChess(int howManyChess);
    [[nodiscard]] int pickedCount() const { return static_cast<int>(picker_.childCount()); }

    // Take-off and moves.
    void RaiseChess(int raiseHowManyChess);
    void CompletedRaiseChess();
    /// Starts moving the picked stack `step` steps (ignored while a move runs).
    void MoveChessWithStep(int step);
    void ChessMoveTo(int number);
    void ChessMoveDown(int number);
    void CompletedMoving() { isMoving = false; }
    /// Whether a moving task is running.
    [[nodiscard]] bool moveRunning() const;

    // Queries.
    [[nodiscard]] bool CheckForwardSpace(int current, int mySize, int step) const;
    [[nodiscard]] bool canMoveChessOn(int number, int numberOfChess, int movingStep) const;
    [[nodiscard]] bool canMovePickupChessOn(int movingStep) const {
        return canMoveChessOn(currentPickupNumber, pickedCount(), movingStep);
    }
    [[nodiscard]] bool isAvailableToRaise() const;
    [[nodiscard]] int numberOfUncompletedChess() const;
    [[nodiscard]] int hasNumberOfChess(int location) const;
    [[nodiscard]] bool isNoMovment() const { return numberOfMovingChess == 0; }
    [[nodiscard]] int NextPosition(int p) const { return core::NextPosition(playerColor, p); }
    [[nodiscard]] int BackPosition(int p) const { return core::BackPosition(playerColor, p); }
    [[nodiscard]] int basePosition() const { return movingOrder[kRouteAirport]; }
    void UpdateChessLabel();
    void UpdateLighting();
    /// Developer placement: puts piece `chessNumber` on `toPlaceNumber` (0..79) at once.
    void ForceChessGoTo(int chessNumber, int toPlaceNumber);

    // Jumps and flying. isRealMove false is the computer's look-ahead: no message.
    [[nodiscard]] bool CanJump(int chessPosition, int numberOfChess, bool isRealMove);
    [[nodiscard]] bool CanFly(int chessPosition, int numberOfChess, bool isRealMove);
    void ChessJumpFrom(int number);
    void ChessFly();
    void FireToFlypathMid();
    void FireToFlypathEnd();
    void DestoryFlypathMidChess();
    void DestoryFlypathEndChess();
    void ChessFlyCompleted();

    // Return to the airport.
    bool BackToAirport(int where);
    void ChessBackToAirport(int chessNumber);
    void BackedToAirport(ChessInfo& piece);
    /// Sends the pieces on the final cell home as finished; true if any went.
    bool MoveCompletedChess();
    /// The third-six penalty: sends the pieces home (finished ones too when `state`).
    [[nodiscard]] platform::Task KillAllChess(bool state);

    /// The computer's look-ahead: moving `numberOfChess` pieces from `fromLocation` by `step`
    /// would capture `numberOfKill` enemy pieces and gain `distance`. Changes nothing.
    void AITestMove(int fromLocation, int numberOfChess, int step, int& numberOfKill,
                    int& distance);

    [[nodiscard]] platform::Node& node() const { return node_; }

  private:
    platform::Task ChessMovingWithStep(int step);
    /// One step of the moving task: moves the stack to `number`, counts the step off and waits
    /// for the animation.
    [[nodiscard]] platform::WaitUntil StepTo(int number, int& remaining);
    /// Waits until the running stack animation has ended.
    [[nodiscard]] platform::WaitUntil WaitMoving();
    platform::Node& CreateChess(glm::vec3 position);
    /// Calls fn(piece) for every piece the picker holds.
    template <class Fn>
    void ForPicked(Fn&& fn) const {
        for (std::size_t i = 0; i < picker_.childCount(); ++i) {
            if (auto* piece = picker_.child(i).GetBehaviour<ChessInfo>()) fn(*piece);
        }
    }
    void ReturnPickedToPlayer();
    [[nodiscard]] int Enemies(int cell) const;
    void DestroyEnemiesOn(int cell);

    MatchContext& context_;
    GameController& control_;
    BoardInfo& board_;
    platform::Node& node_;
    platform::Node& picker_;
    platform::Node& tmpPicker_;
    platform::TaskId movingTask_ = 0;
};

}  // namespace skyrace::core
