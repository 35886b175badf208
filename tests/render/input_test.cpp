// The gesture facility: taps, finger movement, pinch and twist computed from fingers, the mouse
// as a finger, and what a new frame forgets.
#include <gtest/gtest.h>

#include "platform/input.hpp"

namespace skyrace::platform {
namespace {

struct TapCase {
    const char* name;
    Micros heldFor;
    glm::vec2 moveBy;
    bool isTap;
};

class TapRecognition : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapRecognition, AShortStillPressIsATap) {
    const TapCase& c = GetParam();
    ScriptedInput in;
    in.BeginFrame();
    in.FingerDown(7, {100, 200}, 0);
    in.BeginFrame();
    in.FingerMove(7, glm::vec2(100, 200) + c.moveBy);
    in.FingerUp(7, glm::vec2(100, 200) + c.moveBy, c.heldFor);
    ASSERT_EQ(in.taps().size(), c.isTap ? 1u : 0u);
    if (c.isTap) {
        EXPECT_EQ(in.taps()[0].position, glm::vec2(100, 200) + c.moveBy);
    }
    // The lifting finger still counts this frame (a tap is "one finger touching"), not after.
    EXPECT_EQ(in.fingerCount(), 1u);
    in.BeginFrame();
    EXPECT_EQ(in.fingerCount(), 0u);
    EXPECT_TRUE(in.taps().empty());
}

INSTANTIATE_TEST_SUITE_P(Presses, TapRecognition,
                         ::testing::Values(TapCase{"Quick", 100'000, {0, 0}, true},
                                           TapCase{"SmallWobble", 100'000, {5, -6}, true},
                                           TapCase{"Dragged", 100'000, {40, 0}, false},
                                           TapCase{"HeldLong", 900'000, {0, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Gestures, TwoFingersSpreadingAndTurning) {
    ScriptedInput in;
    in.FingerDown(1, {100, 100}, 0);
    in.FingerDown(2, {200, 100}, 0);
    in.BeginFrame();
    // Spread from 100 to 110 pixels apart, centre moved up by 4, turned 10 degrees ccw.
    const float a = glm::radians(10.0f);
    const glm::vec2 centre(150, 104);
    const glm::vec2 half = 55.0f * glm::vec2(std::cos(a), std::sin(a));
    in.FingerMove(1, centre - half);
    in.FingerMove(2, centre + half);
    const auto f = in.fingers();
    EXPECT_NEAR(GestureInput::PinchRatio(f), 1.1f, 1e-4f);
    EXPECT_NEAR(GestureInput::Twist(f), 10.0f, 1e-3f);
    EXPECT_NEAR(GestureInput::MeanMovement(f).y, 4.0f, 1e-4f);
    EXPECT_NEAR(GestureInput::MeanMovement(f).x, 0.0f, 1e-4f);
    // Turning the other way is negative; one finger has no pinch or twist.
    in.BeginFrame();
    in.FingerMove(1, centre - glm::vec2(55, 0));
    in.FingerMove(2, centre + glm::vec2(55, 0));
    EXPECT_NEAR(GestureInput::Twist(in.fingers()), -10.0f, 1e-3f);
    EXPECT_EQ(GestureInput::PinchRatio(in.fingers().first(1)), 1.0f);
    EXPECT_EQ(GestureInput::Twist(in.fingers().first(1)), 0.0f);
}

TEST(Gestures, TheMouseActsAsOneFingerWhileAButtonIsHeld) {
    ScriptedInput in;
    in.MouseMove({10, 10});
    EXPECT_TRUE(in.mousePresent());
    EXPECT_EQ(in.fingerCount(), 0u);
    in.MouseButtonEvent(MouseButton::Right, true, {10, 10}, 0);
    in.BeginFrame();
    in.MouseMove({30, 10});
    ASSERT_EQ(in.fingerCount(), 1u);
    EXPECT_EQ(in.fingers()[0].id, kMouseFinger);
    EXPECT_TRUE(in.mouseHeld(MouseButton::Right));
    EXPECT_EQ(GestureInput::MeanMovement(in.fingers()), glm::vec2(20, 0));
    in.MouseButtonEvent(MouseButton::Right, false, {30, 10}, 50'000);
    EXPECT_TRUE(in.taps().empty());  // it moved 20 pixels: a drag, not a tap
    in.MouseWheel({0, 2});
    in.BackKey();
    EXPECT_EQ(in.wheel(), glm::vec2(0, 2));
    EXPECT_TRUE(in.backPressed());
    in.BeginFrame();
    EXPECT_EQ(in.wheel(), glm::vec2(0, 0));
    EXPECT_FALSE(in.backPressed());
    EXPECT_EQ(in.fingerCount(), 0u);
}

}  // namespace
}  // namespace skyrace::platform
