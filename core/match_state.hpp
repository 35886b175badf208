#pragma once
// The whole state of a match as one plain value: where every piece stands and its place in its
// stack, which pieces and colours have finished, whose turn it is, the stage, the run of sixes,
// the finishing order, the pick in progress and the position in the dice stream. It holds no
// pointer and no padding, so a copy is a few machine words, two states compare byte for byte and
// the hash is a function of the bytes. The rules (take_off, can_move_chess_on, resolve_move,
// third_six, end_conditions, computer_choice) read it; only the door (match_rules) changes it.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/types.hpp"

namespace skyrace::core {

struct MatchState {
    /// Per colour and piece: the cell (the airport for pieces at home and finished pieces).
    std::array<std::array<std::int8_t, kPiecesPerColor>, kColors> cell{};
    /// Per colour and piece: the place in its stack, 0 at the bottom (airport: unused, 0).
    std::array<std::array<std::int8_t, kPiecesPerColor>, kColors> level{};
    /// Per colour: bit k set when piece k has finished.
    std::array<std::uint8_t, kColors> finished{};
    /// Per colour: the last dice number the colour rolled (0 before its first).
    std::array<std::int8_t, kColors> dice{};
    /// The play order: sequenceLength colours.
    std::array<std::int8_t, kColors> sequence{-1, -1, -1, -1};
    /// Colours in the order they finished: winCount entries.
    std::array<std::int8_t, kColors> winOrder{-1, -1, -1, -1};
    std::uint8_t inPlay = 0;     // bit c: colour c takes part
    std::uint8_t human = 0;      // bit c: colour c is played by a person
    std::uint8_t completed = 0;  // bit c: colour c has finished
    std::int8_t sequenceLength = 0;
    std::int8_t turn = 0;  // index into sequence of the colour on turn
    GameStage stage = GameStage::STAGE_START;
    std::uint8_t sixes = 0;  // sixes in a row of the colour on turn (bonusTurnCount)
    std::int8_t winCount = 0;
    std::int8_t pickCell = kNoCell;  // the cell the picked stack stands on, or -1
    std::uint8_t pickMask = 0;       // bit k: piece k of the colour on turn is picked
    std::int8_t pickBase = 0;        // stack place the picked stack counts its heights from
    std::uint8_t over = 0;           // 1 once the match has ended
    std::uint8_t humansAtStart = 0;  // persons when the match began (the end condition counts them)
    std::uint8_t left = 0;  // bit c: the device of colour c has left (the computer plays it)
    std::array<std::uint8_t, 2> reserved{};  // zero; keeps the layout free of padding
    std::uint32_t diceDrawn = 0;             // dice numbers taken from the stream so far

    /// The starting position: the colours of `inPlayMask` in play with every piece in the
    /// airport, `humanMask` of them played by persons, play order in colour order.
    [[nodiscard]] static MatchState Start(std::uint8_t inPlayMask, std::uint8_t humanMask);

    [[nodiscard]] bool InPlay(PlayerColor c) const { return IsColor(c) && (inPlay >> c & 1) != 0; }
    [[nodiscard]] bool IsHuman(PlayerColor c) const { return IsColor(c) && (human >> c & 1) != 0; }
    [[nodiscard]] bool IsCompleted(PlayerColor c) const {
        return IsColor(c) && (completed >> c & 1) != 0;
    }
    [[nodiscard]] bool IsFinished(PlayerColor c, int k) const {
        return (finished[c] >> k & 1) != 0;
    }
    [[nodiscard]] int Cell(PlayerColor c, int k) const { return cell[c][k]; }
    /// The colour on turn, or -1.
    [[nodiscard]] PlayerColor Current() const {
        return turn >= 0 && turn < sequenceLength ? sequence[turn] : -1;
    }
    [[nodiscard]] int NumberOfPlayers() const { return NibbleCount(inPlay); }
    [[nodiscard]] int NumberOfHumans() const { return NibbleCount(human); }

    /// Bit 4c + k set when piece k of colour c stands on `where` (colours not in play too). The
    /// walk and the look-ahead ask this of nearly every cell they touch, so it compares all
    /// sixteen cell bytes at once.
    [[nodiscard]] std::uint16_t Presence(int where) const {
#if defined(__SSE2__)
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell.data()));
        const __m128i pattern = _mm_set1_epi8(static_cast<char>(where));
        return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(cells, pattern)));
#else
        std::uint64_t low = 0;
        std::uint64_t high = 0;
        std::memcpy(&low, cell[0].data(), 8);
        std::memcpy(&high, cell[2].data(), 8);
        const std::uint64_t pattern = 0x0101010101010101ull * static_cast<std::uint8_t>(where);
        return static_cast<std::uint16_t>(ZeroBytes(low ^ pattern) | ZeroBytes(high ^ pattern)
                                                                         << 8);
