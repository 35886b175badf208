#pragma once
// One piece: its colour, number, cell, whether it is picked and whether it has finished. The
// piece node holds it as a behaviour; the node's first child is the selection marker "Effect" and
// the second the number label "Label".
#include "core/types.hpp"
#include "platform/scene.hpp"

namespace skyrace::core {

class PlayerControl;

class ChessInfo : public platform::Behaviour {
  public:
    ChessInfo(PlayerControl& player, PlayerColor color, int number)
        : chessColor(color), number_(number), player_(player) {}

    PlayerColor chessColor;
    bool isCompleted = false;

    /// The piece number 0..3, also its slot in the airport.
    [[nodiscard]] int number() const { return number_; }
    [[nodiscard]] int currentPosition() const { return _currentPosition; }
    [[nodiscard]] int previousPosition() const { return _previousPosition; }
    [[nodiscard]] bool isSelected() const { return _isSelected; }
    /// The number the piece's label shows (0 hides it).
    [[nodiscard]] int displayNumber() const { return displayNumber_; }

    /// Moves the piece to a new cell, remembering the old one in previousPosition.
    void CurrentPosition(int newPosition) {
        _previousPosition = _currentPosition;
        _currentPosition = newPosition;
    }
    void SetupInitialPosition(int initPosition) {
        _currentPosition = initPosition;
        _previousPosition = initPosition;
    }
    /// Marks the piece picked or not and shows or hides its marker.
    void Selected(bool status);
    void DisplayNumber(int n) { displayNumber_ = n; }
    /// A person tapped this piece: report it to the player with the piece's cell.
    void UserTouched();

  private:
    int number_;
    PlayerControl& player_;
    int _currentPosition = kNoCell;
    int _previousPosition = kNoCell;
    bool _isSelected = false;
    int displayNumber_ = 1;
};

}  // namespace skyrace::core
