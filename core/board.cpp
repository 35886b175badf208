/*
 * Expands two tables of runs into one scene node per cell and answers where, and at what yaw, a
 * piece stands on each cell. MakeBoard::Create first places all the nodes, then names and paints
 * them and lets each RoadInfo record its reference point, and last adds the fly-path graphics over
 * cells that already have positions. ReBuildGameBoard afterwards changes materials only.
 * ChessPosition depends on what Create and AddChessPosition stored, while the yaw functions and
 * CanStandOn need nothing but the cell number.
 */
#include "core/board.hpp"

#include <string>

#include "core/render_ids.hpp"

namespace skyrace::core {

namespace {

// A run of cells placed one unit apart from (x, z) in steps of (dx, dz).
struct Run {
    // Cell first + k takes place k of the run. The two tables together must cover 0..83 without a
    // gap, because Create dereferences the node of every cell afterwards.
    int first, count, type;
    // (x, z) is the place of the first cell and (dx, dz) the step to the next: the run starting at
    // cell 0 puts cells 0..4 at x = 2, 1, 0, -1, -2 with z = -7.5.
    float x, z, dx, dz, yaw;
};

// The shared track, cells 0..51 in index order.
constexpr std::array<Run, 28> kTrack = {{
    {0, 5, kStraight, 2, -7.5f, -1, 0, 90},   {5, 1, kCorner, -3.5f, -7.5f, 0, 0, 90},
    {6, 2, kStraight, -3.5f, -6, 0, 1, 0},    {8, 1, kCorner, -3.5f, -3.5f, 0, 0, 180},
    {9, 1, kCorner, -3.5f, -3.5f, 0, 0, 0},   {10, 2, kStraight, -5, -3.5f, -1, 0, 90},
    {12, 1, kCorner, -7.5f, -3.5f, 0, 0, 90}, {13, 5, kStraight, -7.5f, -2, 0, 1, 0},
    {18, 1, kCorner, -7.5f, 3.5f, 0, 0, 180}, {19, 2, kStraight, -6, 3.5f, 1, 0, 90},
    {21, 1, kCorner, -3.5f, 3.5f, 0, 0, 270}, {22, 1, kCorner, -3.5f, 3.5f, 0, 0, 90},
    {23, 2, kStraight, -3.5f, 5, 0, 1, 0},    {25, 1, kCorner, -3.5f, 7.5f, 0, 0, 180},
    {26, 5, kStraight, -2, 7.5f, 1, 0, 90},   {31, 1, kCorner, 3.5f, 7.5f, 0, 0, 270},
    {32, 2, kStraight, 3.5f, 6, 0, -1, 0},    {34, 1, kCorner, 3.5f, 3.5f, 0, 0, 0},
    {35, 1, kCorner, 3.5f, 3.5f, 0, 0, 180},  {36, 2, kStraight, 5, 3.5f, 1, 0, 90},
    {38, 1, kCorner, 7.5f, 3.5f, 0, 0, 270},  {39, 5, kStraight, 7.5f, 2, 0, -1, 0},
    {44, 1, kCorner, 7.5f, -3.5f, 0, 0, 0},   {45, 2, kStraight, 6, -3.5f, -1, 0, 90},
    {47, 1, kCorner, 3.5f, -3.5f, 0, 0, 90},  {48, 1, kCorner, 3.5f, -3.5f, 0, 0, 270},
    {49, 2, kStraight, 3.5f, -5, 0, -1, 0},   {51, 1, kCorner, 3.5f, -7.5f, 0, 0, 0},
}};

// Cells 52..83 (their colours come from CellColor).
constexpr std::array<Run, 16> kOthers = {{
    {52, 5, kHomeColumn, 0, 6, 0, -1, 90},
    {57, 1, kFinal, 0, 0.09f, 0, 0, 225},
    {58, 5, kHomeColumn, -6, 0, 1, 0, 0},
    {63, 1, kFinal, -0.09f, 0, 0, 0, 135},
    {64, 5, kHomeColumn, 0, -6, 0, 1, 90},
    {69, 1, kFinal, 0, -0.09f, 0, 0, 45},
    {70, 5, kHomeColumn, 6, 0, -1, 0, 0},
    {75, 1, kFinal, 0.09f, 0, 0, 0, 315},
    {76, 1, kTakeOff, 4, 8.5f, 0, 0, 0},
    {77, 1, kTakeOff, -8.5f, 4, 0, 0, 270},
    {78, 1, kTakeOff, -4, -8.5f, 0, 0, 180},
    {79, 1, kTakeOff, 8.5f, -4, 0, 0, 90},
    {80, 1, kAirport, 6.7f, 6.7f, 0, 0, 0},
    {81, 1, kAirport, -6.7f, 6.7f, 0, 0, 0},
    {82, 1, kAirport, -6.7f, -6.7f, 0, 0, 0},
    {83, 1, kAirport, 6.7f, -6.7f, 0, 0, 0},
}};

// Fly-path graphic yaw per colour (placed over the colour's flypath mid cell).
constexpr std::array<float, kColors> kPathYaw = {270, 180, 90, 0};

// The offset is in the cell's own frame, so the cell's yaw turns it. Cells 8 and 9 share the point
// (-3.5, -3.5) with yaws 180 and 0, which puts their reference points at (-3.09, -3.9) and (-3.91,
// -3.1) on the board and keeps their stacks apart.
glm::vec3 ReferenceOffset(int type) {
    switch (type) {
        case kTakeOff:
        case kStraight:
        case kHomeColumn:
            return {0.0f, 0.65f, 0.0f};
        case kCorner:
            return {-0.41f, 0.65f, 0.4f};
        case kFinal:
            return {0.53f, 0.65f, -0.53f};
        default:
            return {0.0f, 0.0f, 0.0f};
    }
}

// Airport slot offsets by slot; any slot other than 1..3 uses slot 0's.
constexpr std::array<glm::vec3, 4> kAirportSlot = {{
    {0.89f, 0.65f, 0.88f},
    {-0.85f, 0.65f, 0.88f},
    {0.89f, 0.65f, -0.865f},
    {-0.85f, 0.65f, -0.865f},
}};

}  // namespace

const std::array<float, 80> ChessAngle = [] {
    std::array<float, 80> a{};
    // Both ends are inclusive. The calls below cover 0..79 without a gap; a cell left out would
    // keep yaw 0 from the zeroed array.
    auto fill = [&a](int from, int to, float yaw) {
        for (int i = from; i <= to; ++i)
            a[i] = yaw;
    };
    fill(0, 4, 90), fill(5, 5, 135), fill(6, 7, 180), fill(8, 9, 135), fill(10, 11, 90);
    fill(12, 12, 135), fill(13, 17, 180), fill(18, 18, 225), fill(19, 20, 270);
    fill(21, 22, 225), fill(23, 24, 180), fill(25, 25, 225), fill(26, 30, 270);
    fill(31, 31, 315), fill(32, 33, 0), fill(34, 35, 315), fill(36, 37, 270);
    fill(38, 38, 315), fill(39, 43, 0), fill(44, 44, 45), fill(45, 46, 90), fill(47, 48, 45);
    fill(49, 50, 0), fill(51, 51, 45), fill(52, 57, 0), fill(58, 63, 270), fill(64, 69, 180);
    fill(70, 75, 90), fill(76, 76, 0), fill(77, 77, 270), fill(78, 78, 180), fill(79, 79, 90);
    return a;
}();

float ChessYaw(int cell) {
    // The table ends at cell 79, so airports are looked up by colour instead: cell 82 reads
    // kAirportAngle[2], which is 180.
    if (cell >= 0 && cell < kFirstAirportCell) return ChessAngle[cell];
    if (IsCell(cell)) return kAirportAngle[cell - kFirstAirportCell];
    return 0.0f;
}

glm::quat ChessRotation(int cell) {
    static const std::array<glm::quat, kBoardCells> kRotation = [] {
        std::array<glm::quat, kBoardCells> r{};
        for (int c = 0; c < kBoardCells; ++c)
            r[c] = platform::Yaw(ChessYaw(c));
        return r;
    }();
    return IsCell(cell) ? kRotation[cell] : platform::Yaw(ChessYaw(cell));
}

bool CanStandOn(PlayerColor color, int cell) {
    if (!IsColor(color) || !IsCell(cell)) return false;
    // Track cells are open to every colour. Beyond them the colours must match: cell 58 gives (58
    // - 52) / 6 = 1, so only colour 1 passes.
    return cell < kTrackCells || CellColor(cell) == color;
}

glm::vec3 RoadInfo::ChessPosition(int number) const {
    if (elementType == kAirport) {
        const glm::vec3 slot =
            (number >= 1 && number <= 3) ? kAirportSlot[number] : kAirportSlot[0];
        // The node's position is read on each call here, and the slot offset is added in world
        // axes, not turned by the node's rotation.
        const glm::vec3 p = node ? node->WorldPosition() : glm::vec3(0.0f);
        return p + slot;
    }
    if (SavedChessPosition == nullptr) return glm::vec3(0.0f);
    // Height comes from the slot alone, not from reference_.y: slot 0 is at 0.65 and slot 2 at
    // 0.65 + 2 * 0.375 = 1.4.
    return {reference_.x, 0.65f + 0.375f * static_cast<float>(number), reference_.z};
}

void RoadInfo::AddChessPosition() {
    if (elementType < kTakeOff || elementType > kFinal || node == nullptr) return;
    platform::Node& ref = node->AddChild("ReferencePoint");
    ref.SetLocalPosition(ReferenceOffset(elementType));
    SavedChessPosition = &ref;
    // Taken once as a world position, so the cell must have its final position and rotation before
    // this call.
    reference_ = ref.WorldPosition();
}

void MakeBoard::Create(int scheme) {
    // A second call returns before colorIndex changes, so a new scheme for a built board has to go
    // through ReBuildGameBoard.
    if (built_) return;
    built_ = true;
    colorIndex = scheme;
    auto place = [this](const Run& run) {
        for (int k = 0; k < run.count; ++k) {
            const int i = run.first + k;
            RoadInfo& road = board.roads[i];
            road.index = i;
            road.elementType = run.type;
            road.elementColor = CellColor(i);
            platform::Node& n = boardNode_.AddChild(std::string());
            n.SetLocalPosition({run.x + run.dx * static_cast<float>(k), 0.0f,
                                run.z + run.dz * static_cast<float>(k)});
            n.SetLocalRotation(platform::Yaw(run.yaw));
            road.node = &n;
        }
    };
    for (const Run& run : kTrack)
        place(run);
    for (const Run& run : kOthers)
        place(run);

    for (RoadInfo& road : board.roads) {
        platform::Node& n = *road.node;
        n.SetName(std::to_string(road.index) + "-" + std::string(kShapeName[road.elementType]) +
                  "-" + std::string(kColorLabel[road.elementColor]));
        n.SetLayer(road.elementType == kAirport ? platform::Layer::Chess
                                                : platform::Layer::Default);
        n.render.shape = road.elementType;
        n.render.material = render_ids::BoardMaterial(road.elementColor, colorIndex);
        road.AddChessPosition();
    }
    for (PlayerColor c = 0; c < kColors; ++c) {
        // The mid cell of colour 0 is 66, the third of the run that starts at (0, -6) and steps +1
        // in z, so its graphic sits at (0, 0.5, -4).
        const RoadInfo& mid = board.roads[movingOrder[c][kRouteFlyMid]];
        platform::Node& path = boardNode_.AddChild("Path-" + std::string(kColorLabel[c]));
        path.SetLayer(platform::Layer::Chess);
        path.render.shape = kFlyPath;
        path.render.material = render_ids::BoardMaterial(c, colorIndex);
        path.SetLocalPosition(mid.node->localPosition() + glm::vec3(0.0f, 0.5f, 0.0f));
        path.SetLocalRotation(platform::Yaw(kPathYaw[c]));
    }
}

void MakeBoard::ReBuildGameBoard(int scheme) {
    colorIndex = scheme;
    for (RoadInfo& road : board.roads) {
        // Nodes are null until Create has run, so an earlier call passes over them.
        if (road.node)
            road.node->render.material = render_ids::BoardMaterial(road.elementColor, scheme);
    }
    for (PlayerColor c = 0; c < kColors; ++c) {
        // No pointer to the graphics is kept. They are found by the name Create gave them, so both
        // places must build that name the same way.
        if (platform::Node* path = boardNode_.Find("Path-" + std::string(kColorLabel[c]))) {
            path->render.material = render_ids::BoardMaterial(c, scheme);
        }
    }
}

}  // namespace skyrace::core
