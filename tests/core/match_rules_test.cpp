// The match state as a value (copy, compare, hash, stored form, refused positions) and the door:
// orders that do not fit the state are refused with a reason and change nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board.hpp"
#include "core/match_rules.hpp"
#include "core/match_state.hpp"
#include "core/scenario.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::core {
namespace {

constexpr PlayerColor kRed = 0, kGreen = 1, kBlue = 2;

/// Red and Green in play, Red on turn after rolling `dice`, ready to move.
MatchState RedToMove(int dice) {
    MatchState s = MatchState::Start(0b0011, 0b0001);
    EXPECT_TRUE(SetUpTurn(s, kRed, dice));
    return s;
}

Order O(Order::Kind kind, int color, int value = 0) {
    return Order{kind, static_cast<std::int8_t>(color), static_cast<std::int8_t>(value)};
}

TEST(MatchState, StoredFormRoundTripsAndTheHashSeesEveryField) {
    MatchState s = RedToMove(4);
    ASSERT_EQ(PlacePiece(s, kRed, 1, 30), "");
    ASSERT_EQ(PlacePiece(s, kGreen, 2, 30 + 4), "");
    s.diceDrawn = 0x01020304;
    const std::vector<std::uint8_t> bytes = SaveMatchState(s);
    EXPECT_EQ(bytes.size(), 1 + sizeof(MatchState));
    EXPECT_EQ(bytes[0], kMatchStateVersion);
    const auto back = LoadMatchState(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, s);
    EXPECT_EQ(back->Hash(), s.Hash());
    MatchState other = s;
    ++other.diceDrawn;
    EXPECT_NE(other.Hash(), s.Hash());
    other = s;
    other.level[kRed][1] = 1;
    EXPECT_NE(other.Hash(), s.Hash());
    // Positions no match reaches: a finished piece on the board, a piece resting on its final
    // cell outside the end of a turn.
    other = s;
    other.finished[kRed] = 0b0010;
    EXPECT_NE(CheckMatchState(other), "");
    other = s;
    ASSERT_EQ(PlacePiece(other, kRed, 2, 57), "");
    EXPECT_NE(CheckMatchState(other), "");
    other.stage = GameStage::STAGE_CHECK_COMPLETE;
    EXPECT_EQ(CheckMatchState(other), "");
}

// The presence bits, the counts read from them and the sending home agree with a plain look at
// every piece, on crowded positions of four colours (the bits are found by a 16-byte compare).
TEST(MatchState, PresenceAndCountsAgreeWithEveryPiece) {
    platform::SeededRandom random(11);
    for (int round = 0; round < 200; ++round) {
        MatchState s = MatchState::Start(0b1111 & ~(round % 3 == 0 ? 0b0100 : 0), 0);
        for (PlayerColor c = 0; c < kColors; ++c) {
            for (int k = 0; k < kPiecesPerColor && s.InPlay(c); ++k) {
                // Few distinct cells, so stacks and shared cells are common.
                const int choice = random.Uniform(0, 5);
                const int cell = choice == 5 ? kFirstAirportCell + c : 3 * choice + 1;
                s.Put(c, k, cell, 0);
            }
        }
        for (int where = 0; where < kBoardCells; ++where) {
            unsigned bits = 0;
            for (PlayerColor c = 0; c < kColors; ++c) {
                for (int k = 0; k < kPiecesPerColor; ++k)
                    bits |= s.cell[c][k] == where ? 1u << (4 * c + k) : 0u;
            }
            ASSERT_EQ(s.Presence(where), bits) << "cell " << where;
            int total = 0;
            for (PlayerColor c = 0; c < kColors; ++c) {
                const int own = BitCount(bits >> (4 * c) & 0x0fu);
                EXPECT_EQ(s.hasNumberOfChess(c, where), own);
                total += s.InPlay(c) ? own : 0;
            }
            EXPECT_EQ(s.TotalCount(where), total);
            for (PlayerColor except = 0; except < kColors; ++except) {
                int enemies = 0;
                for (PlayerColor c = 0; c < kColors && enemies == 0; ++c) {
                    if (c != except && s.InPlay(c)) enemies = BitCount(bits >> (4 * c) & 0x0fu);
                }
                EXPECT_EQ(s.numberOfEnemyOnLocation(where, except), enemies);
            }
        }
        MatchState home = s;
        const int sent = home.SendHome(0, 4);
        EXPECT_EQ(sent, BitCount(s.Presence(4) & 0x0fu));
        EXPECT_EQ(home.Presence(4) & 0x0fu, 0u);
        EXPECT_EQ(home.finished[0], 0);
    }
}

struct BadBytes {
    const char* name;
    int offset;  // byte of the stored form to change (after the version byte: the fields)
    int value;
    const char* reason;
};

class LoadRefuses : public ::testing::TestWithParam<BadBytes> {};

// A position that no match can reach is refused where it enters.
TEST_P(LoadRefuses, UnreachablePositions) {
    const BadBytes& b = GetParam();
    std::vector<std::uint8_t> bytes = SaveMatchState(RedToMove(3));
    if (b.offset < 0) {
        bytes.resize(bytes.size() - 1);
    } else {
        bytes[static_cast<std::size_t>(b.offset)] = static_cast<std::uint8_t>(b.value);
    }
    std::string why;
    EXPECT_FALSE(LoadMatchState(bytes, &why).has_value());
    EXPECT_NE(why.find(b.reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRefuses,
    ::testing::Values(BadBytes{"Version", 0, 9, "version"}, BadBytes{"Short", -1, 0, "length"},
                      // Red piece 0 on Green's take-off cell, then on no cell at all.
                      BadBytes{"OtherTakeOff", 1, 77, "cannot stand on cell 77"},
                      BadBytes{"NoCell", 1, 90, "cannot stand on cell 90"},
                      // Blue does not play: its pieces stay home.
                      BadBytes{"AbsentColourOnBoard", 1 + 2 * 4, 10, "cannot stand"},
                      BadBytes{"DiceSeven", 1 + 32 + 4, 7, "dice"},
                      BadBytes{"ColourMask", 1 + 48, 0x13, "colour masks"},
                      BadBytes{"TurnOutOfRange", 1 + 52, 5, "turn"}),
    [](const auto& info) { return std::string(info.param.name); });

/// Red and Green in play, Red to move after a 3, with a stack of two Red pieces on cell 10, a
/// lone Red piece on cell 20, a Green piece on cell 30 and the rest at home.
MatchState Crowded() {
    MatchState s = RedToMove(3);
    EXPECT_EQ(PlacePiece(s, kRed, 0, 10), "");
    EXPECT_EQ(PlacePiece(s, kRed, 1, 10), "");
    EXPECT_EQ(PlacePiece(s, kRed, 2, 20), "");
    EXPECT_EQ(PlacePiece(s, kGreen, 0, 30), "");
    return s;
}

void Pick(MatchState& s, int cell, int mask, int base) {
    s.pickCell = static_cast<std::int8_t>(cell);
    s.pickMask = static_cast<std::uint8_t>(mask);
    s.pickBase = static_cast<std::int8_t>(base);
}

void FinishAll(MatchState& s, PlayerColor c) {
    for (int k = 0; k < kPiecesPerColor; ++k)
        EXPECT_TRUE(SetFinished(s, c, k, true));
}

void TakePlace(MatchState& s, PlayerColor c) {
    s.completed = static_cast<std::uint8_t>(s.completed | 1u << c);
    s.winOrder[s.winCount++] = static_cast<std::int8_t>(c);
}

struct Impossible {
    const char* name;
    void (*change)(MatchState&);
    const char* reason;
};

class LoadRefusesPosition : public ::testing::TestWithParam<Impossible> {};

// Positions no match reaches, each a small change of a sound one, are refused with their reason
// both by the check and by the loader of the stored form.
TEST_P(LoadRefusesPosition, WithItsReason) {
    MatchState s = Crowded();
    ASSERT_EQ(CheckMatchState(s), "");
    GetParam().change(s);
    EXPECT_NE(CheckMatchState(s).find(GetParam().reason), std::string::npos) << CheckMatchState(s);
    std::string why;
    EXPECT_FALSE(LoadMatchState(SaveMatchState(s), &why).has_value());
    EXPECT_EQ(why, CheckMatchState(s));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRefusesPosition,
    ::testing::Values(
        Impossible{"LonePieceAtPlace83", [](MatchState& s) { s.level[kRed][2] = 83; },
                   "cell 20 has no place 83"},
        Impossible{"HomePieceAtPlace50", [](MatchState& s) { s.level[kRed][3] = 50; },
                   "at home has stack place 50"},
        Impossible{"TwoPiecesAtOnePlace", [](MatchState& s) { s.level[kRed][1] = 0; },
                   "cell 10 has no place 0"},
        Impossible{"NegativePlace", [](MatchState& s) { s.level[kRed][1] = -1; },
                   "cell 10 has no place -1"},
        Impossible{"TwoColoursOnOneCell", [](MatchState& s) { s.Put(kGreen, 0, 10, 2); },
                   "two colours share cell 10"},
        Impossible{"PickBaseMinus128", [](MatchState& s) { Pick(s, 10, 0b0011, -128); },
                   "pick base -128"},
        Impossible{"PickBase100", [](MatchState& s) { Pick(s, 10, 0b0011, 100); }, "pick base 100"},
        Impossible{"PickOfTheBottomPiece", [](MatchState& s) { Pick(s, 10, 0b0001, 0); },
                   "not the top"},
        Impossible{"PickBaseWithoutAPick", [](MatchState& s) { Pick(s, kNoCell, 0, 1); },
                   "bad pick"},
        Impossible{"PickInTheRollStage",
                   [](MatchState& s) {
                       Pick(s, 20, 0b0100, 0);
                       s.stage = GameStage::STAGE_ROLL;
                   },
                   "outside the move stage"},
        Impossible{"DiceOfAColourNotInPlay", [](MatchState& s) { s.dice[kBlue] = 4; },
                   "Blue does not play"},
        Impossible{"OverInTheRollStage",
                   [](MatchState& s) {
                       s.stage = GameStage::STAGE_ROLL;
                       s.over = 1;
                   },
                   "over outside the game-over stage"},
        Impossible{"GameOverStageGoingOn",
                   [](MatchState& s) { s.stage = GameStage::STAGE_GAMEOVER; },
                   "game-over stage with the match going on"},
        Impossible{"PlayOrderStageWithPiecesOnTheTrack",
                   [](MatchState& s) { s.stage = GameStage::STAGE_START; },
                   "before the play order is settled"},
        Impossible{"RollCompleteStage",
                   [](MatchState& s) { s.stage = GameStage::STAGE_ROLL_COMPLETE; },
                   "never roll-complete"},
        Impossible{"FinishedColourWithUnfinishedPieces",
                   [](MatchState& s) { TakePlace(s, kGreen); },
                   "Green has finished with unfinished pieces"},
        Impossible{"EveryPieceFinishedWithoutAPlace", [](MatchState& s) { FinishAll(s, kGreen); },
                   "holds no place"},
        Impossible{"AnotherColourOnItsFinalCell",
                   [](MatchState& s) {
                       s.stage = GameStage::STAGE_CHECK_COMPLETE;
                       s.Put(kGreen, 0, movingOrder[kGreen][kRouteFinal], 0);
                   },
                   "Green rests on its final cell"},
        Impossible{"MoveWithoutARoll", [](MatchState& s) { s.dice[kRed] = 0; }, "without a roll"},
        Impossible{"FinishedColourToMove",
                   [](MatchState& s) {
                       FinishAll(s, kRed);
                       TakePlace(s, kRed);
                   },
                   "finished colour is in the move stage"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
    const char* name;
    Order order;
    Refusal refusal;
};

class DoorRefuses : public ::testing::TestWithParam<Refused> {};

TEST_P(DoorRefuses, AndChangesNothing) {
    MatchState s = RedToMove(3);
    ASSERT_EQ(PlacePiece(s, kRed, 0, 10), "");
    const MatchState before = s;
    const Outcome o = Apply(s, RuleParameter::SetA(), GetParam().order);
    EXPECT_EQ(o.refusal, GetParam().refusal) << RefusalText(o.refusal);
    EXPECT_EQ(o.events.size(), 0);
    EXPECT_EQ(s, before);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DoorRefuses,
    ::testing::Values(
        Refused{"NotOnTurn", O(Order::Touch, kGreen, 81), Refusal::NotOnTurn},
        Refused{"NotInPlay", O(Order::Touch, kBlue, 82), Refusal::NotInPlay},
        Refused{"BadColour", O(Order::Touch, 7, 10), Refusal::NotInPlay},
        Refused{"RollWhenMoving", O(Order::Roll, kRed, 4), Refusal::WrongStage},
        Refused{"EndTurnBeforeTheMove", O(Order::EndTurn, kRed), Refusal::WrongStage},
        Refused{"NoCell", O(Order::Touch, kRed, 84), Refusal::OutOfRange},
        Refused{"EmptyCell", O(Order::Touch, kRed, 11), Refusal::NotMovable},
        Refused{"OtherAirport", O(Order::Touch, kRed, 81), Refusal::NotMovable},
        Refused{"TakeOffOnAThree", O(Order::Touch, kRed, 80), Refusal::NotMovable},
        Refused{"ConfirmWithoutPick", O(Order::Confirm, kRed), Refusal::NothingPicked},
        Refused{"HowManyWithoutPick", O(Order::HowMany, kRed, 1), Refusal::NothingPicked},
        Refused{"PutBackWithoutPick", O(Order::PutBack, kRed), Refusal::NothingPicked}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Door, ARollOutOfRangeOrAfterTheEndIsRefused) {
    MatchState s = MatchState::Start(0b0011, 0);
    const MatchState before = s;
    EXPECT_EQ(Apply(s, RuleParameter::SetA(), O(Order::Roll, kRed, 0)).refusal,
              Refusal::OutOfRange);
    EXPECT_EQ(Apply(s, RuleParameter::SetA(), O(Order::Roll, kRed, 7)).refusal,
              Refusal::OutOfRange);
    EXPECT_EQ(s, before);
    s.over = 1;
    EXPECT_EQ(Apply(s, RuleParameter::SetA(), O(Order::Roll, kRed, 3)).refusal, Refusal::MatchOver);
}

TEST(Door, APickTheMoveAndTheEndOfTheTurnInOrder) {
    MatchState s = RedToMove(3);
    ASSERT_EQ(PlacePiece(s, kRed, 0, 10), "");
    ASSERT_EQ(PlacePiece(s, kRed, 1, 10), "");
    ASSERT_EQ(PlacePiece(s, kGreen, 0, 13), "");
    const RuleParameter a = RuleParameter::SetA();
    Outcome o = Apply(s, a, O(Order::Touch, kRed, 10));
    ASSERT_TRUE(o.accepted());
    EXPECT_EQ(s.pickMask, 0b0011);  // set A moves whole stacks
    EXPECT_EQ(Apply(s, a, O(Order::Touch, kRed, 10)).refusal, Refusal::AlreadyPicked);
    o = Apply(s, a, O(Order::HowMany, kRed, 1));
    ASSERT_TRUE(o.accepted());
    EXPECT_EQ(s.pickMask, 0b0010);  // the top piece stays picked
    o = Apply(s, a, O(Order::Confirm, kRed));
    ASSERT_TRUE(o.accepted());
    EXPECT_EQ(s.Cell(kRed, 1), 13);
    EXPECT_EQ(s.Cell(kGreen, 0), 81);  // captured on landing
    EXPECT_EQ(o.move.kills, 1);
    EXPECT_EQ(s.stage, GameStage::STAGE_CHECK_COMPLETE);
    EXPECT_EQ(Apply(s, a, O(Order::Confirm, kRed)).refusal, Refusal::WrongStage);  // once only
    o = Apply(s, a, O(Order::EndTurn, kRed));
    ASSERT_TRUE(o.accepted());
    EXPECT_EQ(s.Current(), kGreen);
    EXPECT_EQ(s.stage, GameStage::STAGE_ROLL);
}

// A colour that finishes its last piece with its second six rolls once more; when that roll is
// its third six, the penalty of either kind leaves it as it is (finished, in the finishing order)
// and the turn simply passes.
TEST(Door, TheThirdSixOfAFinishedColourEndsItsTurnAndTakesNothingBack) {
    for (const int triple6 : {0, 1}) {
        SCOPED_TRACE(triple6);
        RuleParameter r = RuleParameter::SetA();
        r.triple6 = triple6;
        MatchState s = MatchState::Start(0b0111, 0);
        for (int k = 1; k < kPiecesPerColor; ++k)
            ASSERT_TRUE(SetFinished(s, kRed, k, true));
        ASSERT_EQ(PlacePiece(s, kRed, 0, movingOrder[kRed][kRouteHomeEntrance]), "");
        ASSERT_TRUE(SetUpRoll(s, kRed, 1));
        ASSERT_TRUE(Apply(s, r, O(Order::Roll, kRed, 6)).accepted());
        ASSERT_TRUE(
            Apply(s, r, O(Order::Touch, kRed, movingOrder[kRed][kRouteHomeEntrance])).accepted());
        ASSERT_TRUE(Apply(s, r, O(Order::Confirm, kRed)).accepted());
        ASSERT_TRUE(Apply(s, r, O(Order::EndTurn, kRed)).events.Has(MatchEvent::ColourFinished));
        ASSERT_EQ(s.Current(), kRed);  // the six gives another roll
        const Outcome o = Apply(s, r, O(Order::Roll, kRed, 6));
        ASSERT_TRUE(o.accepted());
        EXPECT_FALSE(o.events.Has(MatchEvent::Penalty));
        EXPECT_TRUE(o.events.Has(MatchEvent::TurnPassed));
        EXPECT_EQ(s.finished[kRed], 0b1111);
        EXPECT_TRUE(s.IsCompleted(kRed));
        EXPECT_EQ(s.Current(), kGreen);
        EXPECT_EQ(CheckMatchState(s), "");
        // The position the old penalty left: the winner's pieces unfinished again.
        MatchState lost = s;
        lost.finished[kRed] = 0;
        EXPECT_NE(CheckMatchState(lost), "");
    }
}

TEST(Door, ALeavingColourIsPlayedByTheComputerOnEveryDevice) {
    MatchState s = MatchState::Start(0b0011, 0b0011);
    Outcome o = Apply(s, RuleParameter::SetA(), O(Order::Leave, kGreen));
    ASSERT_TRUE(o.accepted());
    EXPECT_FALSE(s.IsHuman(kGreen));
    EXPECT_EQ(s.left, 0b0010);
    EXPECT_EQ(s.humansAtStart, 2);  // the end condition still counts the persons who began
    o = Apply(s, RuleParameter::SetA(), O(Order::Leave, kGreen));
    EXPECT_TRUE(o.accepted());
    EXPECT_EQ(o.events.size(), 0);  // once is enough
}

}  // namespace
}  // namespace skyrace::core
