// The widget toolkit: layout against the reference width, anchors and the safe area; buttons
// that tint while held and click on release over them; switched-off hit areas; sliders.
#include <gtest/gtest.h>

#include "platform/input.hpp"
#include "platform/widgets.hpp"

namespace skyrace::platform {
namespace {

// A bottom-right button and a stretched slider under one UI root, with a scripted finger to work
// them. Each test gets a fresh fixture, so the click count starts at zero.
class Widgets : public ::testing::Test {
  protected:
    void SetUp() override {
        ui.AddBehaviour<UIRoot>();
        Node& b = ui.AddChild("Button");
        button = &b.AddBehaviour<UIButton>();
        button->anchorMin = button->anchorMax = {1.0f, 0.0f};  // bottom-right
        button->pivot = {1.0f, 0.0f};
        button->position = {-20.0f, 20.0f};
        button->size = {100.0f, 50.0f};
        button->onClick = [this] { ++clicks; };
        Node& s = ui.AddChild("Slider");
        slider = &s.AddBehaviour<UISlider>();
        slider->anchorMin = {0.0f, 0.5f};
        slider->anchorMax = {1.0f, 0.5f};
        slider->size = {-200.0f, 40.0f};  // stretched, 100 units in from each side
        // Layout comes last because it computes the rects from the anchors, positions and sizes
        // set above, and the tests read those rects at once.
        Layout({2560, 1440});
    }
    // The safe area passed here is the whole screen; a test that needs margins calls LayoutUI
    // itself.
    void Layout(glm::ivec2 screen) { LayoutUI(ui, screen, {{0, 0}, glm::vec2(screen)}); }
    // Press, Move and Lift each play one whole frame: begin it, feed one event, then let the
    // pointer react. They share finger id 1, which makes successive calls one continuing touch.
    void Press(glm::vec2 p) {
        in.BeginFrame();
        in.FingerDown(1, p, now);
        pointer.Update(ui, in);
    }
    void Move(glm::vec2 p) {
        in.BeginFrame();
        in.FingerMove(1, p);
        pointer.Update(ui, in);
    }
    void Lift(glm::vec2 p) {
        in.BeginFrame();
        in.FingerUp(1, p, now);
        pointer.Update(ui, in);
    }

