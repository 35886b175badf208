// The die of the match HUD drawn over the board: the face it stops on shows large in the middle
// of the screen, then small at its resting place, with the board still drawn around it.
#include <gtest/gtest.h>

#include <string>

#include "platform/frame_loop.hpp"
#include "presentation/dice_display.hpp"
#include "tests/render/render_fixture.hpp"
#include "tests/support/frame_rig.hpp"

namespace skyrace::render_test {
namespace {

/// The board of theme 0 with the die drawn over it.
struct DrawnDice : test_support::FrameRig {
    DrawnDice() : FrameRig("Root") { uiRoot.AddBehaviour<platform::UIRoot>(); }

    platform::Image Draw() {
        presentation::BoardScene& scene = board.window->scene();
        auto& r = board.window->renderer();
        r.BeginFrame(kWidth, kHeight);
        r.DrawScene(scene.root, scene.camera, scene.environment, true);
        dice.Draw(r, {kWidth, kHeight});
        return r.ReadPixels();
    }
    /// The pixel of `img` under the die's centre, and how far from it the die's edge lies.
    [[nodiscard]] glm::vec3 AtDie(const platform::Image& img, glm::vec2 offset = {}) const {
        const glm::vec3 s = dice.camera().WorldToScreenPoint(dice.die().WorldPosition());
        return glm::vec3(img.At(static_cast<int>(s.x + offset.x),
                                img.height - 1 - static_cast<int>(s.y + offset.y)));
    }
    [[nodiscard]] float HalfSizeInPixels() const {
        const glm::vec3 c = dice.camera().WorldToScreenPoint(dice.die().WorldPosition());
        const glm::vec3 e = dice.camera().WorldToScreenPoint(
            dice.die().WorldPosition() + glm::vec3(0.5f * dice.die().localScale().x, 0, 0));
        return e.x - c.x;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            loop.Frame();
    }

    DrawnBoard& board = Board(0);
    presentation::DiceDisplay dice{scheduler, uiRoot};
};

/// Face 1's one pip is red and fills its middle; face 2's middle is blank.
void ExpectFaceMiddle(glm::vec3 c, int face) {
    if (face == 1) {
        EXPECT_TRUE(Dominant(c, 0)) << c.r << " " << c.g << " " << c.b;
    } else {
        EXPECT_GT(Luminance(c), 0.7f) << c.r << " " << c.g << " " << c.b;
    }
}

class DiceOverBoard : public ::testing::TestWithParam<int> {};

TEST_P(DiceOverBoard, ShowsTheFaceLargeInTheMiddleThenSmallAtRest) {
    DrawnDice d;
    ASSERT_NE(d.board.window, nullptr);
    const int face = GetParam();
    d.dice.TargetNumber(face);
    d.dice.Roll();
    d.Frames(5);
    d.dice.StopRoll();
    d.Frames(1);
    const platform::Image large = d.Draw();
    ExpectFaceMiddle(d.AtDie(large), face);
    // Large: a fifth of the screen's height across.
    EXPECT_NEAR(d.HalfSizeInPixels() * 2.0f, kHeight * 0.2f, 1.0f);
    d.Frames(20);
    ASSERT_TRUE(d.dice.isDocked());
    const platform::Image small = d.Draw();
    ExpectFaceMiddle(d.AtDie(small), face);
    const float half = d.HalfSizeInPixels();
    EXPECT_NEAR(half * 2.0f, kHeight * 0.2f * 19.0f / 40.0f, 1.0f);
    // Beside the resting die, and where the large die was, the board shows as it was drawn.
    const glm::vec3 beside = d.AtDie(small, {-half - 6.0f, 0.0f});
    const glm::vec3 before = d.AtDie(d.board.picture, {-half - 6.0f, 0.0f});
    EXPECT_LT(glm::length(beside - before), 0.05f);
    const glm::vec3 middle(small.At(kWidth / 2, kHeight / 2));
    const glm::vec3 boardMiddle(d.board.picture.At(kWidth / 2, kHeight / 2));
    EXPECT_LT(glm::length(middle - boardMiddle), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Faces, DiceOverBoard, ::testing::Values(1, 2),
                         [](const auto& info) { return "Face" + std::to_string(info.param); });

}  // namespace
}  // namespace skyrace::render_test
