#pragma once
// One colour's player: the colour's four piece nodes and everything they show. It passes the
// colour's touches and choices to the turn engine's door and plays back what the door decided:
// the pick (the picked pieces become children of the shared picker node, so a stack moves as one
// body), take-offs, the steps of a move with its captures, flights and jumps, and pieces going
// back to the airport. Where a piece is shown follows the match state; it never decides it.
#include <array>

#include "core/board.hpp"
#include "core/chess_info.hpp"
#include "core/game_rule.hpp"
#include "core/match_context.hpp"
#include "core/match_events.hpp"
#include "core/resolve_move.hpp"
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
    /// The cell of the picked stack as shown, or -1.
    int currentPickupNumber = kNoCell;
    /// The colour's pieces exist (it takes part).
    bool isAvailable = false;
    /// The colour's move of this turn is still being chosen or shown.
    bool isPlayerTurn = false;
    Route movingOrder;
    std::array<ChessInfo*, kPiecesPerColor> chess{};
    /// Pieces still on their way (take-off, back to the airport).
    int numberOfMovingChess = 0;
    /// The picked stack's animation is running.
    bool isMoving = false;

    // Taking part and touches.
    /// Makes the colour take part: creates its four pieces in the airport.
    void Available();
    /// An accepted touch on this colour's piece or airport at cell `number`: a pick or a take-off
    /// through the door; a manual touch then asks for the confirmation.
    void TouchedChess(int number, bool isManualAction);
    /// A person tapped a piece of this colour on cell `number`: goes to the match controller.
    void UserTouchedChess(int number);
    /// Keeps only the top `howManyChess` pieces of the picked stack (0 puts it back).
    void ChooseNumberOfChess(int howManyChess);
    /// Puts the picked stack back.
    void UnPickupChess();
    [[nodiscard]] int pickedCount() const { return static_cast<int>(picker_.childCount()); }

    // Showing the door's decisions.
    /// The stack `mask` of this colour on `number` is picked (`whole`: the stack moves as one).
    void PickupChess(int number, std::uint8_t mask, bool whole);
    /// The picked pieces go back to the cell they stand on.
    void ReturnPickup();
    /// Picked piece k, the lowest of the pick, goes back onto the stack (a how-many choice).
    void KeepPicked(int k);
    /// Piece k takes off to stack place `place` of the take-off cell (`first`: the first piece
    /// of this take-off).
    void RaiseChess(int k, int place, bool first);
    void CompletedRaiseChess();
    /// Plays the picked stack's move as the door resolved it (ignored while a move runs).
    void MoveChessWithStep(const MovePlan& plan);
    void ChessMoveTo(int number);
    void ChessMoveDown(int number);
    void CompletedMoving() { isMoving = false; }
    /// Whether a moving task is running.
    [[nodiscard]] bool moveRunning() const;

    // Queries of what is shown.
    [[nodiscard]] bool isAvailableToRaise() const;
    [[nodiscard]] int numberOfUncompletedChess() const;
    [[nodiscard]] int hasNumberOfChess(int location) const;
    [[nodiscard]] bool isNoMovment() const { return numberOfMovingChess == 0; }
    [[nodiscard]] int basePosition() const { return movingOrder[kRouteAirport]; }
    void UpdateChessLabel();
    void UpdateLighting();
    /// Shows piece `chessNumber` on `toPlaceNumber` at once (developer placement).
    void ForceChessGoTo(int chessNumber, int toPlaceNumber);

    // Jumps and flying.
    /// Jumps the picked stack from cell `number` to `target`.
    void ChessJumpFrom(int number, int target);
    /// Flies the picked stack to `end`; the lasers send the pieces `midCaptured` and
    /// `endCaptured` (presence bits, 4c + k) home from the flypath mid and end cells.
    void ChessFly(int end, std::uint16_t midCaptured, std::uint16_t endCaptured);
    void FireToFlypathMid();
    void FireToFlypathEnd();
    void DestoryFlypathMidChess();
    void DestoryFlypathEndChess();
    void ChessFlyCompleted();

    // Return to the airport.
    /// Sends the pieces `pieces` (bit k: piece k) home, as finished ones or not; true if any.
    bool BackToAirport(unsigned pieces, bool finished);
    /// Sends piece `chessNumber` home: finished (upside down in its slot) or to take off again.
    void ChessBackToAirport(int chessNumber, bool finished);
    void BackedToAirport(ChessInfo& piece);
    /// Shows the pieces the end of the turn (`ended`, its events) finished going home; true if
    /// any went.
    bool MoveCompletedChess(const MatchEvents& ended);
    /// Plays the third-six penalty the door decided (`events` of the roll).
    [[nodiscard]] platform::Task KillAllChess(MatchEvents events);

    [[nodiscard]] platform::Node& node() const { return node_; }

  private:
    platform::Task ChessMovingWithStep(MovePlan plan);
    /// One step of the moving task: moves the stack to `number` and waits for the animation.
    [[nodiscard]] platform::WaitUntil StepTo(int number);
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
    /// Takes the lowest picked piece off the stack (UnSelectChess).
    void UnSelectChess(ChessInfo& piece);
    void DestroyEnemiesOn(int cell, std::uint16_t captured);

    MatchContext& context_;
    GameController& control_;
    BoardInfo& board_;
    platform::Node& node_;
    platform::Node& picker_;
    platform::Node& tmpPicker_;
    platform::TaskId movingTask_ = 0;
    // The pieces the running flight's lasers send home.
    std::uint16_t flyMidCaptured_ = 0;
    std::uint16_t flyEndCaptured_ = 0;
};

}  // namespace skyrace::core
