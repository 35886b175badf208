#include "core/match_state.hpp"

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

}  // namespace

std::string CheckMatchState(const MatchState& s) {
    if ((s.inPlay & ~0x0fu) != 0 || (s.human & ~s.inPlay) != 0 || (s.completed & ~s.inPlay) != 0)
        return "colour masks out of range";
    for (PlayerColor c = 0; c < kColors; ++c) {
        const int airport = movingOrder[c][kRouteAirport];
        if ((s.finished[c] & ~0x0fu) != 0) return "finished mask out of range";
        if (s.IsCompleted(c) != (s.finished[c] == 0x0f))
            return std::string(kColorLabel[c]) +
                   (s.IsCompleted(c) ? " has finished with unfinished pieces"
                                     : " has finished every piece but holds no place");
        if (s.dice[c] < 0 || s.dice[c] > 6) return "dice number out of range";
        for (int k = 0; k < kPiecesPerColor; ++k) {
            const int cell = s.cell[c][k];
            if (!CanStandOn(c, cell) || (!s.InPlay(c) && cell != airport))
                return "a piece of " + std::string(kColorLabel[c]) + " cannot stand on cell " +
                       std::to_string(cell);
            if (s.IsFinished(c, k) && cell != airport) return "a finished piece is not at home";
            // Pieces that reach their final cell go home when the turn ends.
            if (cell == movingOrder[c][kRouteFinal] && s.stage != GameStage::STAGE_CHECK_COMPLETE)
                return "a piece rests on its final cell";
            if (s.level[c][k] < 0 || s.level[c][k] >= kBoardCells)
                return "stack place out of range";
        }
    }
    if (s.sequenceLength != s.NumberOfPlayers()) return "play order does not list every colour";
    std::uint8_t seen = 0;
    if (!IsPlayOrder(s, s.sequence, s.sequenceLength, seen) || seen != s.inPlay)
        return "play order is not a permutation of the colours in play";
    if (s.turn < 0 || (s.sequenceLength > 0 ? s.turn >= s.sequenceLength : s.turn != 0))
        return "turn out of range";
    if (static_cast<int>(s.stage) > static_cast<int>(GameStage::STAGE_GAMEOVER))
        return "stage out of range";
    if (s.winCount < 0 || s.winCount > s.sequenceLength) return "finishing count out of range";
    if (!IsPlayOrder(s, s.winOrder, s.winCount, seen) || seen != s.completed)
        return "finishing order does not match the finished colours";
    if (s.pickCell != kNoCell) {
        const PlayerColor c = s.Current();
        if (s.pickCell < 0 || s.pickCell >= kFirstAirportCell || !IsColor(c)) return "bad pick";
        if (s.pickMask == 0 || (s.pickMask & ~0x0fu) != 0) return "bad pick";
        for (int k = 0; k < kPiecesPerColor; ++k) {
            if ((s.pickMask >> k & 1) != 0 && s.cell[c][k] != s.pickCell) return "bad pick";
        }
    } else if (s.pickMask != 0) {
        return "bad pick";
    }
    if (s.humansAtStart > s.sequenceLength || (s.left & ~s.inPlay) != 0) return "bad counts";
    if (s.over > 1 || s.reserved != std::array<std::uint8_t, 2>{}) return "bad flags";
    return {};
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
