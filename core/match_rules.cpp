#include "core/match_rules.hpp"

#include "core/board.hpp"
#include "core/can_move_chess_on.hpp"
#include "core/end_conditions.hpp"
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
    return "refused";
}

bool MovesWholeStack(const RuleParameter& r, PlayerColor color, int cell) {
    return cell == movingOrder[color][kRouteTakeOff] ? r.isTrackedMove && r.isTrackedMoveAtStart
                                                     : r.isTrackedMove;
}

namespace {

std::uint8_t Bit(int k) {
    return static_cast<std::uint8_t>(1u << k);
}

void ClearPick(MatchState& s) {
    s.pickCell = kNoCell;
    s.pickMask = 0;
    s.pickBase = 0;
}

/// The turn passes to the next colour (after a penalty or when nothing can move).
void PassTurn(MatchState& s, MatchEvents& events) {
    s.sixes = 0;
    s.turn = static_cast<std::int8_t>(s.NextTurnIndex());
    s.stage = GameStage::STAGE_ROLL;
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
            if (s.dice[c] > 0 && (best < 0 || s.dice[c] > s.dice[best])) best = c;
        }
        if (best < 0) break;
        order[n++] = static_cast<std::int8_t>(best);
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
        s.turn = static_cast<std::int8_t>(s.NextTurnIndex());
        for (int i = 0; i < s.sequenceLength; ++i) {
            if (s.dice[s.sequence[i]] == 0) return;
        }
        SettlePlayOrder(s, out.events);
        return;
    }
    bool penalty = false;
    if (n == 6) ++s.sixes;
    if (n != 6 || s.sixes != 1) {
        out.events.Add(MatchEvent::SixCount, c, n == 6 ? s.sixes : 0);
        penalty = s.sixes == 3 && r.triple6 != 2;
    }
    if (penalty) {
        ThirdSixPenalty(s, c, r.triple6, out.events);
        PassTurn(s, out.events);
        return;
    }
    s.stage = GameStage::STAGE_CHESS_MOVE;
    out.movable = static_cast<std::uint8_t>(MovablePieces(s, r, c, n));
    if (out.movable == 0) {
        out.events.Add(MatchEvent::NoMove, c);
        PassTurn(s, out.events);
    }
}

void PutBackPick(MatchState& s, PlayerColor c, MatchEvents& events) {
    if (s.pickCell == kNoCell) return;
    events.Add(MatchEvent::PutBack, c, s.pickCell);
    ClearPick(s);
}

Refusal ApplyTouch(MatchState& s, const RuleParameter& r, PlayerColor c, int cell, Outcome& out) {
    const Route& route = movingOrder[c];
    if (cell != route[kRouteAirport]) {
        if (cell >= kFirstAirportCell || s.hasNumberOfChess(c, cell) == 0)
            return Refusal::NotMovable;
        if (cell == s.pickCell) return Refusal::AlreadyPicked;
        PutBackPick(s, c, out.events);
        std::uint8_t mask = 0;
        if (MovesWholeStack(r, c, cell)) {
            mask = static_cast<std::uint8_t>(s.OwnOn(c, cell));
            s.pickBase = 0;
        } else {
            int top = -1;
            for (int k = 0; k < kPiecesPerColor; ++k) {
                if (s.cell[c][k] == cell && (top < 0 || s.level[c][k] > s.level[c][top])) top = k;
            }
            mask = Bit(top);
            s.pickBase = s.level[c][top];
        }
        s.pickCell = static_cast<std::int8_t>(cell);
        s.pickMask = mask;
        out.events.Add(MatchEvent::Picked, c, cell, mask);
        return Refusal::None;
    }
    const int raise = NumberOfChessCanRaise(r.startNumber, s.dice[c]);
    if (raise <= 0 || !s.HasPieceToRaise(c)) return Refusal::NotMovable;
    PutBackPick(s, c, out.events);
    const int takeOff = route[kRouteTakeOff];
    int raised = 0;
    for (int k = 0; k < kPiecesPerColor && raised < raise; ++k) {
        if (s.IsFinished(c, k) || s.cell[c][k] != cell) continue;
        const int place = s.TotalCount(takeOff);
        s.Put(c, k, takeOff, place);
        out.events.Add(MatchEvent::Raised, c, k, place);
        ++raised;
    }
    s.stage = GameStage::STAGE_CHECK_COMPLETE;
    return Refusal::None;
}

