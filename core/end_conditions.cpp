/*
 * Settles a turn after its move in a fixed order: pieces on the final cell go home, a colour with
 * none left takes its place, the end of the match is checked, and only then does the turn pass on.
 * Each step reports itself through the events.
 */
#include "core/end_conditions.hpp"

#include "core/board.hpp"

namespace skyrace::core {

bool MatchIsOver(const MatchState& s) {
    const int finished = MatchState::NibbleCount(s.completed);
    const int finishedHumans = MatchState::NibbleCount(s.completed & s.human);
    // Among four colours the match ends with the third finisher; with two persons it ends once
    // both are done, even if computers still play.
    return (s.humansAtStart > 0 && finishedHumans == s.humansAtStart) ||
           finished >= s.NumberOfPlayers() - 1;
}

namespace {
void EndMatch(MatchState& s, MatchEvents& events) {
    s.over = 1;
    s.stage = GameStage::STAGE_GAMEOVER;
    events.Add(MatchEvent::GameOver, -1);
}
}  // namespace

void EndTurn(MatchState& s, const RuleParameter& r, MatchEvents& events) {
    const PlayerColor c = s.Current();
    const int final = movingOrder[c][kRouteFinal];
    if (const unsigned home = s.OwnOn(c, final); home != 0) {
        for (int k = 0; k < kPiecesPerColor; ++k) {
            if ((home >> k & 1) != 0) events.Add(MatchEvent::Finished, c, k);
        }
        s.SendHome(c, final);
    }
    // The completed bit keeps a colour from entering winOrder twice.
    if (!s.IsCompleted(c) && s.UnfinishedCount(c) == 0) {
        s.completed = static_cast<std::uint8_t>(s.completed | 1u << c);
        s.winOrder[s.winCount++] = static_cast<std::int8_t>(c);
        // winCount has already grown, so the first colour home reports place 1.
        events.Add(MatchEvent::ColourFinished, c, s.winCount);
        if (r.isOnePlayerFinishEngGame) {
            EndMatch(s, events);
            return;
        }
    }
    if (MatchIsOver(s)) {
        EndMatch(s, events);
        return;
    }
    if (s.dice[c] != 6) {
        s.sixes = 0;
        s.turn = static_cast<std::int8_t>(s.NextTurnIndex());
    }
    s.stage = GameStage::STAGE_ROLL;
    events.Add(MatchEvent::NextTurn, s.Current());
}

}  // namespace skyrace::core
