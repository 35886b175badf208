/*
 * Carries out the single steps of an order after Apply has matched its colour and stage. Each step
 * first tests what depends on the order's value or the board, and only then changes the state and
 * adds events, so a refusal leaves the state as it was. A roll either opens the move stage or
 * passes the turn; a touch then takes off or sets the pick, which a how-many choice can shrink and
 * a confirmation uses up. The pick fields are shared by these steps and must be empty again before
 * the move stage ends.
 */
#include "core/match_rules.hpp"

#include <bit>

#include "core/board.hpp"
#include "core/can_move_chess_on.hpp"
#include "core/take_off.hpp"
#include "core/third_six.hpp"

namespace skyrace::core {

std::string_view RefusalText(Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
            return "accepted";
        case Refusal::MatchOver:
            return "the match has ended";
        case Refusal::NotInPlay:
            return "that colour does not take part";
        case Refusal::NotOnTurn:
            return "that colour is not on turn";
        case Refusal::WrongStage:
            return "not at this point of the turn";
        case Refusal::OutOfRange:
            return "out of range";
        case Refusal::NotMovable:
            return "that cannot move";
        case Refusal::NothingPicked:
            return "nothing is picked";
        case Refusal::AlreadyPicked:
            return "that stack is picked already";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new refusal lacks its text.
    return "refused";
}

namespace {

std::uint8_t Bit(int k) {
    return static_cast<std::uint8_t>(1u << k);
}

// The three fields are reset together, since CheckMatchState rejects a mask or base left behind
// without a cell.
void ClearPick(MatchState& s) {
    s.pickCell = kNoCell;
    s.pickMask = 0;
    s.pickBase = 0;
}

/// The turn passes to the next colour (after a penalty or when nothing can move).
void PassTurn(MatchState& s, MatchEvents& events) {
    // The run of sixes belongs to the colour on turn, so it must not carry over to the next one.
    s.sixes = 0;
    s.turn = static_cast<std::int8_t>(s.NextTurnIndex());
    s.stage = GameStage::STAGE_ROLL;
    // Read after the turn has moved, so the event names the colour that plays next.
    events.Add(MatchEvent::TurnPassed, s.Current());
}

/// The play order once every colour has rolled: highest roll first, ties to the lower colour,
/// ties not rolled again.
void SettlePlayOrder(MatchState& s, MatchEvents& events) {
    std::array<std::int8_t, kColors> order{-1, -1, -1, -1};
    int n = 0;
    for (int k = 0; k < s.sequenceLength; ++k) {
        PlayerColor best = -1;
        for (PlayerColor c = 0; c < kColors; ++c) {
            // The strict comparison keeps the lower colour on a tie: rolls 4, 6, 6, 2 give the
            // order 1, 2, 0, 3.
            if (s.dice[c] > 0 && (best < 0 || s.dice[c] > s.dice[best])) best = c;
        }
        if (best < 0) break;
        order[n++] = static_cast<std::int8_t>(best);
        // Zero takes the colour out of the following passes.
        s.dice[best] = 0;
    }
    if (n == s.sequenceLength) s.sequence = order;
    s.turn = 0;
    s.stage = GameStage::STAGE_ROLL;
    events.Add(MatchEvent::PlayOrder, s.Current());
}

void ApplyRoll(MatchState& s, const RuleParameter& r, PlayerColor c, int n, Outcome& out) {
    s.dice[c] = static_cast<std::int8_t>(n);
    ++s.diceDrawn;
    out.events.Add(MatchEvent::Rolled, c, n);
    if (s.stage == GameStage::STAGE_START) {
        // The turn moves on before the check below, so the next colour is due if a roll is still
        // outstanding.
        s.turn = static_cast<std::int8_t>(s.NextTurnIndex());
        for (int i = 0; i < s.sequenceLength; ++i) {
            if (s.dice[s.sequence[i]] == 0) return;
        }
        SettlePlayOrder(s, out.events);
        return;
    }
    bool penalty = false;
    if (n == 6) ++s.sixes;
    // A first six adds no count event. Rolls 6, 6, 6 report nothing, then 2, then 3; any other
    // number reports 0.
    if (n != 6 || s.sixes != 1) {
        out.events.Add(MatchEvent::SixCount, c, n == 6 ? s.sixes : 0);
        penalty = s.sixes == 3 && r.triple6 != 2;
    }
    if (penalty) {
        ThirdSixPenalty(s, c, r.triple6, out.events);
        PassTurn(s, out.events);
        return;
    }
    // Set before looking for moves; if there are none, PassTurn puts the stage back to rolling.
    s.stage = GameStage::STAGE_CHESS_MOVE;
    out.movable = static_cast<std::uint8_t>(MovablePieces(s, r, c, n));
    if (out.movable == 0) {
        out.events.Add(MatchEvent::NoMove, c);
        PassTurn(s, out.events);
    }
}

void PutBackPick(MatchState& s, PlayerColor c, MatchEvents& events) {
    if (s.pickCell == kNoCell) return;
    // The event needs pickCell, so it is added before the pick is cleared.
    events.Add(MatchEvent::PutBack, c, s.pickCell);
    ClearPick(s);
}

Refusal ApplyTouch(MatchState& s, const RuleParameter& r, PlayerColor c, int cell, Outcome& out) {
    const Route& route = movingOrder[c];
    if (cell != route[kRouteAirport]) {
        // Another colour's airport also ends up here and is refused as an airport cell.
        if (cell >= kFirstAirportCell || s.hasNumberOfChess(c, cell) == 0)
            return Refusal::NotMovable;
        if (cell == s.pickCell) return Refusal::AlreadyPicked;
        PutBackPick(s, c, out.events);
        const std::uint8_t mask = TouchPicks(s, r, c, cell);
        // The colour has a piece here, so the mask is not empty and its lowest bit is a valid
        // piece index. A single piece picked from place 2 gives base 2; a whole stack counts from
        // 0.
        s.pickBase = MovesWholeStack(r, c, cell) ? 0 : s.level[c][std::countr_zero(mask)];
        s.pickCell = static_cast<std::int8_t>(cell);
        s.pickMask = mask;
        out.events.Add(MatchEvent::Picked, c, cell, mask);
        return Refusal::None;
    }
    const unsigned raising = TakeOffPieces(s, r, c);
    if (raising == 0) return Refusal::NotMovable;
    PutBackPick(s, c, out.events);
    const int takeOff = route[kRouteTakeOff];
    for (int k = 0; k < kPiecesPerColor; ++k) {
        if ((raising >> k & 1) == 0) continue;
        // Counted anew for each piece, because Put has just added one: with one piece already
        // there, two that take off get places 1 and 2.
        const int place = s.TotalCount(takeOff);
        s.Put(c, k, takeOff, place);
        out.events.Add(MatchEvent::Raised, c, k, place);
    }
    // Taking off is a complete move and needs no confirmation.
    s.stage = GameStage::STAGE_CHECK_COMPLETE;
    return Refusal::None;
}

Refusal ApplyConfirm(MatchState& s, const RuleParameter& r, PlayerColor c, Outcome& out) {
    if (s.pickCell == kNoCell) return Refusal::NothingPicked;
    const int size = MatchState::NibbleCount(s.pickMask);
    if (!canMoveChessOn(s, r, c, s.pickCell, size, s.dice[c])) return Refusal::NotMovable;
    // Copied out first, because ClearPick wipes the fields that ResolveMove and the event still
    // need.
    const int from = s.pickCell;
    const std::uint8_t mask = s.pickMask;
    const int base = s.pickBase;
    ClearPick(s);
    ResolveMove(s, r, c, from, mask, size, s.dice[c], base, out.move);
    out.events.Add(MatchEvent::Moved, c, from, mask);
    s.stage = GameStage::STAGE_CHECK_COMPLETE;
    return Refusal::None;
}

/// Keeps the top `n` pieces of the pick: the lowest ones go back one at a time (the first in
/// piece order among equals), each reported, and the stack counts its heights from one place
/// higher each time.
void KeepTop(MatchState& s, PlayerColor c, int n, MatchEvents& events) {
    while (MatchState::NibbleCount(s.pickMask) > n) {
        int low = -1;
        for (int k = 0; k < kPiecesPerColor; ++k) {
            if ((s.pickMask >> k & 1) != 0 && (low < 0 || s.level[c][k] < s.level[c][low])) low = k;
        }
        s.pickMask = static_cast<std::uint8_t>(s.pickMask & ~Bit(low));
        // Base and mask change together, so the pick stays exactly the pieces from pickBase up.
        // Keeping 1 of places 0, 1, 2 raises the base from 0 to 2.
        ++s.pickBase;
        events.Add(MatchEvent::Kept, c, low, s.pickMask);
    }
}

}  // namespace

namespace order_steps {

Refusal Roll(MatchState& s, const RuleParameter& r, const Order& o, Outcome& out) {
    // Zero must not get through, as it marks a colour that has not rolled.
    if (o.value < 1 || o.value > 6) return Refusal::OutOfRange;
    ApplyRoll(s, r, o.color, o.value, out);
    return Refusal::None;
}

Refusal Touch(MatchState& s, const RuleParameter& r, const Order& o, Outcome& out) {
    return IsCell(o.value) ? ApplyTouch(s, r, o.color, o.value, out) : Refusal::OutOfRange;
}

Refusal HowMany(MatchState& s, const Order& o, Outcome& out) {
    if (s.pickCell == kNoCell) return Refusal::NothingPicked;
    const int size = MatchState::NibbleCount(s.pickMask);
    if (o.value < 0 || o.value > size) return Refusal::OutOfRange;
    if (o.value == 0) {
        // A value equal to the size falls through both branches and is accepted without an event.
        PutBackPick(s, o.color, out.events);
    } else if (o.value < size) {
        KeepTop(s, o.color, o.value, out.events);
    }
    return Refusal::None;
}

Refusal Confirm(MatchState& s, const RuleParameter& r, const Order& o, Outcome& out) {
    return ApplyConfirm(s, r, o.color, out);
}

Refusal PutBack(MatchState& s, const Order& o, Outcome& out) {
    if (s.pickCell == kNoCell) return Refusal::NothingPicked;
    PutBackPick(s, o.color, out.events);
    return Refusal::None;
}

Refusal Pass(MatchState& s, const Order& o, Outcome& out) {
    // Dropped before the turn passes, since the mask refers to pieces of the colour on turn.
    PutBackPick(s, o.color, out.events);
    PassTurn(s, out.events);
    return Refusal::None;
}

// Repeating the order is accepted but adds no second event. Turn, stage and pick stay untouched,
// so the match goes on from the same point.
Refusal TakeOver(MatchState& s, const Order& o, Outcome& out) {
    const PlayerColor c = o.color;
    if (o.kind == Order::Leave && (s.left >> c & 1) == 0) {
        s.left = static_cast<std::uint8_t>(s.left | Bit(c));
        out.events.Add(MatchEvent::Left, c);
    }
    if (s.IsHuman(c)) {
        s.human = static_cast<std::uint8_t>(s.human & ~Bit(c));
        out.events.Add(MatchEvent::TakenOver, c);
    }
    return Refusal::None;
}

}  // namespace order_steps

}  // namespace skyrace::core
