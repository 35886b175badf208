#pragma once
// Playing a match record back in the window: the recorded match runs through the match scene
// with the record's dice and choice stream, the persons' seats playing the record's decisions
// (stopping the die, touching the recorded stack, the recorded how-many choice) as a person's
// keys would, and every order checked against the record. The controls: pause, one turn on, one
// turn back, four speeds and a turn slider, all from the keyboard:
//
//   Space        pause / play
//   Right, Left  one turn on / one turn back (paused)
//   Up, Down     ten turns on / back (paused)
//   Home         the start of the match (paused)
//   1 2 3 4      speed x1, x2, x4, x8
//
// The replay's place is the count of whole turns played. A step or a seek shows the state at the
// start of the turn it lands on (after that many whole turns), rebuilt from the start through the
// pure rules, not played; one turn back from the middle of a turn lands on the start of the turn
// before the one in progress. The window makes a new match scene for each (TakeRebuild).
//
// Widgets below "UI Root": `ReplayBar` (a panel) with `ReplayLabel` ("turn N / T  xS", "paused"),
// `ReplayKeys` (the keys above, localised) and `ReplaySlider` (the turn slider, 0 .. the last turn
// a step can land on).
// Event lines: `replay turn N` whenever the place changes (a turn ends, a step, a seek),
// `replay paused`, `replay playing`, `replay speed S`, `replay end` when the recorded match is
// over, `replay differs LINE: REASON` when the match leaves the record (it is paused then).
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "app/match_replay.hpp"
#include "core/match_record.hpp"
#include "platform/input.hpp"
#include "platform/widgets.hpp"
#include "presentation/match_scene.hpp"

namespace skyrace::app {

/// The replay's place, pause and speed across the scenes it is shown in (a new one per step or
/// seek), the controls of the running one, and the recorder that checks its orders.
class ReplayControls final : public core::OrderRecorder {
  public:
    ReplayControls(const core::MatchRecord& record, presentation::EventSink events);

    /// Sets up the match of `scene` (about to start) to begin at the replay's place, with the
    /// record's check as recorder, and builds the controls below its "UI Root".
    void Prepare(presentation::MatchScene& scene);
    /// The scene is about to go.
    void Detach();
    /// Once per window frame, before the match's frames: the keys.
    void Update(const platform::GestureInput& input);
    /// Before each of the match's frames: plays the persons' recorded decisions when due.
    void Drive();
    /// Match frames to run per window frame: 0 while paused, else the speed.
    [[nodiscard]] int framesPerStep() const { return paused_ ? 0 : speed_; }
    /// A step or seek asked for a new scene at the replay's place; true once per request.
    [[nodiscard]] bool TakeRebuild() { return std::exchange(rebuild_, false); }

    [[nodiscard]] std::size_t turn() const { return turn_; }
    [[nodiscard]] bool paused() const { return paused_; }
    [[nodiscard]] int speed() const { return speed_; }

    void Passed(const core::Order& order, const core::MatchState& after) override;

  private:
    /// The last place a step may land on: a finished match's last turn only plays.
    [[nodiscard]] std::size_t lastPlace() const;
    void Seek(std::size_t turn);
    void SetPaused(bool paused);
    void Show();

    const core::MatchRecord& record_;
    presentation::EventSink events_;
    std::size_t turn_ = 0;
    bool paused_ = false;
    int speed_ = 1;
    bool rebuild_ = false;
    presentation::MatchScene* scene_ = nullptr;
    std::unique_ptr<ReplayCheck> check_;
    platform::UILabel* label_ = nullptr;
    platform::UISlider* slider_ = nullptr;
    bool showing_ = false;  // the slider is being set to the place, not moved by the user
    std::size_t issued_ = static_cast<std::size_t>(-1);  // the order a decision was played for
    int readyFrames_ = 0;
};

}  // namespace skyrace::app
