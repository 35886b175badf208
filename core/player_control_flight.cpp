// Jumps, flying, capture and the return of pieces to the airport.
#include <glm/gtc/constants.hpp>

#include "core/game_controller.hpp"
#include "core/player_control.hpp"

namespace skyrace::core {

bool PlayerControl::CanJump(int p, int n, bool isRealMove) {
    if (p < 0 || p >= kBoardCells || board_.roads[p].elementColor != playerColor) return false;
    if (p == movingOrder[kRouteHomeEntrance] || p >= movingOrder[kRouteFirstHome]) return false;
    const bool onFlyStart = p == movingOrder[kRouteFlyStart];
    if (onFlyStart && !rule->isCanNotFlyThenJump) return false;
    bool blocked = false;
    if (!rule->canJumpThrough) {
        int cell = p;
        for (int i = 0; i < 3 && !blocked; ++i) {
            cell = NextPosition(cell);
            blocked = Enemies(cell) > n;
        }
    }
    if (!blocked) {
        if (rule->canInterceptMoreChess) return true;
        if (Enemies(JumpTarget(p)) <= n) return true;
    }
    // On the flypath start the refused fly has been reported already.
    if (isRealMove && !onFlyStart) control_.BlockedJumpMessage();
    return false;
}

bool PlayerControl::CanFly(int p, int n, bool isRealMove) {
    if (p != movingOrder[kRouteFlyStart]) return false;
    if (rule->canFlyThrough) return true;
    const bool midBlocked = board_.roads[movingOrder[kRouteFlyMid]].numberOfChess() > n;
    if (!midBlocked && Enemies(movingOrder[kRouteFlyEnd]) <= n) return true;
    if (isRealMove) control_.BlockedFlyMessage();
    return false;
}

void PlayerControl::ChessJumpFrom(int number) {
    const int size = pickedCount();
    RoadInfo& target = board_.roads[JumpTarget(number)];
    context_.ports.sound->PlayJumpSound();
    board_.roads[number].addChess(-size);
    const glm::vec3 q = picker_.WorldPosition();
    const glm::vec3 p = target.ChessPosition(target.numberOfChess());
    context_.tweens.RotateTo(picker_, {0.0f, ChessAngle[target.index], 0.0f}, 0.75,
                             platform::Ease::Linear);
    isMoving = true;
    const glm::vec3 top{(q.x + p.x) / 2.0f, 3.5f, (q.z + p.z) / 2.0f};
    context_.tweens.MovePath(picker_, top, p, 0.75, platform::Ease::Linear,
                             [this] { CompletedMoving(); });
    const int t = target.index;
    ForPicked([t](ChessInfo& piece) { piece.CurrentPosition(t); });
    target.addChess(size);
    currentPickupNumber = t;
}

void PlayerControl::ChessFly() {
    const int size = pickedCount();
    RoadInfo& mid = board_.roads[movingOrder[kRouteFlyMid]];
    RoadInfo& end = board_.roads[movingOrder[kRouteFlyEnd]];
    isMoving = true;
    context_.ports.sound->PlayFlySound();
    const bool clearsEnd = control_.CanKillChessOn(end.index, playerColor);
    const glm::vec3 landing =
        clearsEnd ? end.ChessPosition(0) : end.ChessPosition(end.numberOfChess());
    context_.tweens.Move(picker_, landing, 1.2, platform::Ease::Linear,
                         [this] { ChessFlyCompleted(); });
    context_.tweens.RotateTo(picker_, {0.0f, flyingAngle[playerColor], 0.0f}, 0.02,
                             platform::Ease::Linear);
    if (control_.CanKillChessOn(mid.index, playerColor)) FireToFlypathMid();
    if (clearsEnd)
        context_.scheduler.Delay(
            0.4, [this] { FireToFlypathEnd(); }, node_);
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

void PlayerControl::FireToFlypathEnd() {
    const RoadInfo& end = board_.roads[movingOrder[kRouteFlyEnd]];
    context_.ports.effects->FireLaser(picker_.WorldPosition(), end.ChessPosition(0), 0.2f);
    context_.scheduler.Delay(
        0.15, [this] { DestoryFlypathEndChess(); }, node_);
}

void PlayerControl::DestroyEnemiesOn(int cell) {
    control_.KillChessOn(cell, playerColor);
    context_.ports.effects->SpawnFire(board_.roads[cell].ChessPosition(0));
}

void PlayerControl::DestoryFlypathMidChess() {
    DestroyEnemiesOn(movingOrder[kRouteFlyMid]);
}

void PlayerControl::DestoryFlypathEndChess() {
    DestroyEnemiesOn(movingOrder[kRouteFlyEnd]);
}

void PlayerControl::ChessFlyCompleted() {
    picker_.SetWorldRotation(platform::Yaw(ChessAngle[movingOrder[kRouteFlyEnd]]));
    isMoving = false;
}

bool PlayerControl::BackToAirport(int where) {
    bool any = false;
    for (int k = 0; k < kPiecesPerColor; ++k) {
        if (chess[k] != nullptr && chess[k]->currentPosition() == where) {
            ChessBackToAirport(k);
            any = true;
        }
    }
    return any;
}

void PlayerControl::ChessBackToAirport(int k) {
    ChessInfo& piece = *chess[k];
    RoadInfo& airport = board_.roads[basePosition()];
    const int from = piece.currentPosition();
    board_.roads[from].addChess(-1);
    piece.CurrentPosition(airport.index);
    piece.DisplayNumber(1);
    platform::Node& n = piece.node();
    if (from == movingOrder[kRouteFinal]) {
        piece.isCompleted = true;
        context_.tweens.Move(n, airport.ChessPosition(k), 1.0, platform::Ease::EaseInExpo,
                             [this, &piece] { BackedToAirport(piece); });
        context_.tweens.RotateTo(n, {180.0f, 0.0f, 0.0f}, 0.4, platform::Ease::Linear);
    } else {
        piece.isCompleted = false;
        context_.tweens.Move(n, airport.ChessPosition(k), 1.0, platform::Ease::EaseInSine);
        context_.tweens.RotateBy(n, {5 * 360.0f, 2 * 360.0f, 360.0f}, 1.0, platform::Ease::Linear,
                                 [this, &piece] { BackedToAirport(piece); });
    }
    airport.addChess(1);
    ++numberOfMovingChess;
}

void PlayerControl::BackedToAirport(ChessInfo& piece) {
    numberOfMovingChess = numberOfMovingChess > 0 ? numberOfMovingChess - 1 : 0;
    if (!piece.isCompleted)
        piece.node().SetWorldRotation(platform::Yaw(kAirportAngle[playerColor]));
}

bool PlayerControl::MoveCompletedChess() {
    if (!BackToAirport(movingOrder[kRouteFinal])) return false;
    context_.ports.sound->PlayCompletedSound();
    return true;
}

platform::Task PlayerControl::KillAllChess(bool state) {
    const int airport = basePosition();
    bool allHome = true;
    bool anyFinished = false;
    for (const ChessInfo* piece : chess) {
        allHome = allHome && piece->currentPosition() == airport;
        anyFinished = anyFinished || piece->isCompleted;
    }
    if (allHome && (!state || !anyFinished)) co_return;
    EffectsPort& effects = *context_.ports.effects;
    effects.CreateLightBall();
    co_await platform::WaitSeconds(1.3);
    for (int i = 0; i < kPiecesPerColor; ++i) {
        ChessInfo& piece = *chess[i];
        const int cell = piece.currentPosition();
        if (cell != airport) {
            const glm::vec3 g = board_.roads[cell].ChessPosition(0);
            effects.FireLightBall(g, 0.35f);
            co_await platform::WaitSeconds(0.3);
            BackToAirport(cell);
            effects.SpawnFire(g);
            co_await platform::WaitSeconds(0.1);
        } else if (state && piece.isCompleted) {
            const glm::vec3 g = board_.roads[airport].ChessPosition(i);
            effects.FireLightBall(g, 0.35f);
            co_await platform::WaitSeconds(0.3);
            ChessBackToAirport(i);
            effects.SpawnFire(g);
            co_await platform::WaitSeconds(0.1);
        }
    }
    co_await platform::WaitUntil([this] { return numberOfMovingChess == 0; });
    UpdateLighting();
    effects.DestroyLightBall();
}

}  // namespace skyrace::core
