// The board: cells, colours, positions, facing, stack positions, routes and repainting.
#include "core/board.hpp"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <utility>

#include "core/render_ids.hpp"

namespace skyrace::core {
namespace {

// Checks the built board and the route tables against numbers written out by hand. The fixture
// builds a fresh board with scheme 0 for each test, so a test may change counts, repaint or
// destroy a node without touching the next one. Position tests read world positions through the
// cell nodes, and stack tests ask a cell where a piece at a given level or slot would stand. The
// ChessAngle and Route tests build no board: they read the facing table and step through
// movingOrder with free functions. The two halves meet in movingOrder, which the board tests use
// to find the cells whose colour, kind or graphic they check.
class BoardTest : public ::testing::Test {
  protected:
    BoardTest() { maker.Create(0); }

    [[nodiscard]] const RoadInfo& road(int i) const { return maker.board.roads[i]; }
    [[nodiscard]] glm::vec3 pos(int i) const { return road(i).node->WorldPosition(); }

    // The order of these three members matters: boardNode refers to a child of root, and maker is
    // constructed from boardNode, so each must exist before the next one. Destruction runs the
    // other way round, which keeps the nodes alive until maker is gone.
    platform::Node root{"NormalGame"};
    platform::Node& boardNode = root.AddChild("Board");
    MakeBoard maker{boardNode};
};

// The tolerance applies to each axis on its own, not to the distance between the points. An eps of
// 0 asks for exact equality.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// One expected row. There is no y because the cells lie at height 0, and yaw is in degrees.
struct CellCase {
    int cell;
    const char* name;  // also gives the kind and the colour
    float x, z, yaw;
};

// Names the row in failure messages.
void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.name;
}

// Takes the parameter through WithParamInterface because BoardTest already brings in the Test
// base; TestWithParam would add a second one.
class CellTest : public BoardTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(CellTest, HasItsNamePositionAndYaw) {
    const CellCase& c = GetParam();
    const RoadInfo& r = road(c.cell);
    EXPECT_EQ(r.index, c.cell);
    EXPECT_EQ(r.node->name(), c.name);
    EXPECT_EQ(r.node->parent(), &boardNode);
    ExpectNear(pos(c.cell), {c.x, 0.0f, c.z});
    const glm::quat q = r.node->WorldRotation();
    // A quaternion and its negative are the same rotation, so only the size of the dot product
    // counts. That size is the cosine of half the angle between the two rotations, so a tolerance
    // of 1e-5 lets the yaw be off by about half a degree.
    EXPECT_NEAR(std::abs(glm::dot(q, platform::Yaw(c.yaw))), 1.0f, 1e-5f) << c.name;
}

// The generated test names use the cell number because googletest allows no hyphens there, which
// rules out the node names. They must also be unique, so a cell may appear in only one row.
INSTANTIATE_TEST_SUITE_P(Samples, CellTest,
                         ::testing::Values(CellCase{0, "0-Straight-Red", 2, -7.5f, 90},
                                           CellCase{4, "4-Straight-Red", -2, -7.5f, 90},
                                           CellCase{5, "5-Corner-Yellow", -3.5f, -7.5f, 90},
                                           CellCase{7, "7-Straight-Green", -3.5f, -5, 0},
                                           CellCase{8, "8-Corner-Red", -3.5f, -3.5f, 180},
                                           CellCase{9, "9-Corner-Yellow", -3.5f, -3.5f, 0},
                                           CellCase{11, "11-Straight-Green", -6, -3.5f, 90},
                                           CellCase{12, "12-Corner-Red", -7.5f, -3.5f, 90},
                                           CellCase{15, "15-Straight-Green", -7.5f, 0, 0},
                                           CellCase{18, "18-Corner-Blue", -7.5f, 3.5f, 180},
                                           CellCase{20, "20-Straight-Red", -5, 3.5f, 90},
                                           CellCase{21, "21-Corner-Yellow", -3.5f, 3.5f, 270},
                                           CellCase{22, "22-Corner-Blue", -3.5f, 3.5f, 90},
                                           CellCase{24, "24-Straight-Red", -3.5f, 6, 0},
                                           CellCase{25, "25-Corner-Yellow", -3.5f, 7.5f, 180},
                                           CellCase{28, "28-Straight-Red", 0, 7.5f, 90},
                                           CellCase{31, "31-Corner-Green", 3.5f, 7.5f, 270},
                                           CellCase{33, "33-Straight-Yellow", 3.5f, 5, 0},
                                           CellCase{34, "34-Corner-Blue", 3.5f, 3.5f, 0},
                                           CellCase{35, "35-Corner-Green", 3.5f, 3.5f, 180},
                                           CellCase{37, "37-Straight-Yellow", 6, 3.5f, 90},
                                           CellCase{38, "38-Corner-Blue", 7.5f, 3.5f, 270},
                                           CellCase{41, "41-Straight-Yellow", 7.5f, 0, 0},
                                           CellCase{43, "43-Straight-Green", 7.5f, -2, 0},
                                           CellCase{44, "44-Corner-Red", 7.5f, -3.5f, 0},
                                           CellCase{46, "46-Straight-Blue", 5, -3.5f, 90},
                                           CellCase{47, "47-Corner-Green", 3.5f, -3.5f, 90},
                                           CellCase{48, "48-Corner-Red", 3.5f, -3.5f, 270},
                                           CellCase{50, "50-Straight-Blue", 3.5f, -6, 0},
                                           CellCase{51, "51-Corner-Green", 3.5f, -7.5f, 0},
                                           CellCase{52, "52-HomeColumn-Red", 0, 6, 90},
                                           CellCase{56, "56-HomeColumn-Red", 0, 2, 90},
                                           CellCase{57, "57-Final-Red", 0, 0.09f, 225},
                                           CellCase{58, "58-HomeColumn-Green", -6, 0, 0},
                                           CellCase{63, "63-Final-Green", -0.09f, 0, 135},
                                           CellCase{66, "66-HomeColumn-Blue", 0, -4, 90},
                                           CellCase{69, "69-Final-Blue", 0, -0.09f, 45},
                                           CellCase{72, "72-HomeColumn-Yellow", 4, 0, 0},
                                           CellCase{75, "75-Final-Yellow", 0.09f, 0, 315},
                                           CellCase{76, "76-TakeOff-Red", 4, 8.5f, 0},
                                           CellCase{77, "77-TakeOff-Green", -8.5f, 4, 270},
                                           CellCase{78, "78-TakeOff-Blue", -4, -8.5f, 180},
                                           CellCase{79, "79-TakeOff-Yellow", 8.5f, -4, 90},
                                           CellCase{80, "80-Airport-Red", 6.7f, 6.7f, 0},
                                           CellCase{81, "81-Airport-Green", -6.7f, 6.7f, 0},
                                           CellCase{82, "82-Airport-Blue", -6.7f, -6.7f, 0},
                                           CellCase{83, "83-Airport-Yellow", 6.7f, -6.7f, 0}),
                         [](const auto& info) { return "Cell" + std::to_string(info.param.cell); });

TEST_F(BoardTest, TrackColoursFollowTheColourWalk) {
    for (int i = 0; i < kTrackCells; ++i) {
        // The colour index falls by one per cell: cells 0, 1, 2, 3 give 0, 3, 2, 1, and cell 4
        // starts again at 0. The outer % 4 turns the 4 that comes out for every fourth cell into
        // 0.
        EXPECT_EQ(road(i).elementColor, (4 - i % 4) % 4) << "cell " << i;
        EXPECT_TRUE(road(i).elementType == kStraight || road(i).elementType == kCorner);
    }
    // These four cells are the home entrances of colours 0 to 3, written as plain numbers so that
    // the check does not lean on movingOrder as the loop below does.
    EXPECT_EQ(road(28).elementColor, 0);
    EXPECT_EQ(road(15).elementColor, 1);
    EXPECT_EQ(road(2).elementColor, 2);
    EXPECT_EQ(road(41).elementColor, 3);
    for (PlayerColor c = 0; c < kColors; ++c) {
        const Route& r = movingOrder[c];
        EXPECT_EQ(road(r[kRouteHomeEntrance]).elementColor, c);
        EXPECT_EQ(road(r[kRouteFlyStart]).elementColor, c);
        EXPECT_EQ(road(r[kRouteFlyEnd]).elementColor, c);
        EXPECT_EQ(road(r[kRouteStart]).elementColor, (c + 1) % kColors);  // the next colour
        EXPECT_EQ(road(r[kRouteStart]).elementType, kCorner);
        // A colour's home cells are numbered in one run: five column cells, then the final cell at
        // offset 5. For Red that is 52 to 56 and then 57.
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(road(r[kRouteFirstHome] + k).elementColor, c);
            EXPECT_EQ(road(r[kRouteFirstHome] + k).elementType, k < 5 ? kHomeColumn : kFinal);
        }
        EXPECT_EQ(road(r[kRouteTakeOff]).elementType, kTakeOff);
        EXPECT_EQ(road(r[kRouteAirport]).elementType, kAirport);
    }
}

