// Picking pieces by taps: the growing-sphere cast through the match camera takes the nearest
// piece of the colour that may be touched, forgives a tap a little beside it, never takes another
// colour's piece, and takes nothing while no colour may touch or from below the board.
#include <gtest/gtest.h>

#include "core/chess_info.hpp"
#include "core/player_control.hpp"
#include "platform/clock.hpp"
#include "platform/seeded_random.hpp"
#include "presentation/board_scene.hpp"
#include "presentation/keyboard_play.hpp"
#include "presentation/touch_input.hpp"

namespace skyrace::presentation {
namespace {

struct Picking : ::testing::Test {
    Picking() : scene(scheduler, tweens, random, 0), touch(scene.root, scene.camera) {
        touch.Attach(*scene.match);
    }
    /// The screen point of a world point.
    glm::vec2 Screen(glm::vec3 world) const {
        return glm::vec2(scene.camera.WorldToScreenPoint(world));
    }
    /// The world centre of a piece's collider.
    glm::vec3 Centre(int colour, int number) const {
        const platform::Node& n = scene.Piece(colour, number);
        return glm::vec3(n.WorldMatrix() * glm::vec4(n.collider->center, 1.0f));
    }
    core::ChessInfo* Info(int colour, int number) const {
        return scene.Piece(colour, number).GetBehaviour<core::ChessInfo>();
    }

    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::SeededRandom random{1};
    BoardScene scene;
    TouchInput touch;
};

TEST_F(Picking, ATapOnAPieceOfTheTouchColourTakesIt) {
    scene.match->context.touchColor = 2;  // Blue: one piece alone on cell 40
    EXPECT_EQ(touch.TouchedScreen(Screen(Centre(2, 1))), Info(2, 1));
    EXPECT_GT(glm::length(touch.touchedRay().direction), 0.99f);
}

TEST_F(Picking, ATapBesideAPieceIsForgivenUpToTheLargestSphere) {
    scene.match->context.touchColor = 2;
    const glm::vec3 beside = Centre(2, 1) + glm::vec3(0.9f, 0.0f, 0.0f);  // 0.5 beyond its box
    EXPECT_EQ(touch.TouchedScreen(Screen(beside)), Info(2, 1));
    const glm::vec3 far = Centre(2, 1) + glm::vec3(2.5f, 0.0f, 0.0f);
    EXPECT_EQ(touch.TouchedScreen(Screen(far)), nullptr);
}

TEST_F(Picking, PiecesOfOtherColoursAreNeverTaken) {
    scene.match->context.touchColor = 0;  // Red may touch; the tap is on Blue's piece
    EXPECT_EQ(touch.TouchedScreen(Screen(Centre(2, 1))), nullptr);
    scene.match->context.touchColor = -1;
    EXPECT_EQ(touch.TouchedScreen(Screen(Centre(2, 1))), nullptr);
}

TEST_F(Picking, NothingIsTakenFromBelowTheBoard) {
    scene.match->context.touchColor = 2;
    const glm::vec2 p = Screen(Centre(2, 1));
    platform::Node& cam = scene.camera.node();
    cam.SetLocalPosition(cam.localPosition() * glm::vec3(1.0f, -1.0f, 1.0f));
    EXPECT_EQ(touch.TouchedScreen(p), nullptr);
}

TEST_F(Picking, TapsBelowTheButtonBarOrWithASecondFingerDownReachNoPiece) {
    scene.match->context.touchColor = 2;
    const glm::vec2 p = Screen(Centre(2, 1));
    touch.bottomRange = p.y;  // exactly on the bar's top edge: the bar's
    platform::ScriptedInput input;
    input.BeginFrame();
    input.ScriptTap(p);
    touch.Update(input);
    EXPECT_FALSE(Info(2, 1)->isSelected());
    EXPECT_EQ(touch.touchedRay().direction, platform::Ray{}.direction) << "no cast was made";
    touch.bottomRange = 0.0f;
    input.BeginFrame();
    input.FingerDown(7, {5.0f, 5.0f}, 0);
    input.ScriptTap(p);
    touch.Update(input);
    EXPECT_EQ(touch.touchedRay().direction, platform::Ray{}.direction) << "no cast was made";
}

TEST_F(Picking, TheTopPieceOfAStackIsTheHighest) {
    const core::ChessInfo* top = TopPiece(*scene.match, 1, 12);
    ASSERT_NE(top, nullptr);
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(scene.Piece(1, k).WorldPosition().y, top->node().WorldPosition().y);
    }
    EXPECT_EQ(TopPiece(*scene.match, 1, 13), nullptr);
}

}  // namespace
}  // namespace skyrace::presentation
