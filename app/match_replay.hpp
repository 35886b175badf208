#pragma once
// Playing a match record back and going on with a recorded match. A replay runs the recorded
// configuration through the turn engine with the record's dice, takes the persons' decisions
// from the record and checks that every order reaching the door is the record's next one, so the
// replay shows (and prints) what the match showed. A resumed match starts from the state after
// the record's last whole turn with its dice source and choice stream where they were then.
#include <cstddef>
#include <optional>
#include <string_view>

#include "app/headless_match.hpp"
#include "core/game_controller.hpp"
#include "core/match_options.hpp"
#include "core/match_record.hpp"

namespace skyrace::app {

/// The text of the window replay's key line (in the shipped localisation).
inline constexpr std::string_view kReplayKeysText = "ReplayKeys";

/// Compares the orders a replay passes through the door with the record's and hands persons'
/// seats the record's decisions. The first difference is its fault.
class ReplayCheck final : public core::OrderRecorder, public PersonChoices {
  public:
    /// Checks the orders from the record's `start`-th on (a replay that begins after the first
    /// turns).
    explicit ReplayCheck(const core::MatchRecord& record, std::size_t start = 0)
        : record_(record), next_(start) {}

    void Passed(const core::Order& order, const core::MatchState& after) override;
    [[nodiscard]] std::optional<int> Touch(int color) override;
    [[nodiscard]] std::optional<int> HowMany(int color) override;
    /// A computer colour's decision when it was made elsewhere (a network record): the cell of
    /// the record's next touch of `color`, kNoCell for its pass, or nothing.
    [[nodiscard]] std::optional<int> Computer(int color) const;

    /// Orders checked so far (counted from the record's first).
    [[nodiscard]] std::size_t passed() const { return next_; }
    /// The record's order the match should pass next; null after the last or a difference.
    [[nodiscard]] const core::RecordedOrder* next() const { return Next(); }
    /// The match has left the record (the first difference is Fault()).
    [[nodiscard]] bool differs() const { return fault_.has_value(); }
    /// The first difference, or (once the match is over) a record with orders left over.
    [[nodiscard]] std::optional<core::RecordError> Fault() const;

    /// The record's next order hands a colour to the computer (a device that left, a colour
    /// taken over). Such an order came from outside the match's own flow, so the replay gives
    /// it at the door itself, on the frame after the order before it.
    [[nodiscard]] bool HandOverDue() const;
    /// Gives the record's next orders at `control`'s door while they hand colours over.
    void HandOver(core::GameController& control);
    /// From now on each due hand-over is given on `match`'s next frame (a headless replay).
    void HandOverIn(core::Match& match);

  private:
    [[nodiscard]] const core::RecordedOrder* Next() const;
    /// Asks for HandOver on the next frame of the match given to HandOverIn, when one is due.
    void ScheduleHandOver();

    const core::MatchRecord& record_;
    std::size_t next_ = 0;
    std::optional<core::RecordError> fault_;
    core::Match* match_ = nullptr;
    bool handingOver_ = false;
};

/// Sets up a headless replay of `record`: its dice, the check as recorder and persons' choices
/// (and, for a network record, the computer's too). `check` must outlive the match.
void PrepareReplay(HeadlessMatch& match, const core::MatchRecord& record, ReplayCheck& check);

/// A network record's computer decisions were made on the host: `control` takes them from
/// `check` (which must outlive the match). Nothing for a record of this device's own match.
void UseRecordedComputer(const core::MatchRecord& record, core::GameController& control,
                         const ReplayCheck& check);

/// Makes `dice` give the record's rolls from the `from`-th on, then draw.
void ScriptRolls(const core::MatchRecord& record, std::size_t from, core::RollDice& dice);

/// Sets a match's dice source and choice stream to where the record's last whole turn left them;
/// false when the record's rolls do not follow from its seed and dice.
[[nodiscard]] bool RestoreSources(const core::MatchRecord& record, core::MatchSetup& setup);

/// The record as it stood after its first `turns` whole turns (at most all of them).
[[nodiscard]] core::MatchRecord FirstTurns(const core::MatchRecord& record, std::size_t turns);

/// Makes a match about to start begin after the first `turns` whole turns of `record`: the state
/// rebuilt through the rules, the dice source and choice stream where they were then. False when
/// the record's rolls do not follow from its seed and dice.
[[nodiscard]] bool StartAfterTurns(const core::MatchRecord& record, std::size_t turns,
                                   core::MatchSetup& setup, core::GameController& control);

}  // namespace skyrace::app