TEST_F(BoardTest, LayersAndMaterialsFollowKindAndColour) {
    for (const RoadInfo& r : maker.board.roads) {
        EXPECT_EQ(r.node->layer(),
                  r.index >= kFirstAirportCell ? platform::Layer::Chess : platform::Layer::Default);
        EXPECT_EQ(r.node->render.shape, r.elementType);
        EXPECT_EQ(r.node->render.material, render_ids::BoardMaterial(r.elementColor, 0));
        EXPECT_EQ(r.numberOfChess(), 0);
        // Airports have slots instead of a reference point.
        EXPECT_EQ(r.SavedChessPosition == nullptr, r.elementType == kAirport);
        if (r.SavedChessPosition != nullptr) {
            EXPECT_EQ(r.SavedChessPosition->name(), "ReferencePoint");
        }
    }
    // Built once: a second Create adds nothing.
    maker.Create(1);
    // 84 cell nodes plus one fly path graphic for each of the four colours.
    EXPECT_EQ(boardNode.childCount(), 84u + 4u);
}

TEST_F(BoardTest, InnerCornersShareAPositionWithDifferentYaws) {
    const std::pair<int, int> pairs[] = {{8, 9}, {21, 22}, {34, 35}, {47, 48}};
    for (auto [a, b] : pairs) {
        ExpectNear(pos(a), pos(b));
        // Below 0.99 the yaws differ by more than about 16 degrees. Cells 8 and 9, at 180 and 0,
        // give a dot product near 0.
        EXPECT_LT(std::abs(glm::dot(road(a).node->WorldRotation(), road(b).node->WorldRotation())),
                  0.99f);
    }
}

