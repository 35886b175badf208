#pragma once
// Playing a person's turn with the keyboard alone: Space or Return stops a hand-rolled die (the
// Stop control's action); Tab and the arrow keys move a selection marker over the stacks that
// may move; Return touches the marked stack (the same path as a tap) and confirms a pick with
// all its pieces; 1-4 choose how many of a picked stack move. Escape and Home go to the hooks the
// HUD and the camera give (the option menu, the home view).
#include <functional>
#include <vector>

#include "core/match.hpp"
#include "platform/input.hpp"

namespace skyrace::presentation {

/// The cells of the stacks of `color` that a touch picks now, in order of their lowest piece
/// number, as the door's LegalOrders lists them (none when `color` is not on turn).
[[nodiscard]] std::vector<int> MovableCells(const core::Match& match, int color);

/// The top piece of `color` on `cell` (the highest), or null.
[[nodiscard]] core::ChessInfo* TopPiece(const core::Match& match, int color, int cell);

/// The person on this device who may choose a stack now, or -1.
[[nodiscard]] int PersonChoosing(const core::Match& match);
/// The person on turn whose pick waits for a how-many choice or a confirmation, or -1.
[[nodiscard]] int PersonPickWaiting(const core::Match& match);

class KeyboardPlay {
  public:
    /// Escape: the device's back key (the option menu, resume). Home: the camera's home view.
    std::function<void()> back;
    std::function<void()> cameraHome;

    void Attach(core::Match& match) { match_ = &match; }
    /// Plays this frame's keys; keeps the marker on a stack that may still be chosen.
    void Update(const platform::GestureInput& input);
    /// Handles one key; false when it is not one of keyboard play's.
    bool Press(platform::Key key);

    /// The marked stack's cell, or -1.
    [[nodiscard]] int selectedCell() const { return selected_; }

  private:
    [[nodiscard]] int Chooser() const { return match_ != nullptr ? PersonChoosing(*match_) : -1; }
    [[nodiscard]] int PickWaiting() const {
        return match_ != nullptr ? PersonPickWaiting(*match_) : -1;
    }
    void Cycle(int direction);
    void Mark(int cell);

    core::Match* match_ = nullptr;
    int selected_ = -1;
    int selectedColor_ = -1;
    core::ChessInfo* marked_ = nullptr;  // whose "Effect" marker this shows
};

}  // namespace skyrace::presentation
