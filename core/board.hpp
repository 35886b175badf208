#pragma once
// The board: 84 numbered cells (52 shared track cells, four home columns of six, four take-off
// cells, four airports), each with a kind, a colour, a position and a yaw; the per-colour routes
// and the facing of a piece on each cell; and the builder that lays the cells out as scene nodes.
#include <array>
#include <cstdint>
#include <string_view>

#include "core/types.hpp"
#include "platform/scene.hpp"

namespace skyrace::core {

/// Cell kinds; also the index of the cell's shape in the board's shape table.
enum ElementType : int {
    kAirport = 1,
    kTakeOff = 2,
    kStraight = 3,
    kCorner = 4,
    kHomeColumn = 5,
    kFinal = 6,
    kFlyPath = 7,  // not a cell: the fly-path graphic
};

/// Per colour the nine route cells: airport, take-off cell, start cell, home entrance, first
/// home column cell, final cell, flypath start, flypath mid, flypath end.
enum RouteEntry : int {
    kRouteAirport = 0,
    kRouteTakeOff = 1,
    kRouteStart = 2,
    kRouteHomeEntrance = 3,
    kRouteFirstHome = 4,
    kRouteFinal = 5,
    kRouteFlyStart = 6,
    kRouteFlyMid = 7,
    kRouteFlyEnd = 8,
};
using Route = std::array<int, 9>;
inline constexpr std::array<Route, kColors> movingOrder = {{
    {80, 76, 31, 28, 52, 57, 48, 66, 8},
    {81, 77, 18, 15, 58, 63, 35, 72, 47},
    {82, 78, 5, 2, 64, 69, 22, 54, 34},
    {83, 79, 44, 41, 70, 75, 9, 60, 21},
}};

/// Yaw (degrees) of a piece or stack standing on cells 0..79.
extern const std::array<float, 80> ChessAngle;
/// Yaw of a piece in its airport, per colour.
inline constexpr std::array<float, kColors> kAirportAngle = {0.0f, 270.0f, 180.0f, 90.0f};
/// The yaw of a piece on any cell: ChessAngle on 0..79, the airport's yaw on 80..83, 0 for a
/// value that is no cell. A step turns the stack through this rather than indexing ChessAngle,
/// so no cell a route hands it can read past the table.
[[nodiscard]] float ChessYaw(int cell);
/// platform::Yaw(ChessYaw(cell)), worked out once per cell.
[[nodiscard]] glm::quat ChessRotation(int cell);
/// Yaw of a flying stack, per colour.
inline constexpr std::array<float, kColors> flyingAngle = {90.0f, 0.0f, 270.0f, 180.0f};
/// Names of the shapes by element type (entry 0 unused).
inline constexpr std::array<std::string_view, 8> kShapeName = {
    "", "Airport", "TakeOff", "Straight", "Corner", "HomeColumn", "Final", "FlyPath"};

/// The cell one step further along a colour's route by the route's rules (the final cell
/// returns itself); NextPosition reads the same answers from a table.
[[nodiscard]] constexpr int RouteNext(PlayerColor color, int p) {
    const Route& r = movingOrder[color];
    if (p == r[kRouteAirport]) return r[kRouteTakeOff];
    if (p == r[kRouteTakeOff]) return r[kRouteStart];
    if (p == r[kRouteHomeEntrance]) return r[kRouteFirstHome];
    if (p == r[kRouteFinal]) return p;
    if (p + 1 == kTrackCells) return 0;
    return p + 1;
}
/// RouteNext of every colour and cell: the walk and the look-ahead step through it.
inline constexpr auto kNextCell = [] {
    std::array<std::array<std::int8_t, kBoardCells>, kColors> next{};
    for (PlayerColor c = 0; c < kColors; ++c) {
        for (int p = 0; p < kBoardCells; ++p)
            next[c][p] = static_cast<std::int8_t>(RouteNext(c, p));
    }
    return next;
}();
/// The cell one step further along a colour's route (the final cell returns itself).
[[nodiscard]] constexpr int NextPosition(PlayerColor color, int p) {
    return IsCell(p) ? kNextCell[color][p] : RouteNext(color, p);
}
/// The cell one step back along the track (the start cell returns itself).
[[nodiscard]] constexpr int BackPosition(PlayerColor color, int p) {
    if (p == movingOrder[color][kRouteStart]) return p;
    return p - 1 < 0 ? kTrackCells - 1 : p - 1;
}
/// Where a jump from track cell p lands: 4 cells on, wrapping round the track.
[[nodiscard]] constexpr int JumpTarget(int p) {
    return p + 4 >= kTrackCells ? p - 48 : p + 4;
}

/// The colour of a cell: the track walks Red, Yellow, Blue, Green; home columns, take-off cells
/// and airports have their colour's.
[[nodiscard]] constexpr PlayerColor CellColor(int cell) {
    if (cell < kTrackCells) return (4 - cell % 4) % 4;
    if (cell < kFirstTakeOffCell) return (cell - kTrackCells) / 6;
    if (cell < kFirstAirportCell) return cell - kFirstTakeOffCell;
    return cell - kFirstAirportCell;
}
/// Whether a piece of `color` can ever stand on `cell`: its own airport and take-off cell, the
/// shared track, and its own home column with its final cell.
[[nodiscard]] bool CanStandOn(PlayerColor color, int cell);

/// One cell.
class RoadInfo {
  public:
    PlayerColor elementColor = 0;
    int elementType = 0;
    int index = -1;
    platform::Node* node = nullptr;
    /// The anchor above which a stack stands; none for airports.
    platform::Node* SavedChessPosition = nullptr;

    [[nodiscard]] int numberOfChess() const { return numberOfChess_; }
    /// Stores the count, never below 0.
    void setNumberOfChess(int n) { numberOfChess_ = n < 0 ? 0 : n; }
    void addChess(int delta) { setNumberOfChess(numberOfChess_ + delta); }

    /// World position of the piece in stack slot `number` (airports: the airport slot).
    [[nodiscard]] glm::vec3 ChessPosition(int number) const;
    /// Where the next piece to arrive stands.
    [[nodiscard]] glm::vec3 ChessPosition() const { return ChessPosition(numberOfChess_); }
    /// Creates the reference point of cells that have one.
    void AddChessPosition();

  private:
    int numberOfChess_ = 0;
    glm::vec3 reference_{0.0f};  // world position of the reference point (cells never move)
};

/// The 84 cells, indexed by cell index.
struct BoardInfo {
    std::array<RoadInfo, kBoardCells> roads;
    platform::Node* node = nullptr;
};

/// Lays the cells and the fly-path graphics out under a board node and repaints them.
class MakeBoard {
  public:
    /// `boardNode` becomes the parent of all cells; it should not move once built.
    explicit MakeBoard(platform::Node& boardNode) : boardNode_(boardNode) {
        board.node = &boardNode;
    }

    BoardInfo board;
    int colorIndex = 0;

    /// Builds the board in colour scheme `scheme` (once).
    void Create(int scheme);
    /// Repaints cells and fly-path graphics for a new colour scheme.
    void ReBuildGameBoard(int scheme);

  private:
    platform::Node& boardNode_;
    bool built_ = false;
};

}  // namespace skyrace::core
