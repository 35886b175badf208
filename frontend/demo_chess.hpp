#pragma once
// The menu's demonstration board: sixteen pieces standing on fixed cells of the board as if a
// match were under way (stacks of two and three included), repainted when the theme changes,
// and SelfRotation, the decoration that turns a node slowly and lets a camera's view breathe.
#include <array>

#include "core/board.hpp"
#include "platform/camera.hpp"
#include "platform/clock.hpp"
#include "platform/scene.hpp"

namespace skyrace::frontend {

/// One demonstration piece: its node and its colour.
struct DemoPiece {
    platform::Node* node = nullptr;
    int chessColor = 0;
};

class DemoChess {
  public:
    static constexpr int kPieces = 16;
    /// The pieces in creation order: colour, cell.
    struct Entry {
        int colour;
        int cell;
    };
    static constexpr std::array<Entry, kPieces> kPlacements{{
        {0, 51},
        {0, 51},
        {0, 80},
        {0, 10},  // Red
        {1, 11},
        {1, 61},
        {1, 61},
        {1, 35},  // Green
        {2, 2},
        {2, 2},
        {2, 2},
        {2, 25},  // Blue
        {3, 83},
        {3, 45},
        {3, 5},
        {3, 5},  // Yellow
    }};

    /// Places the sixteen pieces as children of `parent` on `board`'s cells in colour scheme
    /// `colorIndex` (0..1); the cells' piece counts go up as in a match.
    DemoChess(platform::Node& parent, core::BoardInfo& board, int colorIndex);

    /// Makes one piece of `colorID` on cell `chessPosition`: at the cell's place for its next
    /// piece, turned to the cell's heading, in the current colour scheme.
    DemoPiece CreateChess(int colorID, int chessPosition);
    /// Repaints every piece for colour scheme `colorIndex`.
    void RenewChess(int colorIndex);
    /// Gives the pieces their colours' marked shapes, or the plain one.
    void ShowMarks(bool on);

    std::array<DemoPiece, kPieces> chess{};
    [[nodiscard]] int colorIndex() const { return colorIndex_; }

  private:
    platform::Node& node_;
    core::BoardInfo& board_;
    int colorIndex_;
};

/// Turns its node a little every frame by (0.5, 1/3, 1/10) x `speed` x dt x `direction`
/// degrees about (x, y, z) relative to its orientation; with `cam`, the camera's field of view
/// swings between `min` and `max` degrees by `delta` a frame.
class SelfRotation final : public platform::Behaviour {
  public:
    explicit SelfRotation(const platform::Clock& clock) : clock_(clock) {}

    float speed = 1.0f;
    float direction = 1.0f;
    platform::Camera* cam = nullptr;
    static constexpr float fixedTime = 0.02f;
    float delta = 0.02f;
    float max = 17.0f;
    float min = 9.5f;

    [[nodiscard]] bool WantsUpdate() const override { return true; }
    void Update() override;

  private:
    const platform::Clock& clock_;
};

}  // namespace skyrace::frontend
