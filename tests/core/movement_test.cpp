// Pieces: take-off, picking stacks, stepping under the blocking rules, landing with capture,
// jumps and flying, the return to the airport and the third-six penalty.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/centre_game_control.hpp"
#include "core/roll_dice.hpp"
#include "match_fixture.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::core::testing {
namespace {

using Where = std::vector<int>;
using Keys = std::vector<std::string>;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

bool SameRotation(glm::quat a, glm::quat b) {
    return std::abs(glm::dot(glm::normalize(a), glm::normalize(b))) > 1.0f - 1e-4f;
}

RuleParameter SetAWith(void (*change)(RuleParameter&)) {
    RuleParameter r = RuleParameter::SetA();
    change(r);
    return r;
}

TEST_F(MatchFixture, PiecesAreCreatedInTheirAirportSlots) {
    config.player[kBlue] = PlayerType::None;
    Start(RuleParameter::SetA());
    for (PlayerColor c : {kRed, kGreen, kYellow}) {
        const int airport = movingOrder[c][kRouteAirport];
        EXPECT_EQ(Count(airport), 4);
        for (int k = 0; k < kPiecesPerColor; ++k) {
            const ChessInfo& piece = Piece(c, k);
            const platform::Node& n = piece.node();
            EXPECT_EQ(n.name(), "Chess-" + std::string(kColorLabel[c]) + "-" + std::to_string(k));
            EXPECT_EQ(n.layer(), platform::Layer::Chess);
            EXPECT_EQ(n.parent(), &P(c).node());
            EXPECT_EQ(piece.chessColor, c);
            EXPECT_EQ(piece.number(), k);
            EXPECT_EQ(piece.currentPosition(), airport);
            EXPECT_EQ(piece.previousPosition(), airport);
            EXPECT_EQ(piece.displayNumber(), 1);
            EXPECT_FALSE(piece.isCompleted);
            ExpectNear(n.WorldPosition(), Road(airport).ChessPosition(k));
            EXPECT_TRUE(SameRotation(n.WorldRotation(), platform::Yaw(kAirportAngle[c])));
            ASSERT_EQ(n.childCount(), 2u);
            EXPECT_EQ(n.child(0).name(), "Effect");
            EXPECT_FALSE(n.child(0).activeSelf());
            EXPECT_EQ(n.child(1).name(), "Label");
            ExpectNear(n.child(1).localPosition(), {-0.75f, 0.14f, 0.0f});
        }
    }
    EXPECT_EQ(Count(82), 0);  // Blue does not take part: no pieces
    EXPECT_EQ(P(kBlue).chess[0], nullptr);
}

// ---- Take-off ----

struct TakeOffCase {
    int startNumber;
    int roll;
    int raised;
};

// Names the row in failure messages.
void PrintTo(const TakeOffCase& c, std::ostream* os) {
    *os << "startNumber " << c.startNumber << " roll " << c.roll;
}

class TakeOffTest : public MatchFixture, public ::testing::WithParamInterface<TakeOffCase> {};

TEST_P(TakeOffTest, RaisesTheLowestNumberedPiecesTheRollAllows) {
    const TakeOffCase& c = GetParam();
    RuleParameter r = RuleParameter::SetA();
    r.startNumber = c.startNumber;
    Start(r);
    Roll(kRed, c.roll);
    EXPECT_EQ(control.NumberOfChessCanRaise(kRed), c.raised);
    EXPECT_EQ(CanMove(kRed, 80, 4, c.roll), c.raised > 0);
    P(kRed).TouchedChess(80, false);
    if (c.raised > 0) {
        EXPECT_EQ(context.touchColor, -1);
    }
    RunOut();
    Where expected(4, 80);
    for (int k = 0; k < c.raised; ++k)
        expected[k] = 76;
    EXPECT_EQ(Cells(kRed), expected);
    EXPECT_EQ(Count(76), c.raised);
    EXPECT_EQ(Count(80), 4 - c.raised);
    EXPECT_EQ(P(kRed).isPlayerTurn, c.raised == 0);  // a take-off is the whole move
    EXPECT_EQ(P(kRed).numberOfMovingChess, 0);
    for (int k = 0; k < c.raised; ++k) {  // stacked on the take-off cell, facing its way
        ExpectNear(Piece(kRed, k).node().WorldPosition(), Road(76).ChessPosition(k));
        EXPECT_TRUE(SameRotation(Piece(kRed, k).node().WorldRotation(), platform::Yaw(0)));
    }
}

std::vector<TakeOffCase> AllTakeOffs() {
    std::vector<TakeOffCase> cases;
    for (int s = 0; s <= 3; ++s) {
        for (int d = 1; d <= 6; ++d) {
            int raised = 0;
            if (s == 1)
                raised = d >= 5 ? 1 : 0;
            else if (s == 2)
                raised = d == 6 ? 1 : 0;
            else
                raised = d % 2 == 0 ? d / 2 : 0;  // 0, and 3 the same
            cases.push_back({s, d, raised});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryStartNumber, TakeOffTest, ::testing::ValuesIn(AllTakeOffs()),
                         [](const auto& info) {
                             return "Start" + std::to_string(info.param.startNumber) + "Roll" +
                                    std::to_string(info.param.roll);
                         });

TEST_F(MatchFixture, TakeOffWithOnePieceLeftRaisesThatPieceOnly) {
    Start(RuleParameter::SetA());
    Place(kRed, {0}, 10);
    Place(kRed, {1, 2}, 20);
    Roll(kRed, 6);
    P(kRed).TouchedChess(80, false);
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{10, 20, 20, 76}));
}

TEST_F(MatchFixture, FinishedPiecesInTheAirportDoNotTakeOff) {
    Start(RuleParameter::SetA());
    Finish(kRed, 0);
    Finish(kRed, 1);
    Roll(kRed, 6);  // three may go; only two unfinished wait
    P(kRed).TouchedChess(80, false);
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{80, 80, 76, 76}));
    Finish(kRed, 2);
    Finish(kRed, 3);
    EXPECT_FALSE(P(kRed).isAvailableToRaise());
    EXPECT_FALSE(CanMove(kRed, 80, 4, 6));
}

