// The piece pick controls: the how-many panel pressed through the widgets in a real match, the
// number images of stacks and of the picker, and the button, toggle and shift components.
#include <gtest/gtest.h>

#include "core/chess_info.hpp"
#include "core/match_state.hpp"
#include "core/player_control.hpp"
#include "presentation/art_ids.hpp"
#include "presentation/board_art.hpp"
#include "tests/presentation/hud_fixture.hpp"

namespace skyrace::presentation {
namespace {

using core::PlayerType;
using testing::HudMatch;

// Red is index 0 and the only person, so in these matches only Red's turn stops to wait for a tap.
constexpr std::array<PlayerType, 4> kRedPerson{PlayerType::Human, PlayerType::AI, PlayerType::AI,
                                               PlayerType::AI};
constexpr int kStackCell = 20;

/// A match where Red, a person, is on turn with a six and a stack of `size` on kStackCell,
/// waiting for a pick. The play-order rolls put Red first; its next roll is a one.
struct RedWithAStack {
    // The scripted rolls in order: four for the play order, where Red's 6 beats 1, 1 and 1, then
    // the 6 Red is waiting to use, then the 1 that follows it.
    explicit RedWithAStack(int size) : m(kRedPerson, {6, 1, 1, 1, 6, 1}) {
        m.match->Start();
        // EXPECT and not ASSERT, because gtest's fatal assertions cannot be used in a constructor;
        // if the wait fails, that is recorded and the set-up carries on.
        EXPECT_TRUE(m.RunUntil([&] { return RedPicks(); }, 120.0));
        for (int k = 0; k < size; ++k)
            EXPECT_EQ(m.match->control.Place(0, k, kStackCell), "");
        // The pieces were put down directly and not by a move, so the labels are refreshed by hand
        // and a frame runs before a test reads them.
        red().UpdateChessLabel();
        m.Frame();
    }
    [[nodiscard]] core::PlayerControl& red() const { return *m.match->control.player[0]; }
    /// Red waits for its person to pick.
    [[nodiscard]] bool RedPicks() const {
        // Being on turn is not enough: Red's colour must be open to touch, nothing may be picked
        // yet and the match must be idle. Tests wait on this both for the first pick and for the
        // bonus turn after a move.
        return m.match->control.currentPlayer() == 0 && red().isPlayerTurn &&
               m.match->context.touchColor == 0 && red().pickedCount() == 0 && !m.match->busy();
    }
    [[nodiscard]] int OnCell(int cell) const {
        return m.match->control.state().hasNumberOfChess(0, cell);
    }
    /// A person's tap on the top piece of the stack.
    void TouchStack() {
        // Calls the piece's touch handler directly, with no camera or screen point involved. Piece
        // 0 is on the cell for every stack size of at least 1.
        red().chess[0]->UserTouched();
        m.Frame();
    }

