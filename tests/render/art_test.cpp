// The board's procedural meshes and pictures: closed outward-facing solids, pieces that stack
// 0.375 apart without overlapping, tiles at the height pieces stand on, a die whose face for
// each roll turns to the viewer under the die view's rotation table.
#include <gtest/gtest.h>

#include <string>

#include "core/board.hpp"
#include "platform/scene.hpp"
#include "presentation/board_art.hpp"
#include "presentation/dice_display.hpp"

namespace skyrace::presentation {
namespace {

/// Signed volume of a triangle mesh: positive when it is closed and its faces point outwards.
float SignedVolume(const platform::MeshData& m) {
    double v = 0.0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const glm::vec3 a = m.vertices[m.indices[i]].position;
        const glm::vec3 b = m.vertices[m.indices[i + 1]].position;
        const glm::vec3 c = m.vertices[m.indices[i + 2]].position;
        v += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

TEST(Art, RoundedBoxIsClosedOutwardAndSlightlySmallerThanItsBox) {
    platform::MeshData m;
    platform::AddRoundedBox(m, {0, 0, 0}, {2, 1, 3}, 0.2f, 3);
    const float v = SignedVolume(m);
    // 6 less the rounded-off edges and corners (about 0.195 for this bevel).
    EXPECT_GT(v, 5.75f);
    EXPECT_LT(v, 5.85f);
    EXPECT_NEAR(m.Max().x, 1.0f, 1e-5f);
    EXPECT_NEAR(m.Min().y, -0.5f, 1e-5f);
}

class ElementMesh : public ::testing::TestWithParam<int> {};

TEST_P(ElementMesh, IsSolidAndNoHigherThanWherePiecesStand) {
    const platform::MeshData m = MakeElementMesh(GetParam());
    ASSERT_FALSE(m.indices.empty());
    EXPECT_GT(SignedVolume(m), 0.0f);
    // Pieces' bases are 0.2 below their reference height 0.65.
    EXPECT_LE(m.Max().y + (GetParam() == core::kFlyPath ? 0.5f : 0.0f), 0.65f - 0.2f + 0.1f);
    EXPECT_GE(m.Max().y + (GetParam() == core::kFlyPath ? 0.5f : 0.0f), kTileTop);
}

INSTANTIATE_TEST_SUITE_P(ElementTypes, ElementMesh, ::testing::Range(1, 8), [](const auto& info) {
    return std::string(core::kShapeName[info.param]);
});

TEST(Art, PiecesFitTheirStackSpacingAndStandOnTheTiles) {
    const platform::MeshData m = MakeChessMesh();
    EXPECT_NEAR(m.Min().y, -0.2f, 1e-4f);
    EXPECT_LE(m.Max().y - m.Min().y, 0.375f);
    EXPECT_NEAR(0.65f + m.Min().y, kTileTop, 1e-4f);
    EXPECT_GT(SignedVolume(m), 0.0f);
}

class DieFace : public ::testing::TestWithParam<int> {};

TEST_P(DieFace, TheRollsRotationTurnsTheFaceToTheViewer) {
    // The die view's final rotation per face (x, y, z degrees).
    const int face = GetParam();
    const glm::vec3 turned =
        platform::QuatFromEuler(DiceDisplay::PhaseAngle[face - 1]) * DieFaceNormal(face);
    EXPECT_NEAR(glm::length(turned - glm::vec3(0, 0, -1)), 0.0f, 1e-5f);
    // The mesh's vertices on that side map into that face's cell of the picture.
    const platform::MeshData m = MakeDieMesh();
    const glm::vec2 cell((face - 1) % 3, (face - 1) / 3);
    int onSide = 0;
    for (const platform::Vertex& v : m.vertices) {
        if (glm::dot(v.normal, DieFaceNormal(face)) < 0.999f) continue;
        ++onSide;
        const glm::vec2 c = glm::floor(v.uv * glm::vec2(3, 2));
        EXPECT_EQ(c, cell) << "uv " << v.uv.x << " " << v.uv.y;
    }
    EXPECT_GE(onSide, 4);
}

INSTANTIATE_TEST_SUITE_P(Faces, DieFace, ::testing::Range(1, 7),
                         [](const auto& info) { return "Face" + std::to_string(info.param); });

TEST(Art, DieFacesShowTheirNumberOfPips) {
    // Count dark or red pip pixels on each face's cell of the picture: more pips, more ink.
    const platform::Image img = MakeDieTexture();
    float previous = 0.0f;
    for (int face = 2; face <= 6; ++face) {
        int ink = 0;
        const int x0 = (face - 1) % 3 * 128, y0 = (face - 1) / 3 * 128;
        for (int y = y0; y < y0 + 128; ++y) {
            for (int x = x0; x < x0 + 128; ++x)
                ink += img.At(x, y).b < 0.5f ? 1 : 0;
        }
        EXPECT_GT(static_cast<float>(ink), previous * 1.1f) << "face " << face;
        previous = static_cast<float>(ink);
    }
}

}  // namespace
}  // namespace skyrace::presentation
