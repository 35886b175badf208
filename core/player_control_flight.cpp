// Showing jumps, flights, captures and the return of pieces to the airport.
#include <glm/gtc/constants.hpp>

#include "core/game_controller.hpp"
#include "core/player_control.hpp"

namespace skyrace::core {

// Counts and positions switch to the target at once, while the picker still travels. The landing
// place is read before the stack is added, so it lands on top of what is there.
void PlayerControl::ChessJumpFrom(int number, int targetCell) {
    const int size = pickedCount();
    RoadInfo& target = board_.roads[targetCell];
    context_.ports.sound->PlayJumpSound();
    board_.roads[number].addChess(-size);
    const glm::vec3 q = picker_.WorldPosition();
    const glm::vec3 p = target.ChessPosition(target.numberOfChess());
    context_.tweens.RotateTo(picker_, ChessRotation(target.index), 0.75, platform::Ease::Linear);
    isMoving = true;
    // The path bends over the midpoint at height 3.5: from x 2 to x 6 it passes x 4. Its callback
    // alone clears isMoving; the rotation has none.
    const glm::vec3 top{(q.x + p.x) / 2.0f, 3.5f, (q.z + p.z) / 2.0f};
    context_.tweens.MovePath(picker_, top, p, 0.75, platform::Ease::Linear,
                             [this] { CompletedMoving(); });
    const int t = target.index;
    ForPicked([t](ChessInfo& piece) { piece.CurrentPosition(t); });
    target.addChess(size);
    currentPickupNumber = t;
}

// Plays the flight and times its lasers. The masks are kept in members because the delayed
// callbacks read them after this call has returned. The laser at the end fires after 0.4 s and its
// capture follows 0.15 s later, at 0.55 s, well before the landing at 1.2 s.
void PlayerControl::ChessFly(int endCell, std::uint16_t midCaptured, std::uint16_t endCaptured) {
    const int size = pickedCount();
    RoadInfo& end = board_.roads[endCell];
    const bool clearsMid = midCaptured != 0;
    const bool clearsEnd = endCaptured != 0;
    flyMidCaptured_ = midCaptured;
    flyEndCaptured_ = endCaptured;
    isMoving = true;
    context_.ports.sound->PlayFlySound();
    // Pieces to be captured are still counted on the end cell here, so place 0 is chosen directly;
    // the ordinary top of the stack would leave the flyer hanging above an emptied cell.
    const glm::vec3 landing =
        clearsEnd ? end.ChessPosition(0) : end.ChessPosition(end.numberOfChess());
    context_.tweens.Move(picker_, landing, 1.2, platform::Ease::Linear,
                         [this] { ChessFlyCompleted(); });
    context_.tweens.RotateTo(picker_, {0.0f, flyingAngle[playerColor], 0.0f}, 0.02,
                             platform::Ease::Linear);
    if (clearsMid) FireToFlypathMid();
    if (clearsEnd)
        context_.scheduler.Delay(
            0.4, [this] { FireToFlypathEnd(); }, node_);
    // Needs the departure cell, so it comes before currentPickupNumber is changed.
    board_.roads[currentPickupNumber].addChess(-size);
    currentPickupNumber = end.index;
    const int e = end.index;
    ForPicked([e](ChessInfo& piece) { piece.CurrentPosition(e); });
    end.addChess(size);
}

void PlayerControl::FireToFlypathMid() {
    const RoadInfo& mid = board_.roads[movingOrder[kRouteFlyMid]];
    context_.ports.effects->FireLaser(picker_.WorldPosition(), mid.ChessPosition(0), 0.2f);
    context_.scheduler.Delay(
        0.15, [this] { DestoryFlypathMidChess(); }, node_);
}

// Runs during the flight, so the laser starts from wherever the picker is by then.
void PlayerControl::FireToFlypathEnd() {
    const RoadInfo& end = board_.roads[movingOrder[kRouteFlyEnd]];
    context_.ports.effects->FireLaser(picker_.WorldPosition(), end.ChessPosition(0), 0.2f);
    context_.scheduler.Delay(
        0.15, [this] { DestoryFlypathEndChess(); }, node_);
}

// The mask holds pieces of all colours, four bits each: colour 2, piece 1 is bit 4 * 2 + 1 = 9.
void PlayerControl::DestroyEnemiesOn(int cell, std::uint16_t captured) {
    control_.KillChessOn(captured);
    context_.ports.effects->SpawnFire(board_.roads[cell].ChessPosition(0));
}

void PlayerControl::DestoryFlypathMidChess() {
    DestroyEnemiesOn(movingOrder[kRouteFlyMid], flyMidCaptured_);
}

void PlayerControl::DestoryFlypathEndChess() {
    DestroyEnemiesOn(movingOrder[kRouteFlyEnd], flyEndCaptured_);
}

// Replaces the flying angle with the rotation of the end cell, then lets the waiting move
// continue.
void PlayerControl::ChessFlyCompleted() {
    picker_.SetWorldRotation(ChessRotation(movingOrder[kRouteFlyEnd]));
    isMoving = false;
}

// Mask 9 (binary 1001) sends pieces 0 and 3; an empty mask returns false. Pieces that were never
// created are skipped.
bool PlayerControl::BackToAirport(unsigned pieces, bool finished) {
    bool any = false;
    for (int k = 0; k < kPiecesPerColor; ++k) {
        if ((pieces >> k & 1) != 0 && chess[k] != nullptr) {
            ChessBackToAirport(k, finished);
            any = true;
        }
    }
    return any;
}

// The old cell's count is lowered before the position changes, as the piece is the only record of
// where it stood. Each piece returns to slot k, its own number, so no two share a slot.
void PlayerControl::ChessBackToAirport(int k, bool finished) {
    ChessInfo& piece = *chess[k];
    RoadInfo& airport = board_.roads[basePosition()];
    const int from = piece.currentPosition();
    board_.roads[from].addChess(-1);
    piece.CurrentPosition(airport.index);
    piece.DisplayNumber(1);
    platform::Node& n = piece.node();
    if (finished) {
        // Set before the animation because BackedToAirport reads it to decide whether to turn the
        // piece upright.
        piece.isCompleted = true;
        context_.tweens.Move(n, airport.ChessPosition(k), 1.0, platform::Ease::EaseInExpo,
                             [this, &piece] { BackedToAirport(piece); });
        context_.tweens.RotateTo(n, {180.0f, 0.0f, 0.0f}, 0.4, platform::Ease::Linear);
    } else {
        piece.isCompleted = false;
        context_.tweens.Move(n, airport.ChessPosition(k), 1.0, platform::Ease::EaseInSine);
        // Whole turns on each axis. Only this animation has a callback, so the piece is counted
        // off once.
        context_.tweens.RotateBy(n, {5 * 360.0f, 2 * 360.0f, 360.0f}, 1.0, platform::Ease::Linear,
                                 [this, &piece] { BackedToAirport(piece); });
    }
    airport.addChess(1);
    ++numberOfMovingChess;
}

// Finished pieces keep their upside-down pose; the others are set to the exact airport rotation
// after their spin.
void PlayerControl::BackedToAirport(ChessInfo& piece) {
    numberOfMovingChess = numberOfMovingChess > 0 ? numberOfMovingChess - 1 : 0;
    if (!piece.isCompleted) piece.node().SetWorldRotation(ChessRotation(basePosition()));
}

bool PlayerControl::MoveCompletedChess(const MatchEvents& ended) {
    unsigned finished = 0;
    for (const MatchEvent& e : ended) {
        // Other colours' events are passed over. Finished events for pieces 1 and 3 give 2 + 8 =
        // 10.
        if (e.kind == MatchEvent::Finished && e.color == playerColor) finished |= 1u << e.a;
    }
    if (!BackToAirport(finished, true)) return false;
    context_.ports.sound->PlayCompletedSound();
    return true;
}

// The events are held by value so that they outlast the waits. Without a Penalty event the task
// ends at once and no light ball appears.
platform::Task PlayerControl::KillAllChess(MatchEvents penalty) {
    if (!penalty.Has(MatchEvent::Penalty)) co_return;
    EffectsPort& effects = *context_.ports.effects;
    effects.CreateLightBall();
    co_await platform::WaitSeconds(1.3);
    const int airport = basePosition();
    for (const MatchEvent& e : penalty) {
        if (e.kind != MatchEvent::PenaltyCell && e.kind != MatchEvent::PenaltyFinished) continue;
        // The meaning of e.a depends on the kind: a cell for PenaltyCell, whose e.b is the piece
        // mask, but a piece number for PenaltyFinished, whose target is that piece's airport slot.
        const glm::vec3 g = e.kind == MatchEvent::PenaltyCell
                                ? board_.roads[e.a].ChessPosition(0)
                                : board_.roads[airport].ChessPosition(e.a);
        effects.FireLightBall(g, 0.35f);
        co_await platform::WaitSeconds(0.3);
        if (e.kind == MatchEvent::PenaltyCell) {
            BackToAirport(static_cast<std::uint8_t>(e.b), false);
        } else {
            // The piece starts and ends in the airport, so the count there stays the same; what
            // changes is that it is no longer finished.
            ChessBackToAirport(e.a, false);
        }
        effects.SpawnFire(g);
        co_await platform::WaitSeconds(0.1);
    }
    // Pieces hit earlier may still be spinning home, so the lighting is refreshed and the ball
    // removed only after the last has arrived.
    co_await platform::WaitUntil([this] { return numberOfMovingChess == 0; });
    UpdateLighting();
    effects.DestroyLightBall();
}

}  // namespace skyrace::core