    HudMatch m;
};

// One case: `stack` pieces on the cell, of which `move` are sent on. The name becomes part of the
// gtest name, so it must be unique and hold no spaces.
struct HowMany {
    const char* name;
    int stack;
    int move;
};

class HowManyChoice : public ::testing::TestWithParam<HowMany> {};

// The touch picks up the whole stack first, and the panel then decides how many go on. For
// TwoOfThree the panel is "Number3", the button "Number3Move2", and 3 - 2 = 1 piece stays on cell
// 20.
TEST_P(HowManyChoice, MovesAsManyPiecesAsTheButtonSays) {
    const auto [name, stack, move] = GetParam();
    RedWithAStack s(stack);
    s.TouchStack();
    ASSERT_EQ(s.red().pickedCount(), stack);
    const std::string panel = "Number" + std::to_string(stack);
    EXPECT_TRUE(s.m.Saw("panel " + panel + " up"));
    EXPECT_EQ(s.m.pick->countSelect.shown(), stack);
    EXPECT_EQ(s.m.hud->mDisplayMessage().mLabel.text, s.m.localisation.Text("MoveHowMany"));

    s.m.Tap(panel + "Move" + std::to_string(move));
    EXPECT_TRUE(s.m.Saw("panel " + panel + " down"));
    // Waiting for Red's next pick lets the move finish before any cells are read; the six gives
    // Red that extra turn.
    ASSERT_TRUE(s.m.RunUntil([&] { return s.RedPicks(); }, 60.0));  // its bonus roll
    EXPECT_EQ(s.OnCell(kStackCell), stack - move);
    int moved = 0;
    // Counted again from each piece's own cell, so the per-piece record and the count on the cell
    // must agree.
    for (int k = 0; k < stack; ++k) {
        const int cell = s.m.match->control.state().Cell(0, k);
        if (cell != kStackCell) ++moved;
    }
    EXPECT_EQ(moved, move);
}

INSTANTIATE_TEST_SUITE_P(Stacks, HowManyChoice,
                         ::testing::Values(HowMany{"OneOfTwo", 2, 1}, HowMany{"TwoOfTwo", 2, 2},
                                           HowMany{"TwoOfThree", 3, 2},
                                           HowMany{"ThreeOfFour", 4, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Cancelling must leave the turn as it was before the touch: no panel, nothing picked, all three
// pieces on their cell and the "Select" prompt back.
TEST(PickControls, CancelPutsThePickBackAndShowsTheCountsAgain) {
    RedWithAStack s(3);
    // The stack shows one number, on its top piece.
    int shown = 0;
    // Child 1 of a piece's node is its number label, so this loop depends on the order in which a
    // piece's children are added.
    for (int k = 0; k < 3; ++k) {
        const platform::Node& label = s.red().chess[k]->node().child(1);
        if (label.activeSelf()) {
            ++shown;
            EXPECT_EQ(label.render.material, art::LabelMaterial(3));
        }
    }
    EXPECT_EQ(shown, 1);

    s.TouchStack();
    // Picked: the picker's label shows 3 just above the held stack.
    const platform::Node& picked = *s.m.pick->pickerLabel.label.image;
    EXPECT_TRUE(picked.activeSelf());
    EXPECT_EQ(picked.render.material, art::LabelMaterial(3));
    EXPECT_FLOAT_EQ(picked.localPosition().y, 0.9f);

    s.m.Tap("Number3Cancel");
    EXPECT_EQ(s.m.pick->countSelect.shown(), 0);
    EXPECT_EQ(s.red().pickedCount(), 0);
    EXPECT_EQ(s.OnCell(kStackCell), 3);
    EXPECT_EQ(s.m.hud->mDisplayMessage().mLabel.text, s.m.localisation.Text("Select"));
    // The checks above hold straight after the tap; the picker's label is read only after one more
    // frame.
    s.m.Frame();
    EXPECT_FALSE(picked.activeSelf());
    // And the person picks again.
    s.TouchStack();
    EXPECT_EQ(s.m.pick->countSelect.shown(), 3);
    EXPECT_TRUE(s.m.pick->pickerLabel.label.image->activeSelf());
}

class PanelForStack : public ::testing::TestWithParam<int> {};

// Panel 3 is opened first, so the second call must also close a panel that is already up. Exactly
// one of the four may then be active.
TEST_P(PanelForStack, ShowsOnlyThePanelOfThatSize) {
    HudMatch m(kRedPerson);
    m.pick->countSelect.SelectNumberOfChess(0, 3);
    m.pick->countSelect.SelectNumberOfChess(0, GetParam());
    // Sizes 2 to 4 have their own panel and any other size falls back to panel 1, so 7 gives 1.
    const int expected = GetParam() >= 2 && GetParam() <= 4 ? GetParam() : 1;
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(m.pick->countSelect.panel(k).activeSelf(), k == expected) << "Number" << k;
    m.pick->countSelect.CancelAll();
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(m.pick->countSelect.panel(k).activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelForStack, ::testing::Values(1, 2, 3, 4, 7));

/// A piece's label with a number, on the top piece of its stack or not: shown or not.
struct LabelCase {
    const char* name;
    bool top;
    int number;
    float pitch;
    bool shows;
};

// Runs the label on a bare node with a hand-made camera view, without a match.
class NumberLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(NumberLabels, ShowOnTheTopPieceOfAStackSeenFromAbove) {
    const LabelCase& c = GetParam();
    platform::Node image("Label");
    image.SetLocalPosition({0.0f, 1.4f, 0.0f});
    CameraView view{30.0f, c.pitch};
    NumberLabelControl label;
    label.image = &image;
    // The label keeps pointers to the image and the view, so both are declared before it and
    // outlive it.
    label.ConfigViewcam(&view);
    label.DisplayNumber(c.number, c.top);
    label.Update();
    EXPECT_EQ(image.activeSelf(), c.shows);
    if (c.shows) {
        EXPECT_EQ(image.render.material, art::LabelMaterial(c.number));
        // The dot product of two unit quaternions is 1 when they are the same rotation. The label
        // takes only the view's yaw of 30, not its pitch of 60.
        EXPECT_NEAR(glm::dot(image.WorldRotation(), platform::Yaw(30.0f)), 1.0f, 1e-5f);
        EXPECT_EQ(image.localPosition(), glm::vec3(kBadgeSide, 1.4f, 0.0f)) << "beside its piece";
    }
}

// A badge needs the top piece, a number from 2 to 4 and a steep enough view. One and Five lie just
// outside the number range, and a pitch of 50 is already too low.
INSTANTIATE_TEST_SUITE_P(Stacks, NumberLabels,
                         ::testing::Values(LabelCase{"ThreeBelowTheTop", false, 3, 60.0f, false},
                                           LabelCase{"ThreeOnTop", true, 3, 60.0f, true},
                                           LabelCase{"TwoOnTop", true, 2, 60.0f, true},
                                           LabelCase{"TwoBelowTheTop", false, 2, 60.0f, false},
                                           LabelCase{"FourOnTop", true, 4, 60.0f, true},
                                           LabelCase{"One", true, 1, 60.0f, false},
                                           LabelCase{"Five", true, 5, 60.0f, false},
                                           LabelCase{"PitchFifty", true, 3, 50.0f, false},
                                           LabelCase{"PitchLow", true, 3, 20.0f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PickerLabels, SitAboveTheHeldStackAndFollowThePicker) {
    platform::Node root("Scene");
    platform::Node& picker = root.AddChild("Picker");
    PickerLabel label(root);
    CameraView view{0.0f, 60.0f};
    label.label.ConfigViewcam(&view);
    label.target = &picker;
    picker.SetWorldPosition({3.0f, 1.0f, -2.0f});
    // The count comes from the picker's children, so three empty nodes are enough to make a held
    // stack of three.
    for (int i = 0; i < 3; ++i)
        picker.AddChild("Chess");
    label.Refresh();
    EXPECT_EQ(label.node().WorldPosition(), glm::vec3(3.0f, 1.0f, -2.0f));
    EXPECT_FLOAT_EQ(label.label.image->localPosition().y, 0.9f);
    EXPECT_FLOAT_EQ(label.label.image->localPosition().x, kBadgeSide) << "as a stack's badge";
    EXPECT_TRUE(label.label.image->activeSelf());
    // The picker still has its three children, so it is the clear that hides the label, not an
    // empty picker.
    label.ClearPickupLabel();
    EXPECT_FALSE(label.label.image->activeSelf());
    label.Refresh();  // a new pick of as many pieces shows again
    EXPECT_TRUE(label.label.image->activeSelf());
    // Changing the view after ConfigViewcam takes effect at the next Update, because the label
    // reads the view through its pointer.
    view.pitch = 45.0f;
    label.label.Update();
    EXPECT_FALSE(label.label.image->activeSelf());
}

TEST(Buttons, ClickWithTheirIdAndShowStateOnlyByTintAndClickability) {
    HudMatch m(kRedPerson);
    int got = -1, plain = 0;
    auto& withId = AddWidget<UIButtonClick>(m.uiRoot, "WithId", {0.5f, 0.5f}, {-200.0f, 0.0f},
                                            {100.0f, 60.0f}, &m.clock);
    // With both callbacks set, this flag chooses the one that takes the id; `plain` staying 0
    // shows that the other is not called as well.
    withId.useButtonID = true;
    withId.buttonID = 7;
    withId.targetWithId = [&](int id) { got = id; };
    withId.target = [&] { ++plain; };
    auto& toggle = AddWidget<UIToggle>(m.uiRoot, "Toggle", {0.5f, 0.5f}, {200.0f, 0.0f},
                                       {100.0f, 60.0f}, &m.clock);
    std::vector<bool> heard;
    toggle.onValueChanged = [&](bool on) { heard.push_back(on); };
    m.Layout();

    m.Tap("WithId");
    EXPECT_EQ(got, 7);
    EXPECT_EQ(plain, 0);

    withId.color(kDimmedLook);
    withId.clickEnable(false);
    // Reset, because the 7 left by the first tap would hide whether the disabled button had
    // clicked again.
    got = -1;
    m.Tap("WithId");
    EXPECT_EQ(got, -1);
    EXPECT_EQ(withId.DrawColour(), kDimmedLook);

    EXPECT_EQ(toggle.DrawColour(), kNormalLook);
    m.Tap("Toggle");
    m.Tap("Toggle");
    m.Tap("Toggle");
    // The toggle starts off, so three taps give on, off, on, and it ends with the selected look.
    EXPECT_EQ(heard, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(toggle.DrawColour(), kSelectedLook);
}

TEST(Buttons, FadeToThePressColourWhileHeld) {
    platform::Clock clock;
    platform::Node ui("UI Root");
    ui.AddBehaviour<platform::UIRoot>();
    auto& b = AddWidget<UIButtonClick>(ui, "B", glm::vec2(0.5f), glm::vec2(0.0f), {100.0f, 100.0f},
                                       &clock);
    b.color(glm::vec4(1.0f));
    b.usePressColor = true;
    b.pressColor = {0.0f, 0.0f, 0.0f, 1.0f};
    // The button is centred on a 400 by 400 screen, so the finger at (200, 200) lands in its
    // middle.
    platform::LayoutUI(ui, {400, 400}, {{0, 0}, {400, 400}});
    platform::ScriptedInput input;
    platform::UIPointer pointer;
    input.FingerDown(1, {200, 200}, clock.now());
    pointer.Update(ui, input);
    EXPECT_EQ(b.DrawColour(), glm::vec4(1.0f));  // the fade starts
    // The clock counts microseconds: 50,000 is 0.05 s, halfway from white (1) to black (0), so red
    // reads 0.5.
    clock.Advance(50'000);                       // half of 0.1 s
    EXPECT_NEAR(b.DrawColour().r, 0.5f, 1e-3f);
    // This makes 0.15 s in all, past the end of the fade, and the colour must stop exactly at the
    // press colour.
    clock.Advance(100'000);
    EXPECT_EQ(b.DrawColour(), b.pressColor);
}

TEST(Shift, MovesTheBarOnlyWhenTheBottomIsReservedOrTesting) {
    platform::Node ui("UI Root");
    auto& root = ui.AddBehaviour<platform::UIRoot>();
    auto& bar =
        AddWidget<platform::UIElement>(ui, "Bar", {0.5f, 0.0f}, {0.0f, 10.0f}, {100.0f, 50.0f});
    // The shift is a position to take, not an amount to add: the bar goes from 10 to 60, not to
    // 70.
    UIShift shift(bar, {0.0f, 60.0f});
    platform::LayoutUI(ui, {1280, 720}, {{0, 0}, {1280, 720}});
    shift.Apply(root);
    EXPECT_EQ(bar.position, glm::vec2(0.0f, 10.0f));
    shift.isTest = true;
    shift.Apply(root);
    EXPECT_EQ(bar.position, glm::vec2(0.0f, 60.0f));
    shift.isTest = false;
    // The safe area now starts 34 above the screen's bottom edge, which is what counts as a
    // reserved bottom.
    platform::LayoutUI(ui, {1280, 720}, {{0, 34}, {1280, 720}});
    shift.Apply(root);
    EXPECT_EQ(bar.position, glm::vec2(0.0f, 60.0f));
}

TEST(MenuEffects, ScaleAPanelUpThenDownAndReportBoth) {
    platform::Clock clock;
    platform::Scheduler scheduler(clock);
    platform::Tweens tweens(clock);
    platform::Node root("UI Root");
    platform::FrameLoop loop(clock, scheduler, tweens, root);
    std::vector<std::string> lines;
    platform::Node& panel = root.AddChild("optionMenu");
    // Each line arrives as a string_view and is copied into a string, so the list does not depend
    // on the caller's text.
    MenuEffect effect(panel, scheduler, tweens, [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_FALSE(panel.activeSelf());
    effect.Popup();
    EXPECT_TRUE(panel.activeSelf());
    // Popup activates the panel at scale 0 at once, before any frame has run.
    EXPECT_EQ(panel.localScale(), glm::vec3(0.0f));
    loop.RunUntilIdle();
    EXPECT_EQ(panel.localScale(), glm::vec3(1.0f));
    // Time advances in whole frames, so the end of the 0.25 s move can fall slightly off it.
    EXPECT_NEAR(clock.seconds(), 0.25, 0.04);
    effect.GoDown();
    effect.Popup();  // changed its mind: back up, one report of each
    loop.RunUntilIdle();
    effect.GoDown();
    loop.RunUntilIdle();
    EXPECT_FALSE(panel.activeSelf());
    // Three lines for four calls: the GoDown overtaken by Popup before any frame ran never reports
    // "down".
    EXPECT_EQ(lines, (std::vector<std::string>{"panel optionMenu up", "panel optionMenu up",
                                               "panel optionMenu down"}));
}

}  // namespace
}  // namespace skyrace::presentation
