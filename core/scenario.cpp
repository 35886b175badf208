/*
 * Edits a MatchState by hand. The piece functions keep a piece's cell, its place in the stack and
 * its finished bit in step; the two turn functions share OnTurn, which moves the turn to a colour
 * before they set the stage.
 */
#include "core/scenario.hpp"

#include "core/board.hpp"

namespace skyrace::core {

std::string PlacePiece(MatchState& s, PlayerColor c, int k, int cell) {
    if (!s.InPlay(c)) return "that colour does not take part";
    if (k < 0 || k >= kPiecesPerColor) return "piece must be 0..3";
    if (!CanStandOn(c, cell)) {
        return std::string(kColorLabel[c]) + " pieces never stand on cell " + std::to_string(cell);
    }
    // The piece itself is not counted: put again on a cell where it stands with two others, it
    // gets place 3 - 1 = 2, the top.
    const int place = s.TotalCount(cell) - (s.cell[c][k] == cell ? 1 : 0);
    s.finished[c] = static_cast<std::uint8_t>(s.finished[c] & ~(1u << k));
    s.Put(c, k, cell, cell == movingOrder[c][kRouteAirport] ? 0 : place);
    return {};
}

bool SetFinished(MatchState& s, PlayerColor c, int k, bool finished) {
    if (!s.InPlay(c) || k < 0 || k >= kPiecesPerColor) return false;
    // The piece goes to the airport for either value of `finished`; only its bit tells the two
    // cases apart.
    s.Put(c, k, movingOrder[c][kRouteAirport], 0);
    const auto bit = static_cast<std::uint8_t>(1u << k);
    s.finished[c] =
        static_cast<std::uint8_t>(finished ? s.finished[c] | bit : s.finished[c] & ~bit);
    return true;
}

namespace {
/// Makes c the colour on turn (a pick of another colour goes); false if it does not play.
bool OnTurn(MatchState& s, PlayerColor c) {
    if (!s.InPlay(c)) return false;
    if (s.Current() != c) {
        s.pickCell = kNoCell;
        s.pickMask = 0;
        s.pickBase = 0;
    }
    // `turn` is an index into the play order, not a colour, so the colour's slot has to be
    // searched for.
    for (int i = 0; i < s.sequenceLength; ++i) {
        if (s.sequence[i] == c) s.turn = static_cast<std::int8_t>(i);
    }
    s.over = 0;
    return s.Current() == c;
}
}  // namespace

bool SetUpRoll(MatchState& s, PlayerColor c, int sixes) {
    if (sixes < 0 || !OnTurn(s, c)) return false;
    s.sixes = static_cast<std::uint8_t>(sixes);
    s.stage = GameStage::STAGE_ROLL;
    return true;
}

bool SetUpTurn(MatchState& s, PlayerColor c, int n) {
    if (n < 1 || n > 6 || !OnTurn(s, c)) return false;
    s.dice[c] = static_cast<std::int8_t>(n);
    s.stage = GameStage::STAGE_CHESS_MOVE;
    return true;
}

}  // namespace skyrace::core