TEST_F(BoardTest, ConsecutiveTrackCellsAreOneUnitApartAlongEachStraightRun) {
    for (int i = 0; i < kTrackCells; ++i) {
        const int j = (i + 1) % kTrackCells;
        // The index wraps, so 51 is paired with 0. Pairs that touch a corner are left out because
        // the gap is wider there: cell 4 at x = -2 and cell 5 at x = -3.5 are 1.5 apart.
        if (road(i).elementType != kStraight || road(j).elementType != kStraight) continue;
        EXPECT_NEAR(glm::distance(pos(i), pos(j)), 1.0f, 1e-4f) << i << " -> " << j;
    }
}

TEST_F(BoardTest, StackedPiecesStandAboveTheReferencePoint) {
    // Straight cell: the second piece of a stack stands at height 1.025 over the cell centre.
    ExpectNear(road(1).ChessPosition(1), {1, 1.025f, -7.5f});
    // Level 0 stands at 0.65 and each level adds 0.375, which gives 1.025 for level 1 and 1.4 for
    // level 2.
    ExpectNear(road(1).ChessPosition(0), {1, 0.65f, -7.5f});
    // Corner cell (yaw 90): the offset (-0.41, 0.4) turned by the cell's yaw.
    ExpectNear(road(5).ChessPosition(0), {-3.5f + 0.4f, 0.65f, -7.5f + 0.41f});
    // Yaw 0 leaves the corner offset as it is, while the yaw of 90 on cell 5 above turns (x, z)
    // into (z, -x), so (-0.41, 0.4) becomes (0.4, 0.41).
    ExpectNear(road(44).ChessPosition(2), {7.5f - 0.41f, 1.4f, -3.5f + 0.4f});  // yaw 0
    // Final cell (yaw 225): the offset (0.53, -0.53) turned points up Red's column.
    ExpectNear(road(57).ChessPosition(0), {0, 0.65f, 0.09f + 0.53f * std::sqrt(2.0f)});
    // Take-off and home column cells stand on their centre.
    ExpectNear(road(76).ChessPosition(3), {4, 0.65f + 3 * 0.375f, 8.5f});
    ExpectNear(road(53).ChessPosition(0), {0, 0.65f, 5});
}

