#pragma once
// Playing a match record back and going on with a recorded match. A replay runs the recorded
// configuration through the turn engine with the record's dice, takes the persons' decisions
// from the record and checks that every order reaching the door is the record's next one, so the
// replay shows (and prints) what the match showed. A resumed match starts from the state after
// the record's last whole turn with its dice source and choice stream where they were then.
#include <cstddef>
#include <optional>

#include "app/headless_match.hpp"
#include "core/game_controller.hpp"
#include "core/match_options.hpp"
#include "core/match_record.hpp"

namespace skyrace::app {

/// Compares the orders a replay passes through the door with the record's and hands persons'
/// seats the record's decisions. The first difference is its fault.
class ReplayCheck final : public core::OrderRecorder, public PersonChoices {
  public:
    explicit ReplayCheck(const core::MatchRecord& record) : record_(record) {}

    void Passed(const core::Order& order, const core::MatchState& after) override;
    [[nodiscard]] std::optional<int> Touch(int color) override;
    [[nodiscard]] std::optional<int> HowMany(int color) override;

    /// Orders checked so far.
    [[nodiscard]] std::size_t passed() const { return next_; }
    /// The first difference, or (once the match is over) a record with orders left over.
    [[nodiscard]] std::optional<core::RecordError> Fault() const;

  private:
    [[nodiscard]] const core::RecordedOrder* Next() const;

    const core::MatchRecord& record_;
    std::size_t next_ = 0;
    std::optional<core::RecordError> fault_;
};

/// Sets up a headless replay of `record`: its dice, the check as recorder and persons' choices.
/// `check` must outlive the match.
void PrepareReplay(HeadlessMatch& match, const core::MatchRecord& record, ReplayCheck& check);

/// Sets a match's dice source and choice stream to where the record's last whole turn left them;
/// false when the record's rolls do not follow from its seed and dice.
[[nodiscard]] bool RestoreSources(const core::MatchRecord& record, core::MatchSetup& setup);

}  // namespace skyrace::app
