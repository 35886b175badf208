/*
 * Works out the orders open to the colour on turn by asking the shared movement rules about a
 * state it never changes. The stage decides first: outside the move stage the answer is at most
 * one kind of order. In the move stage the unfinished pieces are walked stack by stack, and the
 * pick in progress is added last. Lists then tests a single order against the finished list
 * without asking the rules again.
 */
#include "core/legal_orders.hpp"

#include <bit>

#include "core/board.hpp"
#include "core/can_move_chess_on.hpp"

namespace skyrace::core {

namespace {

/// The airport's entry: the unfinished pieces there that a touch takes off, in piece order.
LegalStack AirportStack(const MatchState& s, const RuleParameter& r, PlayerColor c) {
    LegalStack stack;
    stack.cell = static_cast<std::int8_t>(movingOrder[c][kRouteAirport]);
    stack.pieces = TakeOffPieces(s, r, c);
    // With no pieces the shift would still set bit 0, and LegalOrders would list an airport from
    // which nothing can take off.
    if (stack.pieces != 0)
        stack.counts = static_cast<std::uint8_t>(1u << MatchState::NibbleCount(stack.pieces));
    return stack;
}

/// The entry of the stack on `cell` (not the airport): what a touch picks, or the pick.
LegalStack BoardStack(const MatchState& s, const RuleParameter& r, PlayerColor c, int cell) {
    LegalStack stack;
    stack.cell = static_cast<std::int8_t>(cell);
    stack.picked = cell == s.pickCell;
    // A picked stack reports the pieces held now, not what a fresh touch would pick.
    stack.pieces = stack.picked ? s.pickMask : TouchPicks(s, r, c, cell);
    const int size = MatchState::NibbleCount(stack.pieces);
    // Each size is asked separately because one may move where another may not: if only 1 and 3
    // can, counts is 2 + 8 = 10.
    for (int n = 1; n <= size; ++n) {
        if (canMoveChessOn(s, r, c, cell, n, s.dice[c]))
            stack.counts = static_cast<std::uint8_t>(stack.counts | 1u << n);
    }
    return stack;
}

}  // namespace

LegalOrderList LegalOrders(const MatchState& s, const RuleParameter& r) {
    LegalOrderList list;
    const PlayerColor c = s.Current();
    // The list returned here keeps colour -1, which makes Lists refuse every order.
    if (s.over != 0 || !s.InPlay(c)) return list;
    list.color = c;
    switch (s.stage) {
        case GameStage::STAGE_START:
        case GameStage::STAGE_ROLL:
            list.roll = true;
            return list;
        case GameStage::STAGE_CHECK_COMPLETE:
            list.endTurn = true;
            return list;
        case GameStage::STAGE_CHESS_MOVE:
            break;
        default:
            return list;
    }
    list.pass = true;
    const int airport = movingOrder[c][kRouteAirport];
    unsigned todo = ~static_cast<unsigned>(s.finished[c]) & 0x0fu;
    while (todo != 0) {
        const int cell = s.cell[c][std::countr_zero(todo)];
        const unsigned here = s.OwnOn(c, cell);
        // Clearing the whole stack visits each cell once, in order of its lowest piece. If pieces
        // 0 and 2 share a cell, 1111 becomes 1010 and piece 1 is next.
        todo &= ~here;
        const LegalStack stack =
            cell == airport ? AirportStack(s, r, c) : BoardStack(s, r, c, cell);
        // Only an airport without a take-off is dropped; a board stack that cannot move stays
        // listed with counts 0, since it may still be touched.
        if (stack.counts == 0 && !stack.picked && cell == airport) continue;
        list.stacks[list.stackCount++] = stack;
        // Movable as the roll reports it: the whole stack (a pick of one piece compares as
        // one piece, as the whole stack would), the airport's waiting pieces all.
        const bool whole =
            cell == airport
                ? stack.counts != 0
                : canMoveChessOn(s, r, c, cell, MatchState::NibbleCount(here), s.dice[c]);
        // Finished pieces can stand in the airport beside waiting ones, so they are masked out.
        if (whole) list.movable = static_cast<std::uint8_t>(list.movable | (here & ~s.finished[c]));
    }
    if (s.pickCell != kNoCell) {
        list.putBack = true;
        const int size = MatchState::NibbleCount(s.pickMask);
        // Sets bits 0 to size: a pick of 2 gives (1 << 3) - 1 = 7, so 0, 1 and 2 are accepted.
        list.howMany = static_cast<std::uint8_t>((1u << (size + 1)) - 1);
        list.confirm = canMoveChessOn(s, r, c, s.pickCell, size, s.dice[c]);
    }
    return list;
}

bool LegalOrderList::Lists(const Order& o) const {
    // The second test matters when both colours are -1, as an empty list would otherwise match
    // such an order.
    if (o.color != color || color < 0) return false;
    switch (o.kind) {
        case Order::Roll:
            return roll && o.value >= 1 && o.value <= 6;
        case Order::Touch: {
            const LegalStack* stack = StackOn(o.value);
            return stack != nullptr && !stack->picked;
        }
        case Order::HowMany:
            // The range test comes first because shifting by a negative or oversized value is
            // undefined.
            return o.value >= 0 && o.value < 8 && (howMany >> o.value & 1) != 0;
        case Order::Confirm:
            return confirm;
        case Order::PutBack:
            return putBack;
        case Order::Pass:
            return pass;
        case Order::EndTurn:
            return endTurn;
        // False here means only that the list does not cover these two, not that the door refuses
        // them.
        case Order::Leave:
        case Order::TakeOver:
            return false;
    }
    return false;
}

}  // namespace skyrace::core