// In an airport the argument is the piece number, not a level, so the height stays at 0.65 for all
// slots. Even slots lie on the +x side and odd ones on the -x side; slots 0 and 1 lie towards +z,
// 2 and 3 towards -z.
TEST_F(BoardTest, AirportSlotsAreFixedOffsetsByPieceNumber) {
    ExpectNear(road(80).ChessPosition(0), {6.7f + 0.89f, 0.65f, 6.7f + 0.88f});
    ExpectNear(road(80).ChessPosition(1), {6.7f - 0.85f, 0.65f, 6.7f + 0.88f});
    ExpectNear(road(80).ChessPosition(2), {6.7f + 0.89f, 0.65f, 6.7f - 0.865f});
    ExpectNear(road(82).ChessPosition(3), {-6.7f - 0.85f, 0.65f, -6.7f - 0.865f});
    // Any other slot number uses slot 0.
    ExpectNear(road(83).ChessPosition(4), road(83).ChessPosition(0));
    ExpectNear(road(83).ChessPosition(-1), road(83).ChessPosition(0));
}

TEST_F(BoardTest, ChessPositionWithoutAReferencePointIsTheOrigin) {
    RoadInfo bare;
    // The kind must not be an airport, since airports take their places from slots and have no
    // reference point to miss.
    bare.elementType = kStraight;
    ExpectNear(bare.ChessPosition(2), {0, 0, 0}, 0.0f);
}

TEST_F(BoardTest, NumberOfChessNeverGoesBelowZero) {
    RoadInfo& r = maker.board.roads[10];
    r.setNumberOfChess(-3);
    EXPECT_EQ(r.numberOfChess(), 0);
    r.addChess(2);
    r.addChess(-5);
    EXPECT_EQ(r.numberOfChess(), 0);
    // Shows that the clamped value is what gets stored: 2 - 5 is kept as 0, so adding 3 gives 3.
    // Had -3 been kept, the count would now be 0. Without an argument ChessPosition uses the count
    // as the level, which is the first free place above levels 0 to 2.
    r.addChess(3);
    ExpectNear(r.ChessPosition(), r.ChessPosition(3));
}

TEST_F(BoardTest, FlyPathGraphicsLieOverTheFlypathMidCells) {
    const float yaws[] = {270, 180, 90, 0};
    for (PlayerColor c = 0; c < kColors; ++c) {
        platform::Node* path = boardNode.Find("Path-" + std::string(kColorLabel[c]));
        // Must be an ASSERT, as the lines below dereference path.
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->layer(), platform::Layer::Chess);
        EXPECT_EQ(path->render.shape, kFlyPath);
        EXPECT_EQ(path->render.material, render_ids::BoardMaterial(c, 0));
        // The graphic floats 0.5 above the cell in the middle of the flight. Red's middle cell is
        // 66, at (0, 0, -4), so its path lies at (0, 0.5, -4).
        ExpectNear(path->WorldPosition(),
                   pos(movingOrder[c][kRouteFlyMid]) + glm::vec3(0, 0.5f, 0));
        EXPECT_NEAR(std::abs(glm::dot(path->WorldRotation(), platform::Yaw(yaws[c]))), 1.0f, 1e-5f);
    }
}

TEST_F(BoardTest, RepaintUsesTheSchemesMaterialsAndSkipsMissingPaths) {
    // A material is the colour index plus 4 for scheme 1, and the bare colour index for scheme 0.
    // Blue, colour 2, therefore goes from 2 to 6 here.
    maker.ReBuildGameBoard(1);
    for (const RoadInfo& r : maker.board.roads)
        EXPECT_EQ(r.node->render.material, r.elementColor + 4);
    EXPECT_EQ(boardNode.Find("Path-Blue")->render.material, 2 + 4);
    // With Green's path gone, the next repaint has to pass over it and still reach the cells and
    // the other paths. Cell 63 is Green's final cell, so its material going back to 1 shows that
    // Green's cells are still painted.
    boardNode.DestroyChild(*boardNode.Find("Path-Green"));
    maker.ReBuildGameBoard(0);
    EXPECT_EQ(road(63).node->render.material, 1);
    EXPECT_EQ(boardNode.Find("Path-Yellow")->render.material, 3);
    EXPECT_EQ(maker.colorIndex, 0);
}

