/*
 * Sets up the demonstration pieces on the board's cells and animates the menu's decoration.
 * DemoChess creates its pieces once; later changes touch only the material (RenewChess) or only
 * the shape (ShowMarks), so neither undoes the other.
 */
#include "frontend/demo_chess.hpp"

#include "core/render_ids.hpp"
#include "presentation/art_ids.hpp"

namespace skyrace::frontend {

DemoChess::DemoChess(platform::Node& parent, core::BoardInfo& board, int colorIndex)
    : node_(parent.AddChild("DemoChess")), board_(board), colorIndex_(colorIndex) {
    for (std::size_t i = 0; i < chess.size(); ++i)
        chess[i] = CreateChess(kPlacements[i].colour, kPlacements[i].cell);
}

DemoPiece DemoChess::CreateChess(int colorID, int chessPosition) {
    core::RoadInfo& road = board_.roads[static_cast<std::size_t>(chessPosition)];
    platform::Node& piece = node_.AddChild("Chess");
    piece.SetLayer(platform::Layer::Chess);
    piece.render.shape = core::render_ids::kShapeChess;
    piece.render.material = core::render_ids::ChessMaterial(colorID, colorIndex_);
    // The position is read before addChess counts this piece, so stacked pieces each get the place
    // next in line.
    piece.SetWorldPosition(road.ChessPosition());
    // The airports' headings are ChessAngle's entries 76..79, the take-off cells'.
    piece.SetLocalRotation(core::ChessRotation(chessPosition));
    road.addChess(1);
    return {&piece, colorID};
}

void DemoChess::RenewChess(int colorIndex) {
    colorIndex_ = colorIndex;
    for (const DemoPiece& p : chess)
        p.node->render.material = core::render_ids::ChessMaterial(p.chessColor, colorIndex_);
}

void DemoChess::ShowMarks(bool on) {
    for (const DemoPiece& p : chess) {
        p.node->render.shape =
            on ? presentation::art::MarkedChessShape(p.chessColor) : core::render_ids::kShapeChess;
    }
}

void SelfRotation::Update() {
    // The clock's microseconds become seconds.
    const float dt = static_cast<float>(clock_.deltaTime()) / 1e6f;
    const float turn = speed * dt * direction;
    platform::Node& n = node();
    // Multiplying on the right turns the node about its own axes, not its parent's.
    n.SetLocalRotation(n.localRotation() *
                       platform::QuatFromEuler({0.5f * turn, turn / 3.0f, turn / 10.0f}));
    if (cam == nullptr) return;
    cam->fieldOfView += delta;
    // The step turns round only after the bound is passed, so the view can overshoot by one step.
    if (cam->fieldOfView > max) {
        delta = -0.02f;
    } else if (cam->fieldOfView < min) {
        delta = 0.02f;
    }
}

}  // namespace skyrace::frontend