TEST_F(MatchFixture, AirportTouchWithoutATakeOffRollDoesNothing) {
    Start(RuleParameter::SetB());
    Roll(kRed, 4);  // set B needs a 5 or a 6
    P(kRed).TouchedChess(80, false);
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{80, 80, 80, 80}));
    EXPECT_EQ(context.touchColor, kRed);
    EXPECT_TRUE(P(kRed).isPlayerTurn);
}

TEST_F(MatchFixture, AirportTouchPutsAPickedStackBackFirst) {
    Start(RuleParameter::SetA());
    Place(kRed, {0}, 10);
    Roll(kRed, 2);
    P(kRed).TouchedChess(10, false);
    EXPECT_EQ(P(kRed).pickedCount(), 1);
    P(kRed).TouchedChess(80, false);
    EXPECT_EQ(P(kRed).pickedCount(), 0);
    EXPECT_EQ(P(kRed).currentPickupNumber, -1);
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{10, 76, 80, 80}));
    EXPECT_EQ(Piece(kRed, 0).node().parent(), &P(kRed).node());
}

// ---- Picking ----

TEST_F(MatchFixture, TouchPicksTheWholeStackAndChooseKeepsTheTopPieces) {
    Start(RuleParameter::SetA());
    Place(kRed, {3, 1, 2}, 10);  // 3 at the bottom, 2 on top
    EXPECT_EQ(Piece(kRed, 2).displayNumber(), 3);
    Roll(kRed, 1);
    P(kRed).TouchedChess(10, false);
    EXPECT_EQ(P(kRed).pickedCount(), 3);
    EXPECT_EQ(P(kRed).currentPickupNumber, 10);
    for (int k : {1, 2, 3}) {
        EXPECT_TRUE(Piece(kRed, k).isSelected());
        EXPECT_TRUE(Piece(kRed, k).node().child(0).activeSelf());  // the marker shows
        EXPECT_EQ(Piece(kRed, k).displayNumber(), 0);
        EXPECT_EQ(Piece(kRed, k).node().parent(), &picker);
    }
    ExpectNear(picker.WorldPosition(), Road(10).ChessPosition(0));
    const glm::vec3 top = Piece(kRed, 2).node().WorldPosition();

    P(kRed).ChooseNumberOfChess(1);
    EXPECT_EQ(P(kRed).pickedCount(), 1);
    EXPECT_TRUE(Piece(kRed, 2).isSelected());
    EXPECT_FALSE(Piece(kRed, 1).isSelected());
    EXPECT_FALSE(Piece(kRed, 3).isSelected());
    EXPECT_FALSE(Piece(kRed, 3).node().child(0).activeSelf());
    EXPECT_EQ(Piece(kRed, 3).node().parent(), &P(kRed).node());
    ExpectNear(Piece(kRed, 2).node().WorldPosition(), top);  // nothing moved
    ExpectNear(picker.WorldPosition(), top);                 // re-based on the remaining piece
    EXPECT_EQ(tmpPicker.childCount(), 0u);

    control.ConfirmMovement();
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{80, 10, 11, 10}));
    EXPECT_EQ(Piece(kRed, 2).previousPosition(), 10);
    ExpectNear(Piece(kRed, 2).node().WorldPosition(), Road(11).ChessPosition(0));
    EXPECT_EQ(Piece(kRed, 1).displayNumber(), 2);
    EXPECT_EQ(Piece(kRed, 2).displayNumber(), 1);
}

TEST_F(MatchFixture, ChooseNumberOfChessEdgeValues) {
    Start(RuleParameter::SetA());
    Place(kRed, {0, 1, 2}, 10);
    Roll(kRed, 3);
    P(kRed).TouchedChess(10, false);
    P(kRed).ChooseNumberOfChess(3);  // all of them: nothing changes
    P(kRed).ChooseNumberOfChess(7);
    EXPECT_EQ(P(kRed).pickedCount(), 3);
    P(kRed).ChooseNumberOfChess(2);  // the top two
    EXPECT_FALSE(Piece(kRed, 0).isSelected());
    EXPECT_TRUE(Piece(kRed, 1).isSelected());
    EXPECT_TRUE(Piece(kRed, 2).isSelected());
    P(kRed).ChooseNumberOfChess(0);  // puts everything back
    EXPECT_EQ(P(kRed).pickedCount(), 0);
    EXPECT_EQ(P(kRed).currentPickupNumber, -1);
    EXPECT_EQ(Piece(kRed, 0).displayNumber(), 3);
    P(kRed).ChooseNumberOfChess(1);  // nothing picked: nothing happens
    EXPECT_EQ(P(kRed).pickedCount(), 0);
}

TEST_F(MatchFixture, WithoutTrackedMovesATouchPicksOnlyTheTopPiece) {
    Start(SetAWith([](RuleParameter& r) { r.isTrackedMove = false; }));
    Place(kRed, {1, 0, 3}, 10);
    Roll(kRed, 1);
    P(kRed).TouchedChess(10, false);
    EXPECT_EQ(P(kRed).pickedCount(), 1);
    EXPECT_TRUE(Piece(kRed, 3).isSelected());
    ExpectNear(picker.WorldPosition(), Road(10).ChessPosition(2));
    control.ConfirmMovement();
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{10, 10, 80, 11}));
}

