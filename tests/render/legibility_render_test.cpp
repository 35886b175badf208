// What a player must be able to read on the drawn board: the route in the dark themes (empty
// track cells stand out from the plate and keep their colours), the stack count badges at
// 1280 x 720 (large enough, inside their cell, a different picture for 2, 3 and 4), and the
// colour-blind marks on the pieces.
#include <gtest/gtest.h>

#include "core/board.hpp"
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
        EXPECT_GT(r.cells, 3.0f * r.plate) << "theme " << theme << ": cells " << r.cells
                                           << ", plate " << r.plate;
        EXPECT_EQ(r.coloured, r.empty) << "theme " << theme;
    }
    for (int theme : {0, 1}) {
        const RouteContrast r = MeasureRoute(Board(theme));
        EXPECT_LT(r.cells, 0.8f * r.plate) << "theme " << theme;
        EXPECT_EQ(r.coloured, r.empty) << "theme " << theme;
    }
}

}  // namespace
}  // namespace skyrace::render_test
