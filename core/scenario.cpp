#include "core/scenario.hpp"

#include "core/board.hpp"

namespace skyrace::core {

std::string PlacePiece(MatchState& s, PlayerColor c, int k, int cell) {
    if (!s.InPlay(c)) return "that colour does not take part";
    if (k < 0 || k >= kPiecesPerColor) return "piece must be 0..3";
    if (!CanStandOn(c, cell)) {
        return std::string(kColorLabel[c]) + " pieces never stand on cell " + std::to_string(cell);
    }
    const int place = s.TotalCount(cell) - (s.cell[c][k] == cell ? 1 : 0);
    s.finished[c] = static_cast<std::uint8_t>(s.finished[c] & ~(1u << k));
    s.Put(c, k, cell, cell == movingOrder[c][kRouteAirport] ? 0 : place);
    return {};
}

bool SetUpTurn(MatchState& s, PlayerColor c, int n) {
    if (!s.InPlay(c) || n < 1 || n > 6) return false;
    if (s.Current() != c) {
        s.pickCell = kNoCell;
        s.pickMask = 0;
        s.pickBase = 0;
    }
    for (int i = 0; i < s.sequenceLength; ++i) {
        if (s.sequence[i] == c) s.turn = static_cast<std::int8_t>(i);
    }
    if (s.Current() != c) return false;
    s.dice[c] = static_cast<std::int8_t>(n);
    s.stage = GameStage::STAGE_CHESS_MOVE;
    s.over = 0;
    return true;
}

}  // namespace skyrace::core