TEST_F(MatchFixture, TakeOffCellPicksTheTopPieceUnlessTrackedMoveAtStart) {
    Start(RuleParameter::SetA());
    Roll(kRed, 6);
    P(kRed).TouchedChess(80, false);  // pieces 0, 1, 2 take off
    RunOut();
    Roll(kRed, 1);
    P(kRed).TouchedChess(76, false);
    EXPECT_EQ(P(kRed).pickedCount(), 1);
    EXPECT_TRUE(Piece(kRed, 2).isSelected());  // the top one
    P(kRed).UnPickupChess();

    config.rule().isTrackedMoveAtStart = true;
    P(kRed).TouchedChess(76, false);
    EXPECT_EQ(P(kRed).pickedCount(), 3);
    control.ConfirmMovement();
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{31, 31, 31, 80}));
}

TEST_F(MatchFixture, TouchesOnCellsWithoutOwnPiecesPickNothing) {
    Start(RuleParameter::SetA());
    Place(kGreen, {0}, 11);
    Place(kRed, {0}, 10);
    Roll(kRed, 1);
    P(kRed).TouchedChess(11, false);  // only an enemy there
    P(kRed).TouchedChess(13, false);  // empty
    P(kRed).TouchedChess(-1, false);
    P(kRed).TouchedChess(81, false);  // another colour's airport is never picked
    EXPECT_EQ(P(kRed).pickedCount(), 0);
    EXPECT_EQ(P(kRed).currentPickupNumber, -1);
    P(kRed).TouchedChess(10, false);
    P(kRed).TouchedChess(10, false);  // the picked cell again: unchanged
    EXPECT_EQ(P(kRed).pickedCount(), 1);
    control.ConfirmMovement();
    RunOut();
    EXPECT_EQ(CellOf(kRed, 0), 11);  // and captures the enemy there
    EXPECT_EQ(CellOf(kGreen, 0), 81);
}

// Fault in CentreGameControl (reported, not mine to mend): decisions are applied for any colour
// in play, not only the colour on turn. The colours share one picker, so a touch for another
// colour re-parents the picked stack of the colour on turn under the wrong player, and the
// confirmation then walks the other colour's piece from the wrong cell.
TEST_F(MatchFixture, DecisionForAColourNotOnTurnLeavesThePickOfTheColourOnTurnAlone) {
    platform::SeededRandom random(1);
    RollDice dice(random);
    CentreGameControl centre(control, dice);
    Start(RuleParameter::SetA());
    Place(kRed, {0, 1}, 10);
    Place(kGreen, {0}, 20);
    Place(kYellow, {0}, 11);
    Roll(kRed, 1);
    P(kRed).TouchedChess(10, false);
    centre.RemotePlayerTouched(kGreen, 20, false);  // a stray decision for Green
    control.ConfirmMovement();
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{11, 11, 80, 80}));
    EXPECT_EQ(CellOf(kGreen, 0), 20);
    EXPECT_EQ(CellOf(kYellow, 0), 83);
    EXPECT_EQ(Piece(kRed, 0).node().parent(), &P(kRed).node());
}

TEST_F(MatchFixture, PickingAnotherStackPutsTheFirstBack) {
    Start(RuleParameter::SetA());
    Place(kRed, {0, 1}, 10);
    Place(kRed, {2}, 20);
    Roll(kRed, 1);
    P(kRed).TouchedChess(10, false);
    P(kRed).TouchedChess(20, false);
    EXPECT_EQ(P(kRed).pickedCount(), 1);
    EXPECT_EQ(P(kRed).currentPickupNumber, 20);
    EXPECT_FALSE(Piece(kRed, 0).isSelected());
    EXPECT_EQ(Piece(kRed, 0).displayNumber(), 2);
    EXPECT_EQ(Piece(kRed, 0).node().parent(), &P(kRed).node());
    ExpectNear(Piece(kRed, 1).node().WorldPosition(), Road(10).ChessPosition(1));
}

// ---- Blocking, passing and rebounding ----

TEST_F(MatchFixture, RuleSetBReboundEndsThreeCellsBehindWithoutAJump) {
    Start(RuleParameter::SetB());
    Place(kRed, {0}, 43);
    Place(kGreen, {0, 1}, 45);
    Roll(kRed, 5);
    TouchAndMove(kRed, 43);
    // 44, blocked in front of 45, then back 43, 42, 41, 40: no steps left, no "Block", and no
    // jump from Red's cell 40 after a rebound.
    EXPECT_EQ(Cells(kRed), (Where{40, 80, 80, 80}));
    EXPECT_EQ(hud.keys(), Keys{});
    EXPECT_EQ(sound.names(), Keys{});
    EXPECT_FALSE(P(kRed).isPlayerTurn);
    EXPECT_EQ(P(kRed).currentPickupNumber, -1);
}

struct EarlyStop {
    const char* name;
    int from;
    int blockAt;  // a Green stack of two
    int behind;   // a Blue stack of two behind, or -1
    int expected;
};

// Names the row in failure messages.
void PrintTo(const EarlyStop& c, std::ostream* os) {
    *os << c.name;
}

class RuleSetBEarlyStopTest : public MatchFixture,
                              public ::testing::WithParamInterface<EarlyStop> {};