#endif
    }
    /// Presence bits of the colours in play.
    [[nodiscard]] std::uint16_t InPlayBits() const {
        return kNibbles[inPlay & 0x0f];
    }
    /// Pieces of colour c on `cell` (hasNumberOfChess).
    [[nodiscard]] int hasNumberOfChess(PlayerColor c, int where) const {
        return NibbleCount(Presence(where) >> (4 * c));
    }
    /// Pieces of the first colour in play other than `except` that has any on `cell`
    /// (numberOfEnemyOnLocation).
    [[nodiscard]] int numberOfEnemyOnLocation(int where, PlayerColor except) const {
        const unsigned others = IsColor(except) ? ~(0x0fu << (4 * except)) : ~0u;
        const unsigned p = Presence(where) & InPlayBits() & others;
        if (p == 0) return 0;
        return NibbleCount(p >> (std::countr_zero(p) & ~3));
    }
    /// Pieces of every colour in play on `cell`.
    [[nodiscard]] int TotalCount(int where) const {
        return BitCount(Presence(where) & InPlayBits());
    }
    [[nodiscard]] int UnfinishedCount(PlayerColor c) const {
        return kPiecesPerColor - NibbleCount(finished[c]);
    }
    /// Whether colour c has an unfinished piece in its airport (isAvailableToRaise).
    [[nodiscard]] bool HasPieceToRaise(PlayerColor c) const {
        return (OwnOn(c, kFirstAirportCell + c) & ~finished[c]) != 0;
    }
    /// The cell of the colour's only unfinished piece, or -1 when it has not exactly one.
    [[nodiscard]] int OnlyPieceCell(PlayerColor c) const {
        const unsigned open = ~finished[c] & 0x0fu;
        return NibbleCount(open) == 1 ? cell[c][std::countr_zero(open)] : kNoCell;
    }
    /// Bit k set when piece k of colour c stands on `where`.
    [[nodiscard]] unsigned OwnOn(PlayerColor c, int where) const {
        return Presence(where) >> (4 * c) & 0x0fu;
    }
    /// Set bits among the low four of n (a piece mask or one colour's presence nibble).
    [[nodiscard]] static constexpr int NibbleCount(unsigned n) {
        return static_cast<int>(0x4332322132212110ull >> (4 * (n & 0x0fu)) & 0x0fu);
    }
    /// The next colour in play order after the one on turn that has not finished.
    [[nodiscard]] int NextTurnIndex() const {
        const int n = sequenceLength;
        if (n == 0) return 0;
        int i = turn;
        do {
            // The division is only for a turn out of range, which no sound state holds.
            i = i + 1 == n ? 0 : i + 1 < n ? i + 1 : (i + 1) % n;
        } while (IsCompleted(sequence[i]) && i != turn);
        return i;
    }

    /// Sends every piece of colour c on `where` to its airport; a piece that was on its final
    /// cell arrives finished, any other unfinished. Returns how many went.
    int SendHome(PlayerColor c, int where) {
        const unsigned going = OwnOn(c, where);
        if (going == 0) return 0;
        const int airport = kFirstAirportCell + c;
        // Only a colour's own final cell is a final cell it can stand on (52 + 6c + 5).
        if (where == kTrackCells + 6 * c + 5) {
            finished[c] = static_cast<std::uint8_t>(finished[c] | going);
        } else {
            finished[c] = static_cast<std::uint8_t>(finished[c] & ~going);
        }
        for (int k = 0; k < kPiecesPerColor; ++k) {
            if ((going >> k & 1) != 0) Put(c, k, airport, 0);
        }
        return NibbleCount(going);
    }

    /// Moves piece k of colour c to `to` at stack place `place`.
    void Put(PlayerColor c, int k, int to, int place) {
        cell[c][k] = static_cast<std::int8_t>(to);
        level[c][k] = static_cast<std::int8_t>(place);
    }

    /// A hash of every byte, for desync checks between devices.
    [[nodiscard]] std::uint64_t Hash() const;
    /// The hash the headless output and the bench signature print: FNV-1a over colour, piece
    /// number, cell and finished flag of every piece in play.
    [[nodiscard]] std::uint64_t PieceHash() const;

    friend bool operator==(const MatchState&, const MatchState&) = default;

  private:
    /// One bit per byte of x that is zero, byte i to bit i.
    static constexpr std::uint8_t ZeroBytes(std::uint64_t x) {
        constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
        const std::uint64_t zero = ~(((x & kLow7) + kLow7) | x | kLow7);
        return static_cast<std::uint8_t>((zero >> 7) * 0x0102040810204080ull >> 56);
    }
    /// Colour mask to presence bits.
    static constexpr std::array<std::uint16_t, 16> kNibbles = [] {
        std::array<std::uint16_t, 16> t{};
        for (unsigned m = 0; m < 16; ++m) {
            for (unsigned c = 0; c < 4; ++c)
                t[m] =
                    static_cast<std::uint16_t>(t[m] | ((m >> c & 1u) != 0 ? 0x0fu << (4 * c) : 0u));
        }
        return t;
    }();
};

static_assert(std::is_trivially_copyable_v<MatchState>);
static_assert(std::has_unique_object_representations_v<MatchState>,
              "no padding: the hash and the stored form read the bytes");

/// Appends the finishing order, then the colours that did not finish in play order.
void FinishingOrder(const MatchState& state, std::vector<PlayerColor>& order);

/// The stored form: the version byte, then the fields in declaration order (documented in
/// docs/architecture.md).
inline constexpr std::uint8_t kMatchStateVersion = 1;
/// Bytes of the stored form.
inline constexpr std::size_t kMatchStateSize = 69;
[[nodiscard]] std::vector<std::uint8_t> SaveMatchState(const MatchState& state);
/// Reads a stored state; refuses (with a reason) a wrong version or length and any position no
/// match can reach: a piece on a cell its colour can never stand on, a colour out of range, an
/// order that names a colour not in play, counts out of range.
[[nodiscard]] std::optional<MatchState> LoadMatchState(const std::vector<std::uint8_t>& bytes,
                                                       std::string* why = nullptr);
/// The checks LoadMatchState makes, for states that arrive some other way; "" when sound.
[[nodiscard]] std::string CheckMatchState(const MatchState& state);

}  // namespace skyrace::core