// A run of cells that share one facing; both first and last belong to it.
struct AngleCase {
    int first, last;
    float yaw;
};

// This is the way a piece faces, which is not the yaw of the cell's own node: cell 5 is laid at 90
// but a piece on it faces 135, half way between the 90 of cells 0 to 4 and the 180 of cells 6 and
// 7.
TEST(ChessAngle, MatchesTheFacingTable) {
    const AngleCase table[] = {
        {0, 4, 90},    {5, 5, 135},   {6, 7, 180},   {8, 9, 135},   {10, 11, 90},  {12, 12, 135},
        {13, 17, 180}, {18, 18, 225}, {19, 20, 270}, {21, 22, 225}, {23, 24, 180}, {25, 25, 225},
        {26, 30, 270}, {31, 31, 315}, {32, 33, 0},   {34, 35, 315}, {36, 37, 270}, {38, 38, 315},
        {39, 43, 0},   {44, 44, 45},  {45, 46, 90},  {47, 48, 45},  {49, 50, 0},   {51, 51, 45},
        {52, 57, 0},   {58, 63, 270}, {64, 69, 180}, {70, 75, 90},  {76, 76, 0},   {77, 77, 270},
        {78, 78, 180}, {79, 79, 90}};
    int covered = 0;
    for (const AngleCase& row : table) {
        for (int i = row.first; i <= row.last; ++i, ++covered)
            EXPECT_EQ(ChessAngle[i], row.yaw) << "cell " << i;
    }
    // Catches a row dropped from the table above, which would otherwise leave its cells unchecked
    // without a failure.
    EXPECT_EQ(covered, 80);
}

TEST(ChessAngle, ChessYawCoversEveryCellWithoutReadingPastTheTable) {
    for (int cell = 0; cell < kFirstAirportCell; ++cell)
        EXPECT_EQ(ChessYaw(cell), ChessAngle[cell]) << "cell " << cell;
    // ChessAngle ends before the airports, so their facing comes from kAirportAngle, indexed by
    // colour. Values that are not cells give 0.
    for (PlayerColor c = 0; c < kColors; ++c)
        EXPECT_EQ(ChessYaw(movingOrder[c][kRouteAirport]), kAirportAngle[c]);
    EXPECT_EQ(ChessYaw(kNoCell), 0.0f);
    EXPECT_EQ(ChessYaw(kBoardCells), 0.0f);
}

// The cells a colour can stand on are exactly the shared track and the cells of its own route,
// and stepping on from any of them stays among them: the routes never lead a piece into
// another colour's cells.
TEST(Route, CanStandOnIsTheTrackAndTheColoursOwnRouteAndStepsStayInside) {
    for (PlayerColor c = 0; c < kColors; ++c) {
        const Route& r = movingOrder[c];
        std::array<bool, kBoardCells> own{};
        for (int cell = 0; cell < kTrackCells; ++cell)
            own[cell] = true;
        own[r[kRouteAirport]] = own[r[kRouteTakeOff]] = true;
        for (int cell = r[kRouteFirstHome]; cell <= r[kRouteFinal]; ++cell)
            own[cell] = true;
        int count = 0;
        // Starts below 0 and runs past the last cell to cover numbers that are no cell. IsCell has
        // to come first in the condition, because it keeps own from being indexed out of bounds.
        for (int cell = -2; cell < kBoardCells + 2; ++cell) {
            const bool expected = IsCell(cell) && own[cell];
            EXPECT_EQ(CanStandOn(c, cell), expected) << kColorLabel[c] << " cell " << cell;
            if (!expected) continue;
            ++count;
            EXPECT_TRUE(CanStandOn(c, NextPosition(c, cell))) << kColorLabel[c] << " from " << cell;
            // Stepping back from the track stays on the track; it never leads into a home column,
            // a take-off cell or an airport.
            if (cell < kTrackCells) {
                EXPECT_LT(BackPosition(c, cell), kTrackCells);
            }
        }
        // 52 track cells, the airport and take-off cells, and the six home cells make 60.
        EXPECT_EQ(count, kTrackCells + 2 + 6) << kColorLabel[c];
    }
    // Cell 0 is open to every real colour, so a false here can only come from the colour being out
    // of range.
    EXPECT_FALSE(CanStandOn(-1, 0));
    EXPECT_FALSE(CanStandOn(kColors, 0));
}