Refusal ApplyConfirm(MatchState& s, const RuleParameter& r, PlayerColor c, Outcome& out) {
    if (s.pickCell == kNoCell) return Refusal::NothingPicked;
    const int size = MatchState::NibbleCount(s.pickMask);
    if (!canMoveChessOn(s, r, c, s.pickCell, size, s.dice[c])) return Refusal::NotMovable;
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
/// piece order among equals), and the stack counts its heights from one place higher each time.
void KeepTop(MatchState& s, PlayerColor c, int n) {
    while (MatchState::NibbleCount(s.pickMask) > n) {
        int low = -1;
        for (int k = 0; k < kPiecesPerColor; ++k) {
            if ((s.pickMask >> k & 1) != 0 && (low < 0 || s.level[c][k] < s.level[c][low])) low = k;
        }
        s.pickMask = static_cast<std::uint8_t>(s.pickMask & ~Bit(low));
        ++s.pickBase;
    }
}

Refusal Check(const MatchState& s, const Order& o) {
    if (s.over != 0) return Refusal::MatchOver;
    if (!s.InPlay(o.color)) return Refusal::NotInPlay;
    if (o.kind == Order::Leave || o.kind == Order::TakeOver) return Refusal::None;
    if (o.color != s.Current()) return Refusal::NotOnTurn;
    GameStage due = GameStage::STAGE_CHESS_MOVE;
    if (o.kind == Order::Roll)
        due = s.stage == GameStage::STAGE_START ? s.stage : GameStage::STAGE_ROLL;
    if (o.kind == Order::EndTurn) due = GameStage::STAGE_CHECK_COMPLETE;
    return s.stage == due ? Refusal::None : Refusal::WrongStage;
}

}  // namespace

Outcome Apply(MatchState& s, const RuleParameter& r, const Order& o) {
    Outcome out;
    out.refusal = Check(s, o);
    if (!out.accepted()) return out;
    const PlayerColor c = o.color;
    switch (o.kind) {
        case Order::Roll:
            if (o.value < 1 || o.value > 6) {
                out.refusal = Refusal::OutOfRange;
                break;
            }
            ApplyRoll(s, r, c, o.value, out);
            break;
        case Order::Touch:
            out.refusal = IsCell(o.value) ? ApplyTouch(s, r, c, o.value, out) : Refusal::OutOfRange;
            break;
        case Order::HowMany:
            if (s.pickCell == kNoCell) {
                out.refusal = Refusal::NothingPicked;
            } else if (o.value < 0 || o.value > kPiecesPerColor) {
                out.refusal = Refusal::OutOfRange;
            } else if (o.value == 0) {
                PutBackPick(s, c, out.events);
            } else if (o.value < MatchState::NibbleCount(s.pickMask)) {
                KeepTop(s, c, o.value);
                out.events.Add(MatchEvent::Kept, c, s.pickCell, s.pickMask);
            }
            break;
        case Order::Confirm:
            out.refusal = ApplyConfirm(s, r, c, out);
            break;
        case Order::PutBack:
            if (s.pickCell == kNoCell) {
                out.refusal = Refusal::NothingPicked;
            } else {
                PutBackPick(s, c, out.events);
            }
            break;
        case Order::Pass:
            PutBackPick(s, c, out.events);
            PassTurn(s, out.events);
            break;
        case Order::EndTurn:
            EndTurn(s, r, out.events);
            break;
        case Order::Leave:
            if ((s.left >> c & 1) == 0) {
                s.left = static_cast<std::uint8_t>(s.left | Bit(c));
                out.events.Add(MatchEvent::Left, c);
            }
            [[fallthrough]];
        case Order::TakeOver:
            if (s.IsHuman(c)) {
                s.human = static_cast<std::uint8_t>(s.human & ~Bit(c));
                out.events.Add(MatchEvent::TakenOver, c);
            }
            break;
    }
    return out;
}

}  // namespace skyrace::core
