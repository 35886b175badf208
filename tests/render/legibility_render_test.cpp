// What a player must be able to read on the drawn board: the route in the dark themes (empty
// track cells stand out from the plate and keep their colours), the stack count badges at
// 1280 x 720 (large enough, inside their cell, a different picture for 2, 3 and 4), and the
// colour-blind marks on the pieces.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "core/board.hpp"
#include "core/chess_info.hpp"
#include "core/player_control.hpp"
#include "platform/camera.hpp"
#include "presentation/board_art.hpp"
#include "tests/render/render_fixture.hpp"

namespace skyrace::render_test {
namespace {

/// Mean luminance of the top middle of every empty track cell, how many of them show their
/// own colour, and the mean luminance of the plate in the four open squares of the board.
struct RouteContrast {
    float cells = 0.0f;
    float plate = 0.0f;
    int coloured = 0;
    int empty = 0;
};

RouteContrast MeasureRoute(const DrawnBoard& b) {
    const core::BoardInfo& board = b.window->scene().match->board.board;
    RouteContrast r;
    for (int cell = 0; cell < core::kTrackCells; ++cell) {
        const core::RoadInfo& road = board.roads[cell];
        if (road.numberOfChess() > 0) continue;
        const glm::vec3 p = road.ChessPosition(0);
        const glm::vec3 px = b.AtWorld({p.x, 0.45f, p.z});
        r.cells += Luminance(px);
        r.coloured += Dominant(px, road.elementColor) ? 1 : 0;
        ++r.empty;
    }
    r.cells /= static_cast<float>(r.empty);
    int n = 0;
    for (float x : {-3.2f, 3.2f}) {
        for (float z : {-3.2f, 3.2f}) {
            r.plate += Luminance(b.AtWorld({x, 0.3f, z}));
            ++n;
        }
    }
    r.plate /= static_cast<float>(n);
    return r;
}

TEST(Legibility, DarkThemesKeepTheRouteReadable) {
    // The empty cells are dim but clearly brighter than the dark plate between them, and each
    // still shows its own colour; the light themes' cells are darker than their white plate.
    for (int theme : {2, 3}) {
        DrawnBoard& b = Board(theme);
        ASSERT_NE(b.window, nullptr);
        const RouteContrast r = MeasureRoute(b);
        EXPECT_GT(r.cells, 0.08f) << "theme " << theme;
        EXPECT_GT(r.cells, 3.0f * r.plate)
            << "theme " << theme << ": cells " << r.cells << ", plate " << r.plate;
        EXPECT_EQ(r.coloured, r.empty) << "theme " << theme;
    }
    for (int theme : {0, 1}) {
        const RouteContrast r = MeasureRoute(Board(theme));
        EXPECT_LT(r.cells, 0.8f * r.plate) << "theme " << theme;
        EXPECT_EQ(r.coloured, r.empty) << "theme " << theme;
    }
}

/// The pixels of one stack's count badge, found by drawing the frame with and without it.
struct Badge {
    int width = 0, height = 0;    // of the box round every pixel the badge changes
    std::vector<glm::ivec2> ink;  // dark pixels inside the badge, relative to its box
    /// Ink pixels in each quarter of the box: upper left, upper right, lower left, lower right.
    std::array<int, 4> quarters{};
};

/// The pixels that differ between two pictures of the same scene: their box and count.
struct Change {
    glm::ivec2 lo{INT32_MAX}, hi{-1};
    int count = 0;
};

Change Compare(const platform::Image& a, const platform::Image& b) {
    Change c;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (glm::length(glm::vec3(a.At(x, y)) - glm::vec3(b.At(x, y))) > 0.08f) {
                c.lo = glm::min(c.lo, glm::ivec2(x, y));
                c.hi = glm::max(c.hi, glm::ivec2(x, y));
                ++c.count;
            }
        }
    }
    return c;
}

/// Draws `window` with the stack of `piece` showing `number` on its badge, and without.
Badge DrawBadge(app::BoardWindow& window, core::ChessInfo& top, int number) {
    const int shown = top.displayNumber();
    top.DisplayNumber(1);
    window.Frame();
    const platform::Image without = window.ReadPixels();
    top.DisplayNumber(number);
    window.Frame();
    const platform::Image with = window.ReadPixels();
    top.DisplayNumber(shown);
    const Change change = Compare(without, with);
    const glm::ivec2 lo = change.lo, hi = change.hi;
    Badge b;
    if (hi.x < 0) return b;
    b.width = hi.x - lo.x + 1;
    b.height = hi.y - lo.y + 1;
    // Ink: dark pixels well inside the disc (the dark ring round it left out).
    const glm::vec2 centre = glm::vec2(lo + hi) * 0.5f;
    const float inner = 0.36f * static_cast<float>(std::min(b.width, b.height));
    for (int y = lo.y; y <= hi.y; ++y) {
        for (int x = lo.x; x <= hi.x; ++x) {
            const glm::vec2 d = glm::vec2(x, y) - centre;
            if (glm::length(d) > inner || Luminance(glm::vec3(with.At(x, y))) > 0.4f) continue;
            b.ink.emplace_back(x - lo.x, y - lo.y);
            b.quarters[(d.y > 0 ? 2 : 0) + (d.x > 0 ? 1 : 0)] += 1;
        }
    }
    return b;
}

