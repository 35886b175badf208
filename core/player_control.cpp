#include "core/player_control.hpp"

#include <array>
#include <span>
#include <string>

#include "core/centre_game_control.hpp"
#include "core/game_controller.hpp"
#include "core/render_ids.hpp"

namespace skyrace::core {

namespace {
constexpr float kStackHeight = 0.375f;
// Heights that differ by less than this count as equal (they come through re-parenting).
constexpr float kHeightTolerance = 1e-3f;
}  // namespace

void ChessInfo::Selected(bool status) {
    _isSelected = status;
    if (node().childCount() > 0) {
        platform::Node& marker = node().child(0);
        marker.SetLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        marker.SetActive(status);
    }
}

void ChessInfo::UserTouched() {
    player_.UserTouchedChess(_currentPosition);
}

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

int PlayerControl::Enemies(int cell) const {
    return control_.numberOfEnemyOnLocation(cell, playerColor);
}

platform::Node& PlayerControl::CreateChess(glm::vec3 position) {
    platform::Node& piece = node_.AddChild("Chess");
    piece.SetLayer(platform::Layer::Chess);
    piece.render.shape = render_ids::kShapeChess;
    piece.render.material = render_ids::ChessMaterial(playerColor, colorIndex);
    piece.SetWorldPosition(position);
    piece.SetWorldRotation(platform::Yaw(kAirportAngle[playerColor]));
    piece.collider = platform::BoxCollider{{0.0f, 0.4f, 0.0f}, {0.8f, 0.8f, 0.8f}, true};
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

void PlayerControl::Available(const RuleParameter& rules) {
    if (isAvailable) return;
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
    rule = &rules;
    isAvailable = true;
}

void PlayerControl::UserTouchedChess(int number) {
    if (centre != nullptr) centre->PlayerTouched(playerColor, number, true);
}

void PlayerControl::TouchedChess(int number, bool isManualAction) {
    if (!isAvailable) return;
    if (number != basePosition()) {
        const bool whole = number == movingOrder[kRouteTakeOff]
                               ? rule->isTrackedMove && rule->isTrackedMoveAtStart
                               : rule->isTrackedMove;
        PickupChess(number, whole);
        if (isManualAction) control_.NeedConfirmMovement();
        return;
    }
    const int raise = control_.NumberOfChessCanRaise(playerColor);
    if (raise <= 0 || !isAvailableToRaise()) return;
    if (pickedCount() > 0) {
        UnPickupChess();
        if (isManualAction) control_.NeedConfirmDisable();
    }
    context_.touchColor = -1;
    RaiseChess(raise);
}

void PlayerControl::ReturnPickedToPlayer() {
    while (picker_.childCount() > 0)
        picker_.child(0).SetParent(node_);
}

void PlayerControl::PickupChess(int number, bool isMultiPickup) {
    if (number < 0 || number >= kFirstAirportCell || number == currentPickupNumber ||
        hasNumberOfChess(number) == 0) {
        return;
    }
    if (pickedCount() > 0) {
        context_.ports.pickLabel->ClearPickupLabel();
        ForPicked([](ChessInfo& p) { p.Selected(false); });
        ReturnPickedToPlayer();
        UpdateChessLabel();
    }
    picker_.SetWorldRotation(platform::Yaw(ChessAngle[number]));
    const RoadInfo& road = board_.roads[number];
    // The own pieces on the cell, in piece order (at most four: no allocation on this path).
    std::array<ChessInfo*, kPiecesPerColor> onCell{};
    std::size_t count = 0;
    for (ChessInfo* piece : chess) {
        if (piece->currentPosition() == number) onCell[count++] = piece;
    }
    const std::span<ChessInfo* const> here(onCell.data(), count);
    for (ChessInfo* piece : here)
        piece->DisplayNumber(0);
    if (isMultiPickup) {
        picker_.SetWorldPosition(road.ChessPosition(0));
        for (ChessInfo* piece : here) {
            piece->node().SetParent(picker_);
            piece->Selected(true);
        }
        context_.ports.pickLabel->Refresh();
    } else {
        ChessInfo* highest = here.front();
        for (ChessInfo* piece : here) {
            if (piece->node().WorldPosition().y >
                highest->node().WorldPosition().y + kHeightTolerance) {
                highest = piece;
            }
        }
        picker_.SetWorldPosition(highest->node().WorldPosition());
        highest->node().SetParent(picker_);
        highest->Selected(true);
    }
    context_.ports.sound->PlaySelectSound();
    currentPickupNumber = number;
    context_.ports.lighting->Pickup(number);
}

void PlayerControl::UnPickupChess() {
    if (pickedCount() == 0) return;
    ForPicked([](ChessInfo& p) { p.Selected(false); });
    ReturnPickedToPlayer();
    UpdateChessLabel();
    currentPickupNumber = kNoCell;
    context_.ports.lighting->Pickup(kNoCell);
}

void PlayerControl::UnSelectChess() {
    if (pickedCount() == 0) return;
    platform::Node* lowest = &picker_.child(0);
    for (std::size_t i = 1; i < picker_.childCount(); ++i) {
        platform::Node& n = picker_.child(i);
        if (n.WorldPosition().y < lowest->WorldPosition().y - kHeightTolerance) lowest = &n;
    }
    if (auto* piece = lowest->GetBehaviour<ChessInfo>()) piece->Selected(false);
    lowest->SetParent(node_);
    if (pickedCount() > 0) {
        // Re-base the picker on the bottom of the remaining stack; the pieces stay put.
        while (picker_.childCount() > 0)
            picker_.child(0).SetParent(tmpPicker_);
        picker_.SetLocalPosition(picker_.localPosition() + glm::vec3(0.0f, kStackHeight, 0.0f));
        while (tmpPicker_.childCount() > 0)
            tmpPicker_.child(0).SetParent(picker_);
    } else {
        currentPickupNumber = kNoCell;
        UpdateChessLabel();
        context_.ports.lighting->Pickup(kNoCell);
    }
}

void PlayerControl::ChooseNumberOfChess(int howManyChess) {
    if (pickedCount() == 0 || howManyChess >= pickedCount()) return;
    if (howManyChess <= 0) {
        UnPickupChess();
        return;
    }
    while (pickedCount() > howManyChess)
        UnSelectChess();
}

void PlayerControl::RaiseChess(int raiseHowManyChess) {
    if (raiseHowManyChess <= 0 || !isAvailableToRaise()) return;
    numberOfMovingChess = 0;
    RoadInfo& airport = board_.roads[basePosition()];
    RoadInfo& takeOff = board_.roads[movingOrder[kRouteTakeOff]];
    int raised = 0;
    for (ChessInfo* piece : chess) {
        if (piece->isCompleted || piece->currentPosition() != basePosition()) continue;
        if (raised == 0) context_.ports.sound->PlayMoveSound();
        airport.addChess(-1);
        piece->CurrentPosition(takeOff.index);
        ++numberOfMovingChess;
        context_.tweens.Move(piece->node(), takeOff.ChessPosition(takeOff.numberOfChess()), 0.3,
                             platform::Ease::EaseInOutQuint, [this] { CompletedRaiseChess(); });
        context_.tweens.RotateTo(piece->node(), {0.0f, ChessAngle[takeOff.index], 0.0f}, 0.3,
                                 platform::Ease::Linear);
        takeOff.addChess(1);
        if (++raised == raiseHowManyChess) break;
    }
}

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

void PlayerControl::MoveChessWithStep(int step) {
    // One move at a time: a second confirmation while the stack walks would move it twice.
    if (currentPickupNumber == kNoCell || moveRunning()) return;
    context_.touchColor = -1;
    movingTask_ = context_.scheduler.Start(ChessMovingWithStep(step), &node_);
}

void PlayerControl::ChessMoveTo(int number) {
    isMoving = true;
    context_.ports.sound->PlayMoveSound();
    const int size = pickedCount();
    board_.roads[currentPickupNumber].addChess(-size);
    RoadInfo& to = board_.roads[number];
    context_.tweens.Move(picker_, to.ChessPosition(to.numberOfChess()), 0.25,
                         platform::Ease::EaseOutCubic, [this] { CompletedMoving(); });
    context_.tweens.RotateTo(picker_, {0.0f, ChessYaw(number), 0.0f}, 0.25, platform::Ease::Linear);
    ForPicked([number](ChessInfo& p) { p.CurrentPosition(number); });
    to.addChess(size);
    currentPickupNumber = number;
}

void PlayerControl::ChessMoveDown(int number) {
    isMoving = true;
    const RoadInfo& road = board_.roads[number];
    context_.tweens.Move(picker_, road.ChessPosition(0), 0.2, platform::Ease::Linear,
                         [this] { CompletedMoving(); });
    if (currentPickupNumber != kNoCell) {
        context_.ports.effects->SpawnSmoke(board_.roads[currentPickupNumber].ChessPosition(0));
    }
}

platform::WaitUntil PlayerControl::StepTo(int number, int& remaining) {
    ChessMoveTo(number);
    --remaining;
    return WaitMoving();
}

platform::WaitUntil PlayerControl::WaitMoving() {
    return platform::WaitUntil([this] { return !isMoving; });
}

bool PlayerControl::CheckForwardSpace(int current, int mySize, int step) const {
    int p = current;
    for (int i = 0; i < step; ++i) {
        p = NextPosition(p);
        if (Enemies(p) <= mySize) return true;
    }
    return false;
}

platform::Task PlayerControl::ChessMovingWithStep(int step) {
    const int size = pickedCount();
    int remaining = step;
    {
        const int c = currentPickupNumber;
        const int left = board_.roads[c].numberOfChess() - size;
        if (left != 0) {
            for (ChessInfo* piece : chess) {
                if (piece->currentPosition() == c && !piece->isSelected())
                    piece->DisplayNumber(left);
            }
        }
    }
    bool forward = true;
    bool blocked = false;  // stopped with steps left: "Block" and a pause
    const int start = movingOrder[kRouteStart];
    const RuleParameter& r = *rule;
    while (remaining > 0) {
        const int c = currentPickupNumber;
        const int next = NextPosition(c);
        if (next == c) {
            // On the final cell with steps left: bounce back down the home column.
            while (remaining > 0) {
                co_await StepTo(currentPickupNumber - 1, remaining);
            }
            forward = false;
            break;
        }
        if (!r.canInterceptMoreChess) {
            if (Enemies(next) <= size ||
                (r.canPassThrough && CheckForwardSpace(c, size, remaining))) {
                co_await StepTo(next, remaining);
                continue;
            }
            forward = false;
            while (true) {
                const int here = currentPickupNumber;
                if (here == start || !r.isCannotPassThroughRebound || r.canPassThrough) {
                    blocked = true;
                    break;
                }
                const int back = BackPosition(here);
                if (Enemies(back) > size) {
                    blocked = true;
                    break;
                }
                co_await StepTo(back, remaining);
                if (remaining == 0) break;
            }
            break;
        }
        if (!r.canPassThrough) {
            if (Enemies(c) <= size) {
                co_await StepTo(next, remaining);
                continue;
            }
            // Stepped onto a larger enemy stack with steps left: it may not pass.
            forward = false;
            while (true) {
                if (currentPickupNumber == start) {
                    blocked = true;
                    break;
                }
                co_await StepTo(BackPosition(currentPickupNumber), remaining);
                if (!r.isCannotPassThroughRebound) {
                    blocked = true;
                    break;
                }
                if (remaining == 0) break;
            }
            break;
        }
        co_await StepTo(next, remaining);
    }
    if (blocked && remaining > 0) {
        control_.BlockedMessage();
        co_await platform::WaitSeconds(1.0);
    }

    // Landing: capture, then at most one fly and one jump, in either order.
    if (control_.KillChessOn(currentPickupNumber, playerColor)) {
        ChessMoveDown(currentPickupNumber);
        co_await WaitMoving();
    }
    if (forward) {
        auto jumpAndCapture = [this]() -> platform::Task {
            ChessJumpFrom(currentPickupNumber);
            co_await WaitMoving();
            if (control_.KillChessOn(currentPickupNumber, playerColor)) {
                ChessMoveDown(currentPickupNumber);
                co_await WaitMoving();
            }
        };
        if (CanFly(currentPickupNumber, size, true)) {
            ChessFly();
            co_await WaitMoving();
            if (CanJump(currentPickupNumber, size, true)) co_await jumpAndCapture();
        } else if (CanJump(currentPickupNumber, size, true)) {
            co_await jumpAndCapture();
            if (CanFly(currentPickupNumber, size, true)) {
                ChessFly();
                co_await WaitMoving();
            }
        }
    }
    co_await platform::NextFrame();
    UnPickupChess();
    isPlayerTurn = false;
}

bool PlayerControl::canMoveChessOn(int number, int numberOfChess, int movingStep) const {
    if (number < 0 || rule == nullptr) return false;
    const RuleParameter& r = *rule;
    if (number == basePosition()) {
        return control_.NumberOfChessCanRaise(playerColor) > 0 && isAvailableToRaise();
    }
    if (number == movingOrder[kRouteTakeOff]) {
        const int n = r.isTrackedMoveAtStart && r.isTrackedMove ? numberOfChess : 1;
        const int enemies = Enemies(NextPosition(number));
        if (r.canInterceptMoreChess) {
            return r.canPassThrough || enemies <= n || movingStep == 1;
        }
        return enemies <= n || (r.canPassThrough && CheckForwardSpace(number, n, movingStep));
    }
    if (number == movingOrder[kRouteHomeEntrance] || number >= movingOrder[kRouteFirstHome]) {
        return true;
    }
    if (r.canInterceptMoreChess) return true;
    const int n = r.isTrackedMove ? numberOfChess : 1;
    if (Enemies(NextPosition(number)) <= n) return true;
    if (r.canPassThrough && CheckForwardSpace(number, n, movingStep)) return true;
    if (!r.isCannotPassThroughRebound || number == movingOrder[kRouteStart]) return false;
    return Enemies(BackPosition(number)) <= n;
}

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
        piece->DisplayNumber(cell == basePosition() ? 1 : board_.roads[cell].numberOfChess());
    }
}

void PlayerControl::UpdateLighting() {
    context_.ports.lighting->UpdateLighting();
}

void PlayerControl::ForceChessGoTo(int chessNumber, int toPlaceNumber) {
    if (chessNumber < 0 || chessNumber >= kPiecesPerColor || toPlaceNumber < 0 ||
        toPlaceNumber >= kFirstAirportCell || chess[chessNumber] == nullptr) {
        return;
    }
    ChessInfo& piece = *chess[chessNumber];
    board_.roads[piece.currentPosition()].addChess(-1);
    RoadInfo& to = board_.roads[toPlaceNumber];
    piece.node().SetWorldPosition(to.ChessPosition(to.numberOfChess()));
    piece.node().SetWorldRotation(platform::Yaw(ChessAngle[toPlaceNumber]));
    to.addChess(1);
    piece.SetupInitialPosition(toPlaceNumber);
}

}  // namespace skyrace::core
