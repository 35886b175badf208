#pragma once
// Match records: a small versioned text file with a match's configuration, the state of its dice
// source and random streams when it began, and every order that passed the door, with a state
// hash at the end of every turn (the format is described in docs/records.md). The writer turns
// the orders of a running match into text one turn at a time; the reader checks a record line by
// line, rebuilding the match through the pure rules, and names the line and the reason of the
// first fault. Nothing here touches files: the app reads and writes them.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_rule.hpp"
#include "core/match_rules.hpp"
#include "core/match_state.hpp"
#include "core/roll_dice.hpp"
#include "core/types.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::core {

inline constexpr int kRecordVersion = 1;
/// The first line of every record, followed by the version.
inline constexpr std::string_view kRecordMagic = "skyrace-record";

/// Where a record's dice and decisions came from. Local: the dice were drawn from the record's
/// seed and the computer decided on this device. Network: one device of a network match wrote
/// it; the dice came from the host and other devices' decisions (the computer's too, on a
/// joined device) arrived from the network, so a replay takes them all from the record. A
/// network record says so in an optional `source network` head line.
enum class RecordSource { Local, Network };

/// One order of a record and the line it stands on (0 for orders not read from text).
struct RecordedOrder {
    Order order;
    int turn = 0;
    int line = 0;
};

/// What a record holds once read: the match as it began and its orders. `turns[i]` is the
/// number of orders before the end of turn i + 1, with the choice stream's draws there.
struct MatchRecord {
    GameRule config;
    std::uint64_t seed = 0;
    std::array<int, 2> oldDiceNumber{0, 0};
    int oldPointer = 0;
    std::vector<int> scripted;
    RecordSource source = RecordSource::Local;
    std::vector<RecordedOrder> orders;
    struct Turn {
        std::size_t orders = 0;
        std::uint64_t hash = 0;
        std::uint64_t choiceDrawn = 0;
        int line = 0;
    };
    std::vector<Turn> turns;
    /// The `end` line was read: the match was played to its end.
    bool finished = false;
    /// Bytes of the text up to the end of the last whole turn's line (or the end line).
    std::size_t wholeBytes = 0;

    /// The starting position of the configuration's colours.
    [[nodiscard]] MatchState StartState() const;
    /// The roll numbers of the orders, in order (a replay's dice).
    [[nodiscard]] std::vector<int> Rolls() const;
};

/// Whether an accepted order ends a turn: the state waits for a roll again (or the match is
/// over). A departure or a take-over ends none.
[[nodiscard]] bool EndsTurn(const Order& order, const MatchState& after);

/// A fault in a record: the line (1-based; the line after the last for a record cut short) and
/// the reason.
struct RecordError {
    int line = 0;
    std::string reason;
};

/// How much of a record the reader wants. Whole: every line, ending with `end` (a replay).
/// WholeTurns: a record cut short (a match killed or still going) reads up to its last whole
/// turn; what follows it is dropped (resuming).
enum class RecordRead { Whole, WholeTurns };

/// Reads and checks a record: the version, every line's form, each order accepted by the rules
/// at its turn, every turn's state hash and text hash, the end. On success `state` (when given)
/// holds the state after the last whole turn.
[[nodiscard]] std::optional<MatchRecord> ReadRecord(std::string_view text, RecordRead mode,
                                                    RecordError& error,
                                                    MatchState* state = nullptr);

/// The state after the first `turnCount` turns of a read record, rebuilt through the rules
/// (every order was checked when it was read).
[[nodiscard]] MatchState RebuildState(const MatchRecord& record, std::size_t turnCount);

/// The dice source of a read record as it stands after `rolls` numbers (scripted ones first,
/// then drawn from the seeded stream); false when its numbers are not the record's rolls.
bool RestoreDice(const MatchRecord& record, std::size_t rolls, RollDice& dice,
                 platform::SeededRandom& diceRandom);

/// Writes a record as a match goes: the head at once, then each turn's orders with the turn's
/// line as one chunk, so whoever stores the chunks can flush at each (a kill loses at most the
/// turn in progress).
class RecordWriter {
  public:
    using Sink = std::function<void(std::string_view chunk)>;

    /// Writes the head of a match of `config` with its seed and the dice source as it stands.
    RecordWriter(Sink sink, const GameRule& config, std::uint64_t seed, const RollDice& dice,
                 RecordSource source = RecordSource::Local);
    /// Goes on after the whole turns of `record` (a resumed match), whose text `text` is; the
    /// sink gets nothing until the next turn ends.
    RecordWriter(Sink sink, const MatchRecord& record, std::string_view text);

    /// An order the door accepted, with the state it left and the choice stream's draws so far.
    void Passed(const Order& order, const MatchState& after, std::uint64_t choiceDrawn);
    /// The match is over: writes the end line.
    void Finish();

  private:
    void Write(std::string_view text);

    Sink sink_;
    std::string pending_;
    std::uint64_t textHash_;
    int turns_ = 0;
    bool finished_ = false;
};

/// A hash as a record writes it: 16 hex digits.
[[nodiscard]] std::string HashHex(std::uint64_t hash);

/// The text of an order in a record ("roll 4", "touch 76", "confirm").
[[nodiscard]] std::string OrderText(const Order& order);

}  // namespace skyrace::core
