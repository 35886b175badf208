/*
 * Shows one colour's four pieces and turns touches into orders. Touches and choices go to
 * control_.Decide, which may refuse them, while the pick, take-off and move methods only replay a
 * result. The picker's children are the current pick, so attaching a piece to picker_ or back to
 * node_ is what picks it or puts it down. Piece positions and the road counts change as soon as an
 * animation starts, so they run ahead of the picture. A move is a coroutine that starts one
 * animation and waits for isMoving to fall before it takes the next leg.
 */
#include "core/player_control.hpp"

#include <array>
#include <span>
#include <string>

#include "core/centre_game_control.hpp"
#include "core/game_controller.hpp"
#include "core/render_ids.hpp"

namespace skyrace::core {

namespace {
// Height of one piece in a stack; the picker rises by this much when its lowest piece leaves.
constexpr float kStackHeight = 0.375f;
}  // namespace

// The marker is found as child 0, so CreateChess has to add it before the label. A piece without
// children only records the flag.
void ChessInfo::Selected(bool status) {
    _isSelected = status;
    if (node().childCount() > 0) {
        platform::Node& marker = node().child(0);
        marker.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        marker.SetActive(status);
    }
}

// Reports the cell and not the piece, so a tap on any piece of a stack means the same thing.
void ChessInfo::UserTouched() {
    player_.UserTouchedChess(_currentPosition);
}

// Creates no pieces: chess stays filled with null until Available runs. The core:: prefix is
// needed because plain movingOrder would name the member being initialised.
PlayerControl::PlayerControl(MatchContext& context, GameController& control, BoardInfo& board,
                             platform::Node& playerNode, platform::Node& picker,
                             platform::Node& tmpPicker, PlayerColor color)
    : playerColor(color),
      movingOrder(core::movingOrder[color]),
      context_(context),
      control_(control),
      board_(board),
      node_(playerNode),
      picker_(picker),
      tmpPicker_(tmpPicker) {}

platform::Node& PlayerControl::CreateChess(glm::vec3 position) {
    platform::Node& piece = node_.AddChild("Chess");
    piece.SetLayer(platform::Layer::Chess);
    piece.render.shape = render_ids::kShapeChess;
    piece.render.material = render_ids::ChessMaterial(playerColor, colorIndex);
    piece.SetWorldPosition(position);
    piece.SetWorldRotation(ChessRotation(basePosition()));
    piece.collider = platform::BoxCollider{{0.0f, 0.4f, 0.0f}, {0.8f, 0.8f, 0.8f}, true};
    // Must stay the first child added, since ChessInfo::Selected switches child 0.
    platform::Node& marker = piece.AddChild("Effect");
    marker.SetLayer(platform::Layer::Chess);
    marker.render.shape = render_ids::kShapeMarker;
    marker.SetActive(false);
    platform::Node& label = piece.AddChild("Label");
    label.SetLayer(platform::Layer::Chess);
    label.render.shape = render_ids::kShapeLabel;
    label.SetLocalPosition({-0.75f, 0.14f, 0.0f});
    return piece;
}

// A repeated call does nothing; without the early return it would add four more pieces and count
// them in the airport too.
void PlayerControl::Available() {
    if (isAvailable) return;
    // Read again because playerColor is public and may have been changed since construction;
    // basePosition depends on it.
    movingOrder = core::movingOrder[playerColor];
    RoadInfo& airport = board_.roads[basePosition()];
    for (int k = 0; k < kPiecesPerColor; ++k) {
        platform::Node& piece = CreateChess(airport.ChessPosition(k));
        piece.SetName("Chess-" + std::string(kColorLabel[playerColor]) + "-" + std::to_string(k));
        ChessInfo& info = piece.AddBehaviour<ChessInfo>(*this, playerColor, k);
        info.SetupInitialPosition(basePosition());
        chess[k] = &info;
        airport.addChess(1);
    }
    isAvailable = true;
}

void PlayerControl::UserTouchedChess(int number) {
    if (centre != nullptr) centre->PlayerTouched(playerColor, number, true);
}

void PlayerControl::TouchedChess(int number, bool isManualAction) {
    if (!isAvailable) return;
    // Sampled before the order goes in, because afterwards the picker may already show the result.
    const bool hadPick = pickedCount() > 0;
    const Outcome o = control_.Decide(Order{Order::Touch, static_cast<std::int8_t>(playerColor),
                                            static_cast<std::int8_t>(number)});
    if (!o.accepted()) return;
    if (o.events.Has(MatchEvent::Picked)) {
        if (isManualAction) control_.NeedConfirmMovement();
        return;
    }
    // A take-off.
    if (hadPick && isManualAction) control_.NeedConfirmDisable();
}

// The outcome is dropped on purpose: nothing here depends on whether the choice was accepted.
void PlayerControl::ChooseNumberOfChess(int howManyChess) {
    (void)control_.Decide(Order{Order::HowMany, static_cast<std::int8_t>(playerColor),
                                static_cast<std::int8_t>(howManyChess)});
}

void PlayerControl::UnPickupChess() {
    (void)control_.Decide(Order{Order::PutBack, static_cast<std::int8_t>(playerColor)});
}

// SetParent takes the child out of the picker, so child 0 is a new piece each time; a counting
// index would skip every second one.
void PlayerControl::ReturnPickedToPlayer() {
    while (picker_.childCount() > 0)
        picker_.child(0).SetParent(node_);
}

// Bit k of mask stands for piece k: mask 5 (binary 0101) picks pieces 0 and 2. An earlier pick is
// put back first, so two picks never mix in the picker. Available must have run, since the loops
// use all four pointers.
void PlayerControl::PickupChess(int number, std::uint8_t mask, bool whole) {
    if (pickedCount() > 0) {
        context_.ports.pickLabel->ClearPickupLabel();
        ForPicked([](ChessInfo& p) { p.Selected(false); });
        ReturnPickedToPlayer();
        UpdateChessLabel();
    }
    // Turned while the picker is empty; with pieces attached, the turn would swing them along.
    picker_.SetWorldRotation(ChessRotation(number));
    const RoadInfo& road = board_.roads[number];
    // Covers this colour's pieces on the cell whether picked or not. UpdateChessLabel gives them
    // their counts again when the pick ends.
    for (ChessInfo* piece : chess) {
        if (piece->currentPosition() == number) piece->DisplayNumber(0);
    }
    if (whole) {
        // The picker stands at the base of the stack, so that a later move to a stack place
        // carries the pieces above it at their own heights.
        picker_.SetWorldPosition(road.ChessPosition(0));
        for (ChessInfo* piece : chess) {
            if ((mask >> piece->number() & 1) == 0) continue;
            piece->node().SetParent(picker_);
            piece->Selected(true);
        }
        context_.ports.pickLabel->Refresh();
    } else {
        for (ChessInfo* piece : chess) {
            if ((mask >> piece->number() & 1) == 0) continue;
            // The picker goes to the piece's own place instead of the base of the cell, as airport
            // pieces stand in separate slots.
            picker_.SetWorldPosition(piece->node().WorldPosition());
            piece->node().SetParent(picker_);
            piece->Selected(true);
        }
    }
    context_.ports.sound->PlaySelectSound();
    // MoveChessWithStep refuses to start while this is kNoCell.
    currentPickupNumber = number;
    context_.ports.lighting->Pickup(number);
}

// The flags are cleared first because ForPicked walks the picker's children and would find none
// after the return. Labels follow last, from the current road counts.
void PlayerControl::ReturnPickup() {
    if (pickedCount() == 0) return;
    ForPicked([](ChessInfo& p) { p.Selected(false); });
    ReturnPickedToPlayer();
    UpdateChessLabel();
    currentPickupNumber = kNoCell;
    context_.ports.lighting->Pickup(kNoCell);
}

void PlayerControl::UnSelectChess(ChessInfo& piece) {
    piece.Selected(false);
    piece.node().SetParent(node_);
    if (pickedCount() > 0) {
        // Re-base the picker on the bottom of the remaining stack; the pieces stay put.
        while (picker_.childCount() > 0)
            picker_.child(0).SetParent(tmpPicker_);
        // The pieces are parked in tmpPicker_ during this shift, otherwise they would rise by
        // 0.375 too. With three picked, the lowest leaves and the picker's origin moves up to the
        // former second piece.
        picker_.SetLocalPosition(picker_.localPosition() + glm::vec3(0.0f, kStackHeight, 0.0f));
        while (tmpPicker_.childCount() > 0)
            tmpPicker_.child(0).SetParent(picker_);
    } else {
        currentPickupNumber = kNoCell;
        UpdateChessLabel();
        context_.ports.lighting->Pickup(kNoCell);
    }
}

// A number out of range, a piece not created or one no longer selected is ignored, so repeating a
// call changes nothing.
void PlayerControl::KeepPicked(int k) {
    if (k >= 0 && k < kPiecesPerColor && chess[k] != nullptr && chess[k]->isSelected())
        UnSelectChess(*chess[k]);
}

// Taking off two pieces gives one call with first set and one without: the counter goes 0, 1, 2
// and the sound plays once. The caller supplies place, so the stack position does not depend on
// the road count here.
void PlayerControl::RaiseChess(int k, int place, bool first) {
    ChessInfo& piece = *chess[k];
    RoadInfo& airport = board_.roads[basePosition()];
    RoadInfo& takeOff = board_.roads[movingOrder[kRouteTakeOff]];
    if (first) {
        numberOfMovingChess = 0;
        context_.ports.sound->PlayMoveSound();
    }
    airport.addChess(-1);
    piece.CurrentPosition(takeOff.index);
    ++numberOfMovingChess;
    context_.tweens.Move(piece.node(), takeOff.ChessPosition(place), 0.3,
                         platform::Ease::EaseInOutQuint, [this] { CompletedRaiseChess(); });
    context_.tweens.RotateTo(piece.node(), ChessRotation(takeOff.index), 0.3,
                             platform::Ease::Linear);
    takeOff.addChess(1);
}

// Each landing lowers the counter, and only the one that reaches zero ends the turn, so with two
// pieces the first landing changes nothing else. The counter is shared with pieces going home and
// is held at zero or above.
void PlayerControl::CompletedRaiseChess() {
    numberOfMovingChess = numberOfMovingChess > 0 ? numberOfMovingChess - 1 : 0;
    if (numberOfMovingChess == 0) {
        isPlayerTurn = false;
        UpdateLighting();
    }
}

bool PlayerControl::moveRunning() const {
    return context_.scheduler.IsRunning(movingTask_);
}

void PlayerControl::MoveChessWithStep(const MovePlan& plan) {
    // One move at a time: a second move while the stack walks would move it twice.
    if (currentPickupNumber == kNoCell || moveRunning()) return;
    context_.touchColor = -1;
    movingTask_ = context_.scheduler.Start(ChessMovingWithStep(plan), node_);
}

// The destination place is read before the stack is added to the count. If two pieces move onto a
// cell holding one, they aim at place 1 and the count then becomes 3. The old cell must be reduced
// before currentPickupNumber is overwritten.
void PlayerControl::ChessMoveTo(int number) {
    isMoving = true;
    context_.ports.sound->PlayMoveSound();
    const int size = pickedCount();
    board_.roads[currentPickupNumber].addChess(-size);
    RoadInfo& to = board_.roads[number];
    context_.tweens.Move(picker_, to.ChessPosition(to.numberOfChess()), 0.25,
                         platform::Ease::EaseOutCubic, [this] { CompletedMoving(); });
    context_.tweens.RotateTo(picker_, ChessRotation(number), 0.25, platform::Ease::Linear);
    ForPicked([number](ChessInfo& p) { p.CurrentPosition(number); });
    to.addChess(size);
    currentPickupNumber = number;
}

// Lowers the stack to place 0 without touching counts or positions; it only changes the height at
// which the pieces are shown.
void PlayerControl::ChessMoveDown(int number) {
    isMoving = true;
    const RoadInfo& road = board_.roads[number];
    context_.tweens.Move(picker_, road.ChessPosition(0), 0.2, platform::Ease::Linear,
                         [this] { CompletedMoving(); });
    if (currentPickupNumber != kNoCell) {
        context_.ports.effects->SpawnSmoke(board_.roads[currentPickupNumber].ChessPosition(0));
    }
}

platform::WaitUntil PlayerControl::StepTo(int number) {
    ChessMoveTo(number);
    return WaitMoving();
}

// The animation must have set isMoving before this is awaited, or the wait would end at once.
platform::WaitUntil PlayerControl::WaitMoving() {
    return platform::WaitUntil([this] { return !isMoving; });
}

// The plan is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle.
platform::Task PlayerControl::ChessMovingWithStep(MovePlan plan) {
    const int size = pickedCount();
    {
        const int c = currentPickupNumber;
        // Worked out before the first leg, which lowers the count. With four on the cell and two
        // picked, the two staying behind show 2.
        const int left = board_.roads[c].numberOfChess() - size;
        if (left != 0) {
            for (ChessInfo* piece : chess) {
                if (piece->currentPosition() == c && !piece->isSelected())
                    piece->DisplayNumber(left);
            }
        }
    }
    for (int i = 0; i < plan.count; ++i) {
        const MoveLeg leg = plan.legs[i];
        switch (leg.kind) {
            case MoveLeg::Step:
                co_await StepTo(leg.cell);
                break;
            case MoveLeg::Blocked:
                control_.BlockedMessage();
                co_await platform::WaitSeconds(1.0);
                break;
            case MoveLeg::Capture:
                // The captured pieces are sent off before the stack sinks into the place they
                // held.
                control_.KillChessOn(leg.captured);
                ChessMoveDown(leg.cell);
                co_await WaitMoving();
                break;
            case MoveLeg::Fly: {
                // The lasers of the flight are the FlyCapture legs that follow it.
                std::uint16_t mid = 0;
                // Gathered before take-off because ChessFly schedules both lasers itself. For a
                // flight to cell 30, a capture leg on cell 30 goes into end and one on any other
                // cell into mid.
                std::uint16_t end = 0;
                for (int j = i + 1; j < plan.count && plan.legs[j].kind == MoveLeg::FlyCapture;
                     ++j) {
                    (plan.legs[j].cell == leg.cell ? end : mid) |= plan.legs[j].captured;
                }
                ChessFly(leg.cell, mid, end);
                co_await WaitMoving();
                break;
            }
            // Already used by the Fly leg before it, so there is nothing to play.
            case MoveLeg::FlyCapture:
                break;
            case MoveLeg::Jump:
                ChessJumpFrom(currentPickupNumber, leg.cell);
                co_await WaitMoving();
                break;
            case MoveLeg::BlockJump:
                control_.BlockedJumpMessage();
                break;
            case MoveLeg::BlockFly:
                control_.BlockedFlyMessage();
                break;
        }
    }
    co_await platform::NextFrame();
    ReturnPickup();
    // Cleared last, so that whoever sees the turn over finds the pick already put back.
    isPlayerTurn = false;
}

// Finished pieces stand in the airport too, so the position alone is not enough.
bool PlayerControl::isAvailableToRaise() const {
    for (const ChessInfo* piece : chess) {
        if (piece && !piece->isCompleted && piece->currentPosition() == basePosition()) return true;
    }
    return false;
}

int PlayerControl::numberOfUncompletedChess() const {
    int n = 0;
    for (const ChessInfo* piece : chess)
        n += (piece && !piece->isCompleted) ? 1 : 0;
    return n;
}

// Counts this colour only, and at the airport includes finished pieces.
int PlayerControl::hasNumberOfChess(int location) const {
    int n = 0;
    for (const ChessInfo* piece : chess)
        n += (piece && piece->currentPosition() == location) ? 1 : 0;
    return n;
}

void PlayerControl::UpdateChessLabel() {
    for (ChessInfo* piece : chess) {
        if (piece == nullptr) continue;
        const int cell = piece->currentPosition();
        // Airport pieces stand in separate slots and show 1; elsewhere each piece shows the whole
        // stack, so three on a cell all show 3.
        piece->DisplayNumber(cell == basePosition() ? 1 : board_.roads[cell].numberOfChess());
    }
}

void PlayerControl::UpdateLighting() {
    context_.ports.lighting->UpdateLighting();
}

void PlayerControl::ForceChessGoTo(int chessNumber, int toPlaceNumber) {
    if (chessNumber < 0 || chessNumber >= kPiecesPerColor || !IsCell(toPlaceNumber) ||
        chess[chessNumber] == nullptr) {
        return;
    }
    ChessInfo& piece = *chess[chessNumber];
    // Removed before the target is read, so placing a piece on its own cell works: a count of 2
    // drops to 1, the piece takes place 1, and the count returns to 2.
    board_.roads[piece.currentPosition()].addChess(-1);
    RoadInfo& to = board_.roads[toPlaceNumber];
    const bool home = toPlaceNumber == basePosition();
    piece.node().SetWorldPosition(home ? to.ChessPosition(chessNumber)
                                       : to.ChessPosition(to.numberOfChess()));
    piece.node().SetWorldRotation(ChessRotation(toPlaceNumber));
    to.addChess(1);
    piece.SetupInitialPosition(toPlaceNumber);
    // A finished piece placed this way is back in play.
    piece.isCompleted = false;
}

}  // namespace skyrace::core
