// Drawing beyond the board: the die under each roll's final rotation shows that face to a
// camera in front of it, many small lights at once each light their own cell, and widgets and
// text come out in their colours and tints.
#include <gtest/gtest.h>

#include <string>

#include "presentation/art_ids.hpp"
#include "presentation/dice_display.hpp"
#include "tests/render/render_fixture.hpp"

namespace skyrace::render_test {
namespace {

using platform::Node;

class DieView : public ::testing::TestWithParam<int> {};

TEST_P(DieView, TheFinalRotationShowsTheFace) {
    DrawnBoard& b = Board(0);
    ASSERT_NE(b.window, nullptr);
    // A scene of its own: a die 5 units in front of a camera looking along +z, flat light.
    Node root("Die Scene");
    Node& camNode = root.AddChild("Camera");
    auto& camera = camNode.AddBehaviour<platform::Camera>();
    camera.fieldOfView = 20.0f;
    camera.SetScreenSize(kWidth, kHeight);
    Node& die = root.AddChild("Die");
    die.SetLocalPosition({0, 0, 5});
    die.SetLocalEuler(presentation::DiceDisplay::PhaseAngle[GetParam() - 1]);
    die.render.shape = presentation::art::kShapeDie;
    die.render.material = presentation::art::kMaterialDie;
    platform::Environment env;
    env.ambient = glm::vec3(1.0f);
    env.clearColour = {0, 0, 1, 1};
    auto& r = b.window->renderer();
    r.BeginFrame(kWidth, kHeight);
    r.DrawScene(root, camera, env, true);
    const platform::Image img = r.ReadPixels();
    const auto at = [&](glm::vec3 local) {
        // A point on the die's front face (z = -0.5 in view), by offsets on that face.
        const glm::vec3 s = camera.WorldToScreenPoint(glm::vec3(0, 0, 5) + local);
        return glm::vec3(img.At(static_cast<int>(s.x), img.height - 1 - static_cast<int>(s.y)));
    };
    const glm::vec3 centre = at({0, 0, -0.5f});
    const int face = GetParam();
    if (face == 1) {
        EXPECT_TRUE(Dominant(centre, 0)) << "face 1's one pip is red";
    } else if (face % 2 == 1) {
        EXPECT_LT(Luminance(centre), 0.35f) << "odd faces have a middle pip";
    } else {
        EXPECT_GT(Luminance(centre), 0.7f) << "even faces have none";
    }
    // Every face but 1 has pips on one diagonal's corners; the 2-face's pips sit on one of the
    // two diagonals, so at least two of the four corner spots are dark.
    int darkCorners = 0;
    for (glm::vec2 c : {glm::vec2(-0.25f, -0.25f), glm::vec2(0.25f, -0.25f),
                        glm::vec2(-0.25f, 0.25f), glm::vec2(0.25f, 0.25f)}) {
        darkCorners += Luminance(at({c.x, c.y, -0.5f})) < 0.45f ? 1 : 0;
    }
    const int expected = face == 1 ? 0 : face <= 3 ? 2 : 4;
    EXPECT_EQ(darkCorners, expected);
}

INSTANTIATE_TEST_SUITE_P(Faces, DieView, ::testing::Range(1, 7),
                         [](const auto& info) { return "Face" + std::to_string(info.param); });

TEST(ManyLights, EightyCellLightsEachLightTheirCell) {
    DrawnBoard& b = Board(2);
    ASSERT_NE(b.window, nullptr);
    presentation::BoardScene& scene = b.window->scene();
    for (platform::Light* l : scene.lights->boardLight())
        l->enabled = true;
    b.window->Frame();
    const platform::Image img = b.window->ReadPixels();
    EXPECT_GE(b.window->renderer().stats().lightsShining, 80);
    const core::BoardInfo& board = scene.match->board.board;
    // Compared with the first picture, where only the cells that hold pieces were lit.
    const auto luminance = [&](const platform::Image& pic, int cell) {
        const glm::vec3 p = board.roads[cell].ChessPosition(0) + glm::vec3(0, -0.2f, 0.3f);
        const glm::vec3 s = scene.camera.WorldToScreenPoint(p);
        return Luminance(
            glm::vec3(pic.At(static_cast<int>(s.x), pic.height - 1 - static_cast<int>(s.y))));
    };
    for (int cell = 0; cell < 52; cell += 3) {
        if (board.roads[cell].numberOfChess() > 0) continue;
        EXPECT_GT(luminance(img, cell), 2.0f * luminance(b.picture, cell) + 0.03f)
            << "cell " << cell;
    }
    scene.lights->UpdateLighting(board);  // back to the cells that hold pieces
}

TEST(WidgetDrawing, ButtonsShowTheirTintAndLabelsTheirText) {
    DrawnBoard& b = Board(0);
    ASSERT_NE(b.window, nullptr);
    Node& ui = b.window->scene().uiRoot;
    Node& panel = ui.AddChild("Test Panel");
    auto& button = panel.AddBehaviour<platform::UIButton>();
    button.colour = {1.0f, 0.2f, 0.2f, 1.0f};
    button.anchorMin = button.anchorMax = button.pivot = {0.0f, 0.0f};
    button.position = {20, 20};
    button.size = {200, 120};
    auto& label = panel.AddChild("Text").AddBehaviour<platform::UILabel>();
    label.text = "88";
    label.fontSize = 100.0f;
    label.colour = {0.0f, 0.0f, 0.0f, 1.0f};
    label.anchorMin = {0, 0};
    label.anchorMax = {1, 1};
    label.size = {0, 0};
    const auto frame = [&] {
        b.window->Frame();
        return b.window->ReadPixels();
    };
    const auto mean = [&](const platform::Image& img, const platform::ScreenRect& r) {
        glm::vec3 sum(0.0f);
        int n = 0;
        for (int y = static_cast<int>(r.min.y); y < static_cast<int>(r.max.y); ++y) {
            for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.max.x); ++x, ++n) {
                sum += glm::vec3(img.At(x, img.height - 1 - y));
            }
        }
        return sum / static_cast<float>(std::max(n, 1));
    };
    const platform::Image normal = frame();
    const platform::ScreenRect r = button.rect();
    const glm::vec3 corner = glm::vec3(normal.At(
        static_cast<int>(r.min.x) + 3, normal.height - 1 - static_cast<int>(r.min.y) - 3));
    EXPECT_TRUE(Dominant(corner, 0));
    // The text darkens the middle of the button: glyphs were drawn.
    EXPECT_LT(
        Luminance(mean(normal, {r.centre() - glm::vec2(40, 30), r.centre() + glm::vec2(40, 30)})),
        0.8f * Luminance(corner));
    button.interactable = false;
    const platform::Image dimmed = frame();
    const glm::vec3 dimCorner = glm::vec3(dimmed.At(
        static_cast<int>(r.min.x) + 3, dimmed.height - 1 - static_cast<int>(r.min.y) - 3));
    EXPECT_LT(dimCorner.r, corner.r - 0.2f) << "the dimmed tint shows";
    ui.DestroyChild(panel);
}

}  // namespace
}  // namespace skyrace::render_test

namespace skyrace::render_test {
namespace {

TEST(GlesContext, TheSameShadersDrawTheBoardOnOpenGlEs) {
    app::BoardWindowOptions o = TestWindow(0);
    o.preferGles = true;
    auto window = app::BoardWindow::Open(o);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->renderer().gles());
    window->Frame();
    DrawnBoard es{std::move(window), {}};
    es.picture = es.window->ReadPixels();
    const presentation::BoardScene& scene = es.window->scene();
    // Red's piece on its home column, seen on its camera-facing side as the desktop test does.
    const platform::Node& piece = scene.Piece(0, 2);
    glm::vec3 toCamera = scene.camera.node().WorldPosition() - piece.WorldPosition();
    toCamera.y = 0.0f;
    const glm::vec3 side =
        piece.WorldPosition() + glm::normalize(toCamera) * 0.36f - glm::vec3(0, 0.015f, 0);
    EXPECT_TRUE(Dominant(es.AtWorld(side), 0));
}

}  // namespace
}  // namespace skyrace::render_test
