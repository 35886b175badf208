#include "core/match_state.hpp"

#include <bit>
#include <cstddef>
#include <cstring>

#include "core/board.hpp"

namespace skyrace::core {

MatchState MatchState::Start(std::uint8_t inPlayMask, std::uint8_t humanMask) {
    MatchState s;
    s.inPlay = inPlayMask & 0x0f;
    s.human = humanMask & s.inPlay;
    s.humansAtStart = static_cast<std::uint8_t>(BitCount(s.human));
    for (PlayerColor c = 0; c < kColors; ++c) {
        for (int k = 0; k < kPiecesPerColor; ++k)
            s.Put(c, k, movingOrder[c][kRouteAirport], 0);
        if (s.InPlay(c)) s.sequence[s.sequenceLength++] = static_cast<std::int8_t>(c);
    }
    if (s.sequenceLength == 0) {
        // Nobody plays: there is no turn to take.
        s.stage = GameStage::STAGE_GAMEOVER;
        s.over = 1;
    }
    return s;
}

// The inline rules of the header name these cells by their numbers.
static_assert([] {
    for (PlayerColor c = 0; c < kColors; ++c) {
        if (movingOrder[c][kRouteAirport] != kFirstAirportCell + c ||
            movingOrder[c][kRouteFinal] != kTrackCells + 6 * c + 5)
            return false;
    }
    return true;
}());

std::uint64_t MatchState::Hash() const {
    std::array<std::uint64_t, (sizeof(MatchState) + 7) / 8> words{};
    std::memcpy(words.data(), this, sizeof(MatchState));
    std::uint64_t h = 0x6a09e667f3bcc908ull;
    for (std::uint64_t w : words) {
        h ^= w;
        h *= 0x9e3779b97f4a7c15ull;
        h ^= h >> 29;
    }
    return h;
}

std::uint64_t MatchState::PieceHash() const {
    std::uint64_t h = 0xcbf29ce484222325ull;
    auto mix = [&h](int v) {
        for (int i = 0; i < 4; ++i) {
            h ^= static_cast<std::uint8_t>(v >> (8 * i));
            h *= 0x100000001b3ull;
        }
    };
    for (PlayerColor c = 0; c < kColors; ++c) {
        if (!InPlay(c)) continue;
        for (int k = 0; k < kPiecesPerColor; ++k) {
            mix(c);
            mix(k);
            mix(cell[c][k]);
            mix(IsFinished(c, k) ? 1 : 0);
        }
    }
    return h;
}

void FinishingOrder(const MatchState& s, std::vector<PlayerColor>& order) {
    for (int i = 0; i < s.winCount; ++i)
        order.push_back(s.winOrder[i]);
    for (int i = 0; i < s.sequenceLength; ++i) {
        if (!s.IsCompleted(s.sequence[i])) order.push_back(s.sequence[i]);
    }
}

namespace {

// Everything before the dice counter is single bytes in declaration order.
constexpr std::size_t kByteFields = offsetof(MatchState, diceDrawn);
constexpr std::size_t kStoredSize = 1 + kByteFields + 4;
static_assert(kStoredSize == kMatchStateSize);

bool IsPlayOrder(const MatchState& s, const std::array<std::int8_t, kColors>& order, int count,
                 std::uint8_t& seen) {
    seen = 0;
    for (int i = 0; i < kColors; ++i) {
        const int c = order[i];
        if (i >= count) {
            if (c != -1) return false;
            continue;
        }
        if (!s.InPlay(c) || (seen >> c & 1) != 0) return false;
        seen |= static_cast<std::uint8_t>(1u << c);
    }
    return true;
}

/// Every piece of colour c: a cell the colour can stand on, finished pieces and a colour not in
/// play at home, place 0 at home, a piece on its final cell only at the end of its own turn; and
/// the colour's finished pieces, dice number and place in the finishing order agree.
std::string CheckColour(const MatchState& s, PlayerColor c) {
    const std::string name(kColorLabel[c]);
    const int airport = movingOrder[c][kRouteAirport];
    if ((s.finished[c] & ~0x0fu) != 0) return "finished mask out of range";
    if (s.IsCompleted(c) != (s.finished[c] == 0x0f))
        return name + (s.IsCompleted(c) ? " has finished with unfinished pieces"
                                        : " has finished every piece but holds no place");
    if (s.dice[c] < 0 || s.dice[c] > 6) return "dice number out of range";
    // A colour that does not play never rolls and never finishes a piece.
    if (!s.InPlay(c) && (s.dice[c] != 0 || s.finished[c] != 0))
        return name + " does not play but has a dice number or finished pieces";
    for (int k = 0; k < kPiecesPerColor; ++k) {
        const int cell = s.cell[c][k];
        if (!CanStandOn(c, cell) || (!s.InPlay(c) && cell != airport))
            return "a piece of " + name + " cannot stand on cell " + std::to_string(cell);
        if (s.IsFinished(c, k) && cell != airport) return "a finished piece is not at home";
        // Pieces that reach their final cell go home when the turn of their colour ends.
        if (cell == movingOrder[c][kRouteFinal] &&
            (s.stage != GameStage::STAGE_CHECK_COMPLETE || c != s.Current()))
            return "a piece of " + name + " rests on its final cell";
        if (cell == airport && s.level[c][k] != 0)
            return "a piece of " + name + " at home has stack place " +
                   std::to_string(s.level[c][k]);
    }
    return {};
}

/// The stacks off the airports: the pieces on a cell are of one colour (a stack that lands
/// captures every other colour's pieces there) and have the places 0..n-1, one each.
std::string CheckStacks(const MatchState& s) {
    for (int cell = 0; cell < kFirstAirportCell; ++cell) {
        const unsigned here = s.Presence(cell) & s.InPlayBits();
        if (here == 0) continue;
        const PlayerColor c = std::countr_zero(here) / 4;
        const unsigned own = here >> (4 * c);
        if (own > 0x0fu) return "pieces of two colours share cell " + std::to_string(cell);
        const int n = MatchState::NibbleCount(own);
        unsigned places = 0;
        for (int k = 0; k < kPiecesPerColor; ++k) {
            if ((own >> k & 1) == 0) continue;
            const int place = s.level[c][k];
            if (place < 0 || place >= n || (places >> place & 1) != 0)
                return "the stack on cell " + std::to_string(cell) + " has no place " +
                       std::to_string(place) + " for each of its " + std::to_string(n) + " pieces";
            places |= 1u << place;
        }
    }
    return {};
}

/// The pick: only in the move stage, a stack of the colour on turn, and exactly its pieces from
/// stack place pickBase up (the top of the stack, as a touch and how-many choices leave it).
std::string CheckPick(const MatchState& s) {
    if (s.pickCell == kNoCell) {
        return s.pickMask != 0 || s.pickBase != 0 ? "bad pick" : "";
    }
    if (s.stage != GameStage::STAGE_CHESS_MOVE) return "a pick held outside the move stage";
    const PlayerColor c = s.Current();
    if (s.pickCell < 0 || s.pickCell >= kFirstAirportCell || !IsColor(c)) return "bad pick";
    const unsigned own = s.OwnOn(c, s.pickCell);
    if (s.pickBase < 0 || s.pickBase >= MatchState::NibbleCount(own))
        return "pick base " + std::to_string(s.pickBase) + " out of range";
    unsigned top = 0;
    for (int k = 0; k < kPiecesPerColor; ++k) {
        if ((own >> k & 1) != 0 && s.level[c][k] >= s.pickBase) top |= 1u << k;
    }
    return s.pickMask == top ? "" : "the pick is not the top of the stack on its cell";
}

/// What each stage allows: the match is over exactly in the game-over stage, the play-order
/// stage comes before any piece leaves its airport, the colour on turn in the move stages has
/// rolled and has not finished. The roll-complete stage is the turn engine's own, never a
/// state's.
std::string CheckStage(const MatchState& s) {
    if (s.stage == GameStage::STAGE_ROLL_COMPLETE) return "a match state is never roll-complete";
    if ((s.over != 0) != (s.stage == GameStage::STAGE_GAMEOVER))
        return s.over != 0 ? "the match is over outside the game-over stage"
                           : "the game-over stage with the match going on";
    if (s.stage == GameStage::STAGE_START) {
        for (PlayerColor c = 0; c < kColors; ++c) {
            if (s.OwnOn(c, movingOrder[c][kRouteAirport]) != 0x0fu || s.finished[c] != 0)
                return "a piece of " + std::string(kColorLabel[c]) +
                       " has left its airport before the play order is settled";
        }
    }
    if (s.stage == GameStage::STAGE_CHESS_MOVE || s.stage == GameStage::STAGE_CHECK_COMPLETE) {
        const PlayerColor c = s.Current();
        if (!IsColor(c) || s.dice[c] == 0) return "the colour on turn moves without a roll";
        if (s.IsCompleted(c)) return "a finished colour is in the move stage";
    }
    return {};
}

}  // namespace

std::string CheckMatchState(const MatchState& s) {
    if ((s.inPlay & ~0x0fu) != 0 || (s.human & ~s.inPlay) != 0 || (s.completed & ~s.inPlay) != 0)
        return "colour masks out of range";
    if (s.sequenceLength != s.NumberOfPlayers()) return "play order does not list every colour";
    std::uint8_t seen = 0;
    if (!IsPlayOrder(s, s.sequence, s.sequenceLength, seen) || seen != s.inPlay)
        return "play order is not a permutation of the colours in play";
    if (s.turn < 0 || (s.sequenceLength > 0 ? s.turn >= s.sequenceLength : s.turn != 0))
        return "turn out of range";
    if (static_cast<int>(s.stage) > static_cast<int>(GameStage::STAGE_GAMEOVER))
        return "stage out of range";
    for (PlayerColor c = 0; c < kColors; ++c) {
        if (std::string e = CheckColour(s, c); !e.empty()) return e;
    }
    if (std::string e = CheckStacks(s); !e.empty()) return e;
    if (s.winCount < 0 || s.winCount > s.sequenceLength) return "finishing count out of range";
    if (!IsPlayOrder(s, s.winOrder, s.winCount, seen) || seen != s.completed)
        return "finishing order does not match the finished colours";
    if (s.humansAtStart > s.sequenceLength || (s.left & ~s.inPlay) != 0) return "bad counts";
    if (s.over > 1 || s.reserved != std::array<std::uint8_t, 2>{}) return "bad flags";
    if ((s.pickMask & ~0x0fu) != 0) return "bad pick";
    if (std::string e = CheckPick(s); !e.empty()) return e;
    return CheckStage(s);
}

std::vector<std::uint8_t> SaveMatchState(const MatchState& state) {
    std::vector<std::uint8_t> out(kStoredSize);
    out[0] = kMatchStateVersion;
    std::memcpy(out.data() + 1, &state, kByteFields);
    for (int i = 0; i < 4; ++i)
        out[1 + kByteFields + i] = static_cast<std::uint8_t>(state.diceDrawn >> (8 * i));
    return out;
}

std::optional<MatchState> LoadMatchState(const std::vector<std::uint8_t>& bytes, std::string* why) {
    auto refuse = [why](std::string reason) -> std::optional<MatchState> {
        if (why != nullptr) *why = std::move(reason);
        return std::nullopt;
    };
    if (bytes.empty() || bytes[0] != kMatchStateVersion)
        return refuse("unknown match state version");
    if (bytes.size() != kStoredSize) return refuse("match state has the wrong length");
    MatchState s;
    std::memcpy(static_cast<void*>(&s), bytes.data() + 1, kByteFields);
    s.diceDrawn = 0;
    for (int i = 0; i < 4; ++i)
        s.diceDrawn |= static_cast<std::uint32_t>(bytes[1 + kByteFields + i]) << (8 * i);
    if (std::string e = CheckMatchState(s); !e.empty()) return refuse(e);
    return s;
}

}  // namespace skyrace::core
