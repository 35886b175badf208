/*
 * Each key goes from Update to Press, which runs a hook, moves the marker through Cycle and Mark,
 * or acts on the match. Whose turn it is and what may move are asked of the match anew each time,
 * so only the marked cell, its colour and its piece are remembered between keys. Attach must come
 * first, since Press handles nothing without a match.
 */
#include "presentation/keyboard_play.hpp"

#include <algorithm>
#include <bit>

#include "core/chess_info.hpp"
#include "core/legal_orders.hpp"
#include "core/player_control.hpp"

namespace skyrace::presentation {

std::vector<int> MovableCells(const core::Match& match, int color) {
    std::vector<int> cells;
    if (match.control.rule == nullptr) return cells;
    // The door's own answer: the stacks a touch of the colour on turn picks now.
    const core::LegalOrderList legal = match.control.LegalOrders();
    // The list belongs to one colour, so asking for a different one gives no cells.
    if (legal.color != color) return cells;
    for (int i = 0; i < legal.stackCount; ++i) {
        const core::LegalStack& stack = legal.stacks[static_cast<std::size_t>(i)];
        if (!stack.picked) cells.push_back(stack.cell);
    }
    return cells;
}

// The height of each piece's node decides which is on top; at equal heights the earlier one in the
// player's list wins. The colour is checked first because it indexes the player array.
core::ChessInfo* TopPiece(const core::Match& match, int color, int cell) {
    if (!core::IsColor(color) || match.control.player[color] == nullptr) return nullptr;
    core::ChessInfo* top = nullptr;
    for (core::ChessInfo* piece : match.control.player[color]->chess) {
        if (piece == nullptr || piece->currentPosition() != cell) continue;
        if (top == nullptr || piece->node().WorldPosition().y > top->node().WorldPosition().y) {
            top = piece;
        }
    }
    return top;
}

// Needs an empty pickMask, while PersonPickWaiting needs a non-empty one, so for the same state at
// most one of the two names a player.
int PersonChoosing(const core::Match& match) {
    const core::MatchState& s = match.control.state();
    const int c = match.context.touchColor;
    if (!core::IsColor(c) || !match.centre.isTouchEnable || s.pickMask != 0 ||
        s.stage != core::GameStage::STAGE_CHESS_MOVE || s.Current() != c) {
        return -1;
    }
    return c;
}

// Starts from the colour on turn, which must be both human and local to this device.
int PersonPickWaiting(const core::Match& match) {
    if (!match.centre.isTouchEnable) return -1;
    const core::MatchState& s = match.control.state();
    const int c = s.Current();
    if (s.stage != core::GameStage::STAGE_CHESS_MOVE || s.pickMask == 0 || !s.IsHuman(c) ||
        !match.centre.isLocalPlayer(c)) {
        return -1;
    }
    return c;
}

void KeyboardPlay::Update(const platform::GestureInput& input) {
    for (platform::Key key : input.keys())
        (void)Press(key);
    // The marker shows only while its stack may be chosen.
    const int c = Chooser();
    // Checked after the keys, as a key may have just ended the choice. With no chooser c is -1,
    // which differs from the colour Cycle stored, so the piece lookup is skipped.
    if (selected_ >= 0 && (c != selectedColor_ || TopPiece(*match_, c, selected_) == nullptr)) {
        Mark(-1);
    }
}

bool KeyboardPlay::Press(platform::Key key) {
    using platform::Key;
    if (match_ == nullptr) return false;
    switch (key) {
        case Key::Escape:
            if (back) back();
            return true;
        case Key::Home:
            if (cameraHome) cameraHome();
            return true;
        case Key::Tab:
        case Key::Right:
        case Key::Down:
            Cycle(1);
            return true;
        case Key::Left:
        case Key::Up:
            Cycle(-1);
            return true;
        case Key::Number1:
        case Key::Number2:
        case Key::Number3:
        case Key::Number4: {
            const int c = PickWaiting();
            // Relies on the four number keys having consecutive enum values: Number3 gives 1 + 2 =
            // 3.
            const int n = 1 + static_cast<int>(key) - static_cast<int>(Key::Number1);
            const int picked = std::popcount(match_->control.state().pickMask);
            // Asking for more pieces than were picked does nothing, yet the key still counts as
            // handled.
            if (c >= 0 && n <= picked) match_->centre.PlayerSelectHowManyChess(c, n);
            return true;
        }
        case Key::Space:
        case Key::Return: {
            core::DicePort& dice = *match_->context.ports.dice;
            // The die comes before everything else, so a Return that stops it does not also
            // confirm a pick or touch a stack.
            if (dice.rolling() && dice.isTouchScreenStopRoll) {
                match_->centre.OnTouchStopRollButton();
                return true;
            }
            if (key == Key::Space) return true;
            if (const int c = PickWaiting(); c >= 0) {
                match_->centre.PlayerSelectHowManyChess(
                    c, std::popcount(match_->control.state().pickMask));
                return true;
            }
            const int c = Chooser();
            if (c < 0) return true;
            // Return with nothing marked for this colour marks a stack first, so a single press is
            // enough to touch the first movable one.
            if (selected_ < 0 || selectedColor_ != c) Cycle(1);
            if (core::ChessInfo* piece = TopPiece(*match_, c, selected_)) {
                // The marker is cleared before the touch. Done afterwards, Mark could switch off a
                // marker that the touch had just put on the piece.
                Mark(-1);
                piece->UserTouched();
            }
            return true;
        }
        default:
            return false;
    }
}

void KeyboardPlay::Cycle(int direction) {
    const int c = Chooser();
    if (c < 0) return;
    const std::vector<int> cells = MovableCells(*match_, c);
    if (cells.empty()) return;
    const auto at = std::find(cells.begin(), cells.end(), selected_);
    int index = 0;
    if (at != cells.end() && selectedColor_ == c) {
        const int n = static_cast<int>(cells.size());
        // Adding n before the second remainder keeps the index from going negative: stepping back
        // from 0 among 3 cells gives (-1 + 3) % 3 = 2.
        index = ((static_cast<int>(at - cells.begin()) + direction) % n + n) % n;
    } else if (direction < 0) {
        // With no earlier selection to step from, going backwards starts at the last cell and
        // going forwards at the first.
        index = static_cast<int>(cells.size()) - 1;
    }
    // Must be set before Mark, which looks up the top piece by this colour.
    selectedColor_ = c;
    Mark(cells[static_cast<std::size_t>(index)]);
}

// Moves the marker to the top piece of `cell`, or just clears it when `cell` is negative. The old
// marker goes off before the new one goes on, so marking the same piece again leaves it lit.
void KeyboardPlay::Mark(int cell) {
    // The marker of a picked piece belongs to the pick: leave it on.
    if (marked_ != nullptr && !marked_->isSelected()) {
        if (platform::Node* effect = marked_->node().Find("Effect")) effect->SetActive(false);
    }
    marked_ = nullptr;
    selected_ = cell;
    if (cell < 0) return;
    marked_ = TopPiece(*match_, selectedColor_, cell);
    if (marked_ != nullptr) {
        if (platform::Node* effect = marked_->node().Find("Effect")) effect->SetActive(true);
    }
}

}  // namespace skyrace::presentation