TEST(Route, NextAndBackPositionAtTheEdges) {
    for (PlayerColor c = 0; c < kColors; ++c) {
        const Route& r = movingOrder[c];
        // The plain wrap holds for all four colours because cell 51 is nobody's home entrance and
        // cell 0 is nobody's start.
        EXPECT_EQ(NextPosition(c, 51), 0);
        EXPECT_EQ(BackPosition(c, 0), 51);
        EXPECT_EQ(NextPosition(c, r[kRouteAirport]), r[kRouteTakeOff]);
        EXPECT_EQ(NextPosition(c, r[kRouteTakeOff]), r[kRouteStart]);
        EXPECT_EQ(NextPosition(c, r[kRouteHomeEntrance]), r[kRouteFirstHome]);
        // The final cell leads to itself, so stepping on from it is harmless to the caller and
        // never leaves the route. The start cell does the same for stepping back.
        EXPECT_EQ(NextPosition(c, r[kRouteFinal]), r[kRouteFinal]);
        EXPECT_EQ(BackPosition(c, r[kRouteStart]), r[kRouteStart]);
        EXPECT_EQ(BackPosition(c, r[kRouteStart] + 1), r[kRouteStart]);
        EXPECT_EQ(NextPosition(c, r[kRouteFirstHome] + 4), r[kRouteFinal]);
    }
    EXPECT_EQ(NextPosition(0, 28), 52);
    EXPECT_EQ(NextPosition(3, 41), 70);
    EXPECT_EQ(NextPosition(3, 28), 29);  // another colour's entrance is plain track
}

TEST(Route, EachColourWalksFiftySixStepsFromTakeOffToFinalThroughEveryTrackCell) {
    for (PlayerColor c = 0; c < kColors; ++c) {
        const Route& r = movingOrder[c];
        int p = r[kRouteTakeOff], steps = 0, track = 0, homeEntranceAt = -1;
        // The limit of 100 ends the walk if the route never reaches the final cell, so a broken
        // table fails the checks below instead of hanging the test.
        while (p != r[kRouteFinal] && steps < 100) {
            p = NextPosition(c, p);
            ++steps;
            if (p < kTrackCells) ++track;
            if (p == r[kRouteHomeEntrance]) homeEntranceAt = steps;
        }
        // One step from take-off to the start cell, 49 to the home entrance and 6 to the final
        // cell make 56. Red enters at 31 and walks 31 to 51 and then 0 to 28, which is 21 + 29 =
        // 50 track cells.
        EXPECT_EQ(steps, 56) << kColorLabel[c];
        EXPECT_EQ(track, 50);  // start cell to home entrance: 49 steps, 50 cells
        EXPECT_EQ(homeEntranceAt, 50);
    }
}

TEST(Route, FlyPathSkipsTwelveStepsAndCrossesTheThirdCellOfAnotherHomeColumn) {
    // The crossed column belongs to the colour two further on, (c + 2) % 4.
    const int crossed[] = {2, 3, 0, 1};  // Red crosses Blue's column, Green Yellow's, ...
    for (PlayerColor c = 0; c < kColors; ++c) {
        const Route& r = movingOrder[c];
        int p = r[kRouteFlyStart], steps = 0;
        // The limit of 60 is more than a full lap of 52, so it cannot cut off a walk that would
        // still arrive.
        while (p != r[kRouteFlyEnd] && steps < 60) {
            p = NextPosition(c, p);
            ++steps;
        }
        EXPECT_EQ(steps, 12) << kColorLabel[c];
        EXPECT_EQ(r[kRouteFlyMid], movingOrder[crossed[c]][kRouteFirstHome] + 2);
    }
}

// The target is (cell + 4) % 52. Track colours repeat every four cells and 52 is a multiple of 4,
// so a jump keeps the colour even across the wrap: cells 48 and 0 are both Red, 51 and 3 both
// Green.
TEST(Route, JumpGoesFourCellsOnAndWrapsRoundTheTrack) {
    EXPECT_EQ(JumpTarget(12), 16);
    EXPECT_EQ(JumpTarget(44), 48);
    EXPECT_EQ(JumpTarget(47), 51);
    EXPECT_EQ(JumpTarget(48), 0);
    EXPECT_EQ(JumpTarget(51), 3);
}

}  // namespace
}  // namespace skyrace::core