    Node ui{"UI Root"};
    UIButton* button = nullptr;
    UISlider* slider = nullptr;
    ScriptedInput in;
    UIPointer pointer;
    // Stays at 0 throughout, so no time passes between a press and its release.
    Micros now = 0;
    int clicks = 0;
};

TEST_F(Widgets, LayoutScalesToTheReferenceWidthAndKeepsAnchors) {
    // 2560 pixels wide for 1280 units: 2 pixels per unit.
    EXPECT_EQ(button->rect().max, glm::vec2(2560 - 40, 40 + 100));
    // The button's pivot is its own bottom-right corner, so it grows left and up from the anchored
    // point: 20 units in from the corner is 40 pixels, and 100 x 50 units become 200 x 100 pixels.
    EXPECT_EQ(button->rect().size(), glm::vec2(200, 100));
    // The slider's negative width is taken off the anchored span: 2560 - 400 leaves 2160 pixels,
    // from 200 to 2360. Its 40 units of height become 80 pixels centred on y = 720.
    EXPECT_EQ(slider->rect().min, glm::vec2(200, 720 - 40));
    EXPECT_EQ(slider->rect().max, glm::vec2(2360, 720 + 40));
    Layout({1280, 720});
    EXPECT_EQ(button->rect().max, glm::vec2(1260, 70));
}

TEST_F(Widgets, TheSafeAreaHoldsItsChildren) {
    Node& safe = ui.AddChild("Safe");
    safe.AddBehaviour<UISafeArea>();
    auto& corner = safe.AddChild("Corner").AddBehaviour<UIImage>();
    corner.anchorMin = corner.anchorMax = corner.pivot = {0.0f, 1.0f};
    corner.size = {10.0f, 10.0f};
    // The scale is 1 here, so the top-left corner of the safe area is (40, 680), and a 10-unit
    // square hanging from it has its lower edge at 670.
    LayoutUI(ui, {1280, 720}, {{40, 0}, {1240, 680}});
    EXPECT_EQ(corner.rect().min, glm::vec2(40, 670));
}

TEST_F(Widgets, AButtonClicksOnlyWhenLiftedOverIt) {
    const glm::vec2 inside = button->rect().centre();
    Press(inside);
    EXPECT_TRUE(button->pressed());
    EXPECT_EQ(button->DrawColour(), button->colour * button->pressedTint);
    Lift(inside);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button->pressed());
    Press(inside);
    Move({10, 10});  // slid off: no longer pressed, no click
    EXPECT_FALSE(button->pressed());
    Lift({10, 10});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, AClickWhoseDownAndUpArriveBetweenTwoFramesStillClicks) {
    // A quick click (or a scripted tap) reaches the frame already lifted.
    in.BeginFrame();
    in.ScriptTap(button->rect().centre());
    // Update returns true when a widget took the input, which tells the caller to keep it from the
    // board.
    EXPECT_TRUE(pointer.Update(ui, in));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(pointer.holding());
    // One that went down and up away from every widget is the board's.
    in.BeginFrame();
    in.ScriptTap({5, 5});
    EXPECT_FALSE(pointer.Update(ui, in));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, ARightDragStartedOnAButtonTurnsTheCameraInstead) {
    const glm::vec2 inside = button->rect().centre();
    in.BeginFrame();
    in.MouseButtonEvent(MouseButton::Right, true, inside, now);
    EXPECT_FALSE(pointer.Update(ui, in));
    // The moves run over two frames because the pointer must not claim the drag later on, either
    // while it is over the button or after it has left.
    for (float x : {40.0f, 80.0f}) {
        in.BeginFrame();
        in.MouseMove(inside + glm::vec2(x, 0.0f));
        EXPECT_FALSE(pointer.Update(ui, in)) << "the drag stays the camera's";
    }
    in.BeginFrame();
    in.MouseButtonEvent(MouseButton::Right, false, inside + glm::vec2(80.0f, 0.0f), now);
    EXPECT_FALSE(pointer.Update(ui, in));
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->pressed());
}

TEST_F(Widgets, ASwitchedOffHitAreaNeitherClicksNorBlocks) {
    const glm::vec2 inside = button->rect().centre();
    button->hitArea = false;
    // With its hit area off the button is invisible to the hit test, so a touch there can reach
    // whatever lies beneath; a button that is merely not interactable still absorbs it.
    EXPECT_EQ(HitTest(ui, inside), nullptr);
    Press(inside);
    Lift(inside);
    EXPECT_EQ(clicks, 0);
    button->hitArea = true;
    button->interactable = false;  // dimmed: takes the touch but does not click
    EXPECT_EQ(HitTest(ui, inside), button);
    Press(inside);
    Lift(inside);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->DrawColour(), button->colour * button->disabledTint);
}

TEST_F(Widgets, DraggingASliderSetsItsValueWithinRange) {
    float reported = -1.0f;
    slider->onValueChanged = [&](float v) { reported = v; };
    const ScreenRect r = slider->rect();
    const float radius = r.size().y * 0.5f;
    // The value runs over the width less one radius at each end, the radius being half the height.
    // Here that is 2160 - 80 = 2080 pixels, so a quarter lies at 200 + 40 + 520 = 760.
    Press({r.min.x + radius + (r.size().x - 2 * radius) * 0.25f, r.centre().y});
    EXPECT_NEAR(slider->value(), 0.25f, 1e-3f);
    // The finger is far outside the slider's rect, yet the slider keeps following it, because the
    // press that began on it holds until the lift.
    Move({r.max.x + 500.0f, r.centre().y});  // past the end: clamped
    EXPECT_EQ(slider->value(), 1.0f);
    EXPECT_EQ(reported, 1.0f);
    Lift({r.max.x + 500.0f, r.centre().y});
    EXPECT_FALSE(pointer.holding());
}

}  // namespace
}  // namespace skyrace::platform