TEST_P(RuleSetBEarlyStopTest, StopsWithBlockOnceAndPausesOneSecond) {
    const EarlyStop& c = GetParam();
    Start(RuleParameter::SetB());
    Place(kRed, {0}, c.from);
    Place(kGreen, {0, 1}, c.blockAt);
    if (c.behind >= 0) Place(kBlue, {0, 1}, c.behind);
    Roll(kRed, 5);
    P(kRed).TouchedChess(c.from, false);
    control.ConfirmMovement();
    RunUntil([&] { return !P(kRed).moveRunning(); });
    const platform::Micros end = clock.now();
    EXPECT_EQ(CellOf(kRed, 0), c.expected);
    ASSERT_EQ(hud.keys(), Keys{"Block"});
    const double pause = static_cast<double>(end - hud.shown[0].second) / 1e6;
    EXPECT_GE(pause, 1.0);
    EXPECT_LE(pause, 1.0 + 3.0 / 30.0);
    EXPECT_EQ(Cells(kGreen)[0], c.blockAt);  // nothing captured
}

INSTANTIATE_TEST_SUITE_P(Cases, RuleSetBEarlyStopTest,
                         ::testing::Values(EarlyStop{"AtTheStartCell", 33, 35, -1, 31},
                                           EarlyStop{"InFrontOfALargerStackBehind", 40, 42, 38, 39},
                                           EarlyStop{"BlockedAtOnceThenBackToTheStartCell", 32, 33,
                                                     -1, 31}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchFixture, RuleSetBFeasibilityMatchesTheBlockingRules) {
    Start(RuleParameter::SetB());
    Place(kGreen, {0, 1}, 32);
    Place(kRed, {0}, 31);
    EXPECT_FALSE(CanMove(kRed, 31, 1, 3));  // blocked on its start cell: no rebound
    Place(kRed, {1}, 36);
    Place(kBlue, {0, 1}, 37);
    Place(kBlue, {2, 3}, 35);
    EXPECT_FALSE(CanMove(kRed, 36, 1, 2));  // blocked both ways
    Place(kBlue, {2, 3}, 0);
    EXPECT_TRUE(CanMove(kRed, 36, 1, 2));  // may rebound
    Place(kRed, {2, 3}, 36);
    EXPECT_TRUE(CanMove(kRed, 36, 3, 2));  // a stack of three passes a stack of two
    EXPECT_FALSE(CanMove(kRed, -1, 1, 1));
}

struct StartFeasibility {
    const char* name;
    bool intercept, passThrough, atStart;  // atStart: two own pieces move as a stack
    int roll;
    bool expected;
};

// Names the row in failure messages.
void PrintTo(const StartFeasibility& c, std::ostream* os) {
    *os << c.name;
}

class TakeOffCellFeasibilityTest : public MatchFixture,
                                   public ::testing::WithParamInterface<StartFeasibility> {};

TEST_P(TakeOffCellFeasibilityTest, ComparesWithTheStackOnTheStartCell) {
    const StartFeasibility& c = GetParam();
    RuleParameter r = RuleParameter::SetB();
    r.canInterceptMoreChess = c.intercept;
    r.canPassThrough = c.passThrough;
    r.isTrackedMoveAtStart = c.atStart;
    Start(r);
    Place(kGreen, {0, 1}, 31);  // on Red's start cell
    Place(kRed, {0, 1}, 76);
    EXPECT_EQ(CanMove(kRed, 76, 2, c.roll), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TakeOffCellFeasibilityTest,
    ::testing::Values(StartFeasibility{"BlockedForOne", false, false, false, 1, false},
                      StartFeasibility{"BlockedForOneWhateverTheRoll", false, false, false, 6,
                                       false},
                      StartFeasibility{"StackOfTwoMatchesTwo", false, false, true, 3, true},
                      StartFeasibility{"InterceptLandsWithOne", true, false, false, 1, true},
                      StartFeasibility{"InterceptMayNotPassWithTwo", true, false, false, 2, false},
                      StartFeasibility{"InterceptAndPass", true, true, false, 5, true},
                      StartFeasibility{"PassNeedsRoomAheadOne", false, true, false, 1, false},
                      StartFeasibility{"PassNeedsRoomAheadTwo", false, true, false, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchFixture, InterceptWithoutPassThroughStepsBackOffALargerStack) {
    Start(SetAWith([](RuleParameter& r) { r.canPassThrough = false; }));
    Place(kRed, {0}, 36);
    Place(kGreen, {0, 1}, 38);
    Roll(kRed, 4);
    TouchAndMove(kRed, 36);
    // 37, onto the stack at 38, may not pass it: back to 37 with steps left.
    EXPECT_EQ(CellOf(kRed, 0), 37);
    EXPECT_EQ(hud.keys(), Keys{"Block"});
    EXPECT_EQ(Cells(kGreen), (Where{38, 38, 81, 81}));
}

TEST_F(MatchFixture, InterceptWithoutPassThroughSteppingBackWithItsLastStepShowsNoBlock) {
    Start(SetAWith([](RuleParameter& r) { r.canPassThrough = false; }));
    Place(kRed, {0}, 36);
    Place(kGreen, {0, 1}, 38);
    Roll(kRed, 3);
    TouchAndMove(kRed, 36);
    EXPECT_EQ(CellOf(kRed, 0), 37);  // 37, 38, back to 37: no step was left over
    EXPECT_EQ(hud.keys(), Keys{});
}

TEST_F(MatchFixture, InterceptWithoutPassThroughLandsOnALargerStackAndCapturesIt) {
    Start(SetAWith([](RuleParameter& r) { r.canPassThrough = false; }));
    Place(kRed, {0}, 36);
    Place(kGreen, {0, 1}, 38);
    Roll(kRed, 2);
    EXPECT_TRUE(CanMove(kRed, 36, 1, 2));
    TouchAndMove(kRed, 36);
    EXPECT_EQ(CellOf(kRed, 0), 38);
    EXPECT_EQ(Cells(kGreen), (Where{81, 81, 81, 81}));
    EXPECT_EQ(Count(81), 4);
    EXPECT_EQ(hud.keys(), Keys{});
    ExpectNear(Piece(kRed, 0).node().WorldPosition(), Road(38).ChessPosition(0));  // moved down
}

TEST_F(MatchFixture, InterceptWithoutPassThroughButWithReboundGoesBackWithItsSteps) {
    Start(SetAWith([](RuleParameter& r) {
        r.canPassThrough = false;
        r.isCannotPassThroughRebound = true;
    }));
    Place(kRed, {0}, 36);
    Place(kGreen, {0, 1}, 38);
    Roll(kRed, 4);
    TouchAndMove(kRed, 36);
    EXPECT_EQ(CellOf(kRed, 0), 36);  // 37, 38, back 37, 36
    EXPECT_EQ(hud.keys(), Keys{});
}

TEST_F(MatchFixture, RuleSetAPassesOverAndLandsOnStacksOfAnySize) {
    Start(RuleParameter::SetA());
    Place(kRed, {0}, 33);
    Place(kGreen, {1, 2, 3}, 34);
    Place(kBlue, {0, 1, 2, 3}, 35);
    Roll(kRed, 2);
    TouchAndMove(kRed, 33);
    EXPECT_EQ(CellOf(kRed, 0), 35);
    EXPECT_EQ(Cells(kGreen), (Where{81, 34, 34, 34}));
    EXPECT_EQ(Cells(kBlue), (Where{82, 82, 82, 82}));
    EXPECT_EQ(Count(82), 4);
    EXPECT_EQ(hud.keys(), Keys{});
}

TEST_F(MatchFixture, PassThroughWithoutInterceptNeedsRoomAhead) {
    Start(SetAWith([](RuleParameter& r) { r.canInterceptMoreChess = false; }));
    Place(kRed, {0}, 33);
    Place(kGreen, {0, 1}, 34);
    Place(kBlue, {0, 1}, 36);
    EXPECT_TRUE(ForwardSpace(kRed, 33, 1, 2));
    EXPECT_FALSE(ForwardSpace(kRed, 33, 1, 1));
    EXPECT_FALSE(CanMove(kRed, 33, 1, 1));
    Roll(kRed, 3);
    TouchAndMove(kRed, 33);
    // Over the stack at 34 to 35; the stack at 36 may neither be passed nor landed on.
    EXPECT_EQ(CellOf(kRed, 0), 35);
    EXPECT_EQ(hud.keys(), Keys{"Block"});
}

// ---- The end of the route ----

TEST_F(MatchFixture, StackBouncesOffTheFinalCellBackToWhereItStarted) {
    Start(RuleParameter::SetA());
    Place(kRed, {0, 1}, 54);
    Roll(kRed, 6);
    P(kRed).TouchedChess(54, false);
    EXPECT_TRUE(CanMove(kRed, 54, P(kRed).pickedCount(), 6));
    control.ConfirmMovement();
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{54, 54, 80, 80}));
    EXPECT_EQ(Count(57), 0);
    EXPECT_EQ(sound.names(), Keys{});
    EXPECT_EQ(Piece(kRed, 0).displayNumber(), 2);
    ExpectNear(Piece(kRed, 1).node().WorldPosition(), Road(54).ChessPosition(1));
}

TEST_F(MatchFixture, HomeColumnPiecesCanAlwaysMoveButNotFromTheFinalCell) {
    Start(RuleParameter::SetB());
    Place(kGreen, {0, 1}, 29);  // a larger stack just past the home entrance does not block it
    for (int cell : {28, 52, 53, 54, 55, 56}) {
        for (int d = 1; d <= 6; ++d)
            EXPECT_TRUE(CanMove(kRed, cell, 1, d)) << cell << " " << d;
    }
    // A piece on its final cell is home (a six would bounce it out of the column).
    for (int d = 1; d <= 6; ++d)
        EXPECT_FALSE(CanMove(kRed, 57, 1, d)) << d;
}

TEST_F(MatchFixture, PieceLandingOnItsFinalCellGoesHomeFinishedUpsideDownInItsSlot) {
    Start(RuleParameter::SetA());
    Place(kRed, {2}, 54);
    Roll(kRed, 3);
    TouchAndMove(kRed, 54);
    EXPECT_EQ(CellOf(kRed, 2), 57);
    EXPECT_TRUE(EndTurn(kRed));  // what the turn engine does after the move
    EXPECT_EQ(CellOf(kRed, 2), 80);
    EXPECT_TRUE(Piece(kRed, 2).isCompleted);
    EXPECT_EQ(Count(80), 4);
    EXPECT_EQ(P(kRed).numberOfMovingChess, 1);
    EXPECT_EQ(Piece(kRed, 2).displayNumber(), 1);
    RunOut();
    EXPECT_EQ(P(kRed).numberOfMovingChess, 0);
    ExpectNear(Piece(kRed, 2).node().WorldPosition(), Road(80).ChessPosition(2));
    EXPECT_TRUE(
        SameRotation(Piece(kRed, 2).node().WorldRotation(), platform::QuatFromEuler({180, 0, 0})));
    EXPECT_EQ(sound.names(), Keys{"completed"});
    EXPECT_EQ(P(kRed).numberOfUncompletedChess(), 3);
    EXPECT_FALSE(EndTurn(kRed));  // nobody left on the final cell
}

// ---- Jumps and flying (Red: flypath 48 -> 66 -> 8) ----

struct FlightCase {
    const char* name;
    int from;
    int roll;
    bool canFlyThrough;
    bool isCanNotFlyThenJump;
    int bluesOnMid;
    int expected;
    std::vector<std::string> sounds;
    std::vector<std::string> messages;
};

// Names the row in failure messages.
void PrintTo(const FlightCase& c, std::ostream* os) {
    *os << c.name;
}

class FlightTest : public MatchFixture, public ::testing::WithParamInterface<FlightCase> {};

TEST_P(FlightTest, LandsFliesAndJumpsInTheRightOrder) {
    const FlightCase& c = GetParam();
    RuleParameter r = RuleParameter::SetA();
    r.canFlyThrough = c.canFlyThrough;
    r.isCanNotFlyThenJump = c.isCanNotFlyThenJump;
    Start(r);
    Place(kRed, {0}, c.from);
    for (int k = 0; k < c.bluesOnMid; ++k)
        Place(kBlue, {k}, 66);
    Roll(kRed, c.roll);
    TouchAndMove(kRed, c.from);
    EXPECT_EQ(CellOf(kRed, 0), c.expected);
    EXPECT_EQ(sound.names(), c.sounds);
    EXPECT_EQ(hud.keys(), c.messages);
    ExpectNear(Piece(kRed, 0).node().WorldPosition(), Road(c.expected).ChessPosition(0));
    EXPECT_TRUE(
        SameRotation(Piece(kRed, 0).node().WorldRotation(), platform::Yaw(ChessAngle[c.expected])));
    // Blue pieces on the crossed cell are shot back when the fly goes; two block it instead.
    const bool flew = std::find(c.sounds.begin(), c.sounds.end(), "fly") != c.sounds.end();
    for (int k = 0; k < c.bluesOnMid; ++k)
        EXPECT_EQ(CellOf(kBlue, k), flew ? 82 : 66);
}

INSTANTIATE_TEST_SUITE_P(
    Red, FlightTest,
    ::testing::Values(
        FlightCase{"OnFlypathStartFliesThenJumps", 46, 2, true, false, 0, 12, {"fly", "jump"}, {}},
        FlightCase{"OnOwnCellJumpsThenFlies", 42, 2, true, false, 0, 8, {"jump", "fly"}, {}},
        FlightCase{"OnHomeEntranceDoesNeither", 26, 2, true, false, 0, 28, {}, {}},
        FlightCase{"OnTwelveJumpsOnly", 10, 2, true, false, 0, 16, {"jump"}, {}},
        FlightCase{
            "RefusedFlyThenJumpLandsOnZero", 46, 2, false, true, 2, 0, {"jump"}, {"BlockFly"}},
        FlightCase{"RefusedFlyWithoutJumpStays", 46, 2, false, false, 2, 48, {}, {"BlockFly"}},
        FlightCase{
            "OneEnemyOnMidIsShotAndTheFlyGoesOn", 46, 2, false, false, 1, 12, {"fly", "jump"}, {}},
        FlightCase{"JumpThenRefusedFly", 42, 2, false, false, 2, 48, {"jump"}, {"BlockFly"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MatchFixture, RefusedJumpFromTheFlypathStartIsSilent) {
    Start(SetAWith([](RuleParameter& r) {
        r.canFlyThrough = false;
        r.isCanNotFlyThenJump = true;
        r.canJumpThrough = false;
    }));
    Place(kRed, {0}, 46);
    Place(kBlue, {0, 1}, 66);   // blocks the fly
    Place(kGreen, {0, 1}, 50);  // blocks the jump from 48 to 0
    Roll(kRed, 2);
    TouchAndMove(kRed, 46);
    EXPECT_EQ(CellOf(kRed, 0), 48);
    EXPECT_EQ(hud.keys(), Keys{"BlockFly"});  // the refused fly was the one report
    EXPECT_EQ(sound.names(), Keys{});
}

TEST_F(MatchFixture, FlyShootsTheMidCellFirstAndTheEndCellBeforeArriving) {
    Start(RuleParameter::SetA());
    Place(kRed, {0}, 46);
    Place(kBlue, {0}, 66);  // in Blue's home column, crossed by the fly
    Place(kGreen, {2}, 8);  // on the flypath end
    glm::vec3 jumpFrom{0.0f};
    sound.onPlay = [&](const std::string& name) {
        if (name == "jump") jumpFrom = picker.WorldPosition();
    };
    Roll(kRed, 2);
    P(kRed).TouchedChess(46, false);
    control.ConfirmMovement();
    RunUntil([&] { return !sound.played.empty(); });
    const platform::Micros fly = sound.played[0].second;
    // Each timed wait ends on the first frame at or after its time: allow two frames.
    const platform::Micros slack = 2 * clock.frameStep();
    RunUntil([&] { return CellOf(kBlue, 0) == 82; });
    EXPECT_NEAR(clock.now() - fly, 150'000, slack);
    EXPECT_EQ(CellOf(kGreen, 2), 8);
    RunUntil([&] { return CellOf(kGreen, 2) == 81; });
    EXPECT_NEAR(clock.now() - fly, 550'000, slack);
    RunOut();
    // The jump from the flypath end starts once the fly has arrived, where the enemy stood.
    ASSERT_EQ(sound.names(), (Keys{"fly", "jump"}));
    EXPECT_NEAR(sound.played[1].second - fly, 1'200'000, slack);
    ExpectNear(jumpFrom, Road(8).ChessPosition(0));
    EXPECT_EQ(CellOf(kRed, 0), 12);
    EXPECT_EQ(Count(66), 0);
    EXPECT_EQ(Count(8), 0);
}

TEST_F(MatchFixture, JumpIsRefusedByLargerStacksUnlessTheRulesAllowIt) {
    Start(RuleParameter::SetB());
    Place(kRed, {0}, 10);
    Place(kGreen, {0, 1}, 13);  // on the jump's way from 12 to 16
    Roll(kRed, 2);
    TouchAndMove(kRed, 10);
    EXPECT_EQ(CellOf(kRed, 0), 12);
    EXPECT_EQ(hud.keys(), Keys{"BlockJump"});
    EXPECT_FALSE(Jump(kRed, 12, 1));  // the look-ahead shows nothing
    EXPECT_EQ(hud.keys(), Keys{"BlockJump"});
    config.rule().canJumpThrough = true;
    EXPECT_TRUE(Jump(kRed, 12, 1));
    Place(kGreen, {0, 1}, 16);  // now on the target
    EXPECT_FALSE(Jump(kRed, 12, 1));
    config.rule().canInterceptMoreChess = true;
    EXPECT_TRUE(Jump(kRed, 12, 1));
    EXPECT_FALSE(Jump(kRed, 13, 1));  // not Red's colour
    EXPECT_FALSE(Jump(kRed, 28, 1));  // home entrance
    EXPECT_FALSE(Jump(kRed, 48, 1));  // flypath start without isCanNotFlyThenJump
}

TEST_F(MatchFixture, JumpLandingOnAnEnemyCapturesIt) {
    Start(RuleParameter::SetA());
    Place(kRed, {0}, 10);
    Place(kYellow, {1, 2}, 16);
    Roll(kRed, 2);
    TouchAndMove(kRed, 10);
    EXPECT_EQ(CellOf(kRed, 0), 16);
    EXPECT_EQ(Cells(kYellow), (Where{83, 83, 83, 83}));
    ExpectNear(Piece(kRed, 0).node().WorldPosition(), Road(16).ChessPosition(0));
}

// ---- Capture and the return to the airport ----

TEST_F(MatchFixture, CapturedStackOfThreeGoesBackPieceByPieceIntoItsSlots) {
    Start(RuleParameter::SetA());
    Place(kRed, {0}, 33);
    Place(kGreen, {1, 2, 3}, 34);
    EXPECT_EQ(Count(81), 1);
    Roll(kRed, 1);
    P(kRed).TouchedChess(33, false);
    control.ConfirmMovement();
    RunUntil([&] { return CellOf(kGreen, 1) == 81; });
    // Back in the airport at once; the animations follow, one per piece.
    EXPECT_EQ(Cells(kGreen), (Where{81, 81, 81, 81}));
    EXPECT_EQ(Count(81), 4);
    EXPECT_EQ(P(kGreen).numberOfMovingChess, 3);
    for (int k = 1; k < 4; ++k)
        EXPECT_FALSE(Piece(kGreen, k).isCompleted);
    const platform::Micros sent = clock.now();
    RunUntil([&] { return P(kGreen).numberOfMovingChess == 0; });
    EXPECT_NEAR(clock.now() - sent, 1'000'000, 2 * clock.frameStep());
    RunOut();
    for (int k = 1; k < 4; ++k) {
        ExpectNear(Piece(kGreen, k).node().WorldPosition(), Road(81).ChessPosition(k));
        EXPECT_TRUE(SameRotation(Piece(kGreen, k).node().WorldRotation(), platform::Yaw(270)));
        EXPECT_EQ(Piece(kGreen, k).displayNumber(), 1);
    }
    EXPECT_EQ(CellOf(kRed, 0), 34);
}

TEST_F(MatchFixture, KillChessOnACellWithoutEnemiesDoesNothing) {
    Start(RuleParameter::SetA());
    Place(kRed, {0}, 10);
    EXPECT_FALSE(control.KillChessOn(0));
    EXPECT_FALSE(control.CanKillChessOn(10, kRed));
    EXPECT_TRUE(control.CanKillChessOn(10, kGreen));
    EXPECT_EQ(CellOf(kRed, 0), 10);
}

TEST_F(MatchFixture, EnemyCountTakesTheFirstColourInPlayOnTheCell) {
    config.player[kGreen] = PlayerType::None;
    Start(RuleParameter::SetA());
    Place(kBlue, {0}, 20);
    Place(kYellow, {0, 1, 2}, 20);
    EXPECT_EQ(control.numberOfEnemyOnLocation(20, kRed), 1);  // Blue's, not the sum
    EXPECT_EQ(control.numberOfEnemyOnLocation(20, kBlue), 3);
    EXPECT_EQ(control.numberOfEnemyOnLocation(21, kRed), 0);
    EXPECT_FALSE(P(kGreen).isAvailable);
}

// ---- The third-six penalty ----

class PenaltyTest : public MatchFixture {
  protected:
    void SetUpPieces() {
        Start(RuleParameter::SetA());
        Place(kRed, {0, 1}, 10);  // a stack
        Place(kRed, {3}, 53);
        Finish(kRed, 2);  // finished, upside down in its slot
        Piece(kRed, 2).node().SetWorldRotation(platform::QuatFromEuler({180, 0, 0}));
    }
    /// A third six for Red under triple6 0 (`state`: finished pieces too) or 1, shown.
    platform::TaskId Penalty(bool state) {
        config.rule().triple6 = state ? 0 : 1;
        EXPECT_TRUE(control.SetUpRoll(kRed, 2));
        const Outcome o = control.Decide(Order{Order::Roll, kRed, 6});
        EXPECT_TRUE(o.accepted());
        return scheduler.Start(P(kRed).KillAllChess(o.events), P(kRed).node());
    }
};

TEST_F(PenaltyTest, WithoutStateSendsTheUnfinishedPiecesHomeAndKeepsTheFinishedOne) {
    SetUpPieces();
    const platform::TaskId id = Penalty(false);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(effects.lightBalls, 1);
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{80, 80, 80, 80}));
    EXPECT_TRUE(Piece(kRed, 2).isCompleted);
    EXPECT_FALSE(Piece(kRed, 0).isCompleted);
    EXPECT_EQ(effects.lightBallShots, 2);  // one per cell: the stack goes together
    EXPECT_EQ(effects.lightBalls, 0);
    EXPECT_EQ(P(kRed).numberOfMovingChess, 0);
    EXPECT_TRUE(
        SameRotation(Piece(kRed, 2).node().WorldRotation(), platform::QuatFromEuler({180, 0, 0})));
    EXPECT_GE(clock.seconds(), 1.3 + 0.4 + 0.3 + 1.0);  // the last piece spins 1 s
}

TEST_F(PenaltyTest, WithStateAlsoPutsTheFinishedPieceBackIntoPlay) {
    SetUpPieces();
    Penalty(true);
    RunOut();
    EXPECT_EQ(Cells(kRed), (Where{80, 80, 80, 80}));
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(Piece(kRed, k).isCompleted) << k;
    EXPECT_EQ(effects.lightBallShots, 3);
    EXPECT_TRUE(SameRotation(Piece(kRed, 2).node().WorldRotation(), platform::Yaw(0)));
    ExpectNear(Piece(kRed, 2).node().WorldPosition(), Road(80).ChessPosition(2));
    EXPECT_EQ(P(kRed).numberOfUncompletedChess(), 4);
}

TEST_F(PenaltyTest, EndsAtOnceWhenNothingIsToBeSentHome) {
    Start(RuleParameter::SetA());
    Finish(kRed, 1);
    EXPECT_EQ(Penalty(false), 0u);  // every piece home; the finished one stays
    Finish(kRed, 1, false);
    EXPECT_EQ(Penalty(true), 0u);  // every piece home, none finished
    EXPECT_EQ(effects.lightBalls, 0);
    EXPECT_EQ(effects.destroyedLightBalls, 0);
    Finish(kRed, 1);
    EXPECT_NE(Penalty(true), 0u);  // the finished piece goes back into play
    RunOut();
    EXPECT_FALSE(Piece(kRed, 1).isCompleted);
}

// ---- Virtual time ----

// One match played twice, skipping idle frames or stepping every frame.
class Replay : public MatchFixture {
  public:
    void TestBody() override {}

    /// A fly with two captures and a jump, then a blocked move with its pause; returns what
    /// was shown and played, with times, and where everything ended.
    std::vector<std::string> Play(bool skip) {
        Start(RuleParameter::SetA());
        Place(kRed, {0}, 46);
        Place(kBlue, {0}, 66);
        Place(kGreen, {2}, 8);
        Place(kGreen, {0, 1}, 12);  // where the jump after the fly lands
        Roll(kRed, 2);
        P(kRed).TouchedChess(46, false);
        control.ConfirmMovement();
        Finish(skip);
        config.rule() = RuleParameter::SetB();
        Place(kRed, {1}, 33);
        Place(kYellow, {0, 1}, 35);
        Roll(kRed, 5);
        P(kRed).TouchedChess(33, false);
        control.ConfirmMovement();
        Finish(skip);
        std::vector<std::string> log;
        for (const auto& [key, at] : hud.shown)
            log.push_back(key + "@" + std::to_string(at));
        for (const auto& [name, at] : sound.played)
            log.push_back(name + "@" + std::to_string(at));
        for (PlayerColor c = 0; c < kColors; ++c) {
            for (int k = 0; k < kPiecesPerColor; ++k)
                log.push_back(std::to_string(CellOf(c, k)));
        }
        log.push_back("frame " + std::to_string(clock.frame()));
        return log;
    }

    [[nodiscard]] std::uint64_t framesRun() const { return loop.framesRun(); }

  private:
    void Finish(bool skip) {
        if (skip) {
            loop.RunUntilIdle();
        } else {
            while (!loop.idle())
                loop.Frame();
        }
    }
};

TEST(VirtualTime, SkippingIdleFramesDoesNotChangeWhatAMatchDoesOrWhen) {
    Replay plain, skipped;
    const std::vector<std::string> a = plain.Play(false);
    const std::vector<std::string> b = skipped.Play(true);
    EXPECT_EQ(a, b);
    auto has = [&a](const std::string& prefix) {
        return std::any_of(a.begin(), a.end(),
                           [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("fly@"));
    EXPECT_TRUE(has("jump@"));
    EXPECT_TRUE(has("Block@"));
    EXPECT_LT(skipped.framesRun() * 2, plain.framesRun());
}

// Fault in GameController::ConfirmMovement (reported, not mine to mend): the "Select" message
// one second after "notMove" is a delayed call with no owner, so it still runs, on a destroyed
// turn engine, when the match scene goes first and the app's scheduler lives on.
TEST(MatchLifetime, NotMoveFollowUpDoesNotOutliveTheTurnEngine) {
    platform::Clock clock;
    platform::Scheduler scheduler(clock);
    platform::Tweens tweens(clock);
    platform::Node root("App");
    platform::FrameLoop loop(clock, scheduler, tweens, root);
    RecordingHud hud(clock);
    Ports ports = Ports::Null();
    ports.hud = &hud;
    auto context = std::make_unique<MatchContext>(MatchContext{scheduler, tweens, ports});
    platform::Node& scene = root.AddChild("NormalGame");
    auto board = std::make_unique<MakeBoard>(scene.AddChild("Board"));
    board->Create(0);
    GameRule config;
    auto control =
        std::make_unique<GameController>(*context, board->board, scene.AddChild("Players"),
                                         scene.AddChild("Picker"), scene.AddChild("TmpPicker"));
    control->ConfigGameRule(config);
    control->CreatePlayer();
    control->SetUpTurn(kRed, 3);
    control->ConfirmMovement();  // nothing picked
    EXPECT_EQ(hud.keys(), Keys{"notMove"});
    // The match scene goes; the app's frame loop goes on.
    control.reset();
    board.reset();
    context.reset();
    root.DestroyChild(scene);
    loop.RunUntilIdle();
    EXPECT_EQ(hud.keys(), Keys{"notMove"});
}

}  // namespace
}  // namespace skyrace::core::testing