/// Pixels in one ink set and not the other.
int InkDifference(const Badge& a, const Badge& b) {
    const std::set<std::pair<int, int>> sa = [&] {
        std::set<std::pair<int, int>> s;
        for (glm::ivec2 p : a.ink)
            s.emplace(p.x, p.y);
        return s;
    }();
    std::set<std::pair<int, int>> sb;
    for (glm::ivec2 p : b.ink)
        sb.emplace(p.x, p.y);
    int differ = 0;
    for (const auto& p : sa)
        differ += sb.contains(p) ? 0 : 1;
    for (const auto& p : sb)
        differ += sa.contains(p) ? 0 : 1;
    return differ;
}

struct ViewCase {
    const char* name;
    int theme;
    float yaw;    // of the camera pivot; 180 is the home view
    float pitch;  // of the camera, degrees down
};

class BadgeLegibility : public ::testing::TestWithParam<ViewCase> {};

TEST_P(BadgeLegibility, NumbersAreLargeUprightDistinctAndInsideTheirCell) {
    const ViewCase& c = GetParam();
    auto window = app::BoardWindow::Open(TestWindow(c.theme));
    ASSERT_NE(window, nullptr);
    presentation::BoardScene& scene = window->scene();
    scene.pivot.SetLocalRotation(platform::Yaw(c.yaw));
    const float pitch = glm::radians(c.pitch);
    platform::Node& cam = scene.camera.node();
    cam.SetLocalPosition({0.0f, presentation::kHomeDistance * std::sin(pitch),
                          -presentation::kHomeDistance * std::cos(pitch)});
    platform::LookAt(cam, scene.pivot.WorldPosition());
    // The top piece of Green's stack of three on cell 12.
    core::ChessInfo& top = *scene.match->control.player[1]->chess[2];
    Badge badges[3];
    for (int n = 2; n <= 4; ++n) {
        Badge& b = badges[n - 2];
        b = DrawBadge(*window, top, n);
        // About 12 pixels across before; now at least 22 (the home view shows it at about 26).
        EXPECT_GE(b.width, 22) << n;
        EXPECT_GE(b.height, 22) << n;
        EXPECT_LE(std::abs(b.width - b.height), 3) << n << ": a round badge, seen face on";
        // The digit covers a good share of the disc.
        EXPECT_GE(static_cast<int>(b.ink.size()), 40) << n;
    }
    // A 2 reads the right way round: its upper stroke on the right, its lower one on the left.
    const Badge& two = badges[0];
    EXPECT_GT(two.quarters[1], two.quarters[0]) << "upper right against upper left";
    EXPECT_GT(two.quarters[2], two.quarters[3]) << "lower left against lower right";
    // 2, 3 and 4 differ in many pixels.
    EXPECT_GE(InkDifference(badges[0], badges[1]), 20);
    EXPECT_GE(InkDifference(badges[1], badges[2]), 20);
    EXPECT_GE(InkDifference(badges[0], badges[2]), 20);
    // The badge stays inside the cell: its middle is no further from the piece than the cell's
    // half width less the badge's own half size.
    const glm::vec3 label = top.node().Find("Label")->WorldPosition();
    const glm::vec3 piece = top.node().WorldPosition();
    EXPECT_LE(glm::distance(glm::vec2(label.x, label.z), glm::vec2(piece.x, piece.z)) +
                  0.5f * presentation::kBadgeSize,
              0.9f);
}

INSTANTIATE_TEST_SUITE_P(Views, BadgeLegibility,
                         ::testing::Values(ViewCase{"HomeLight", 0, 180.0f, 55.0f},
                                           ViewCase{"HomeDark", 2, 180.0f, 55.0f},
                                           ViewCase{"FromTheLeft", 1, 90.0f, 55.0f},
                                           ViewCase{"FromBehind", 3, 0.0f, 55.0f},
                                           ViewCase{"LowFromTheRight", 0, 270.0f, 51.0f},
                                           ViewCase{"FromAbove", 0, 180.0f, 85.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Legibility, EveryColoursPiecesShowTheirMarkInEveryTheme) {
    for (int theme = 0; theme <= 3; ++theme) {
        auto window = app::BoardWindow::Open(TestWindow(theme));
        ASSERT_NE(window, nullptr);
        presentation::BoardScene& scene = window->scene();
        ASSERT_TRUE(scene.colourMarks);  // on by default
        window->Frame();
        const platform::Image marked = window->ReadPixels();
        scene.colourMarks = false;
        window->Frame();
        const platform::Image plain = window->ReadPixels();
        // A single piece of each colour, on the track, a home column, a take-off cell and in
        // an airport: the mark changes a patch of pixels on its top.
        for (const auto& [colour, piece] : {std::pair{0, 2}, {1, 3}, {2, 1}, {3, 0}}) {
            const glm::vec3 top = scene.Piece(colour, piece).WorldPosition();
            const glm::vec3 s = scene.camera.WorldToScreenPoint(top);
            int changed = 0;
            for (int dy = -16; dy <= 16; ++dy) {
                for (int dx = -16; dx <= 16; ++dx) {
                    const int x = static_cast<int>(s.x) + dx;
                    const int y = marked.height - 1 - static_cast<int>(s.y) + dy;
                    changed +=
                        glm::length(glm::vec3(marked.At(x, y)) - glm::vec3(plain.At(x, y))) > 0.25f
                            ? 1
                            : 0;
                }
            }
            EXPECT_GE(changed, 40) << "theme " << theme << ", colour " << colour;
        }
    }
}

}  // namespace
}  // namespace skyrace::render_test
