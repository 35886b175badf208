#pragma once
// One whole match without a display, on virtual time: the match core with display-less ports
// that record what happens, and a stand-in for every person's seat that plays the Mid computer
// choice through the same touch, how-many and confirm path a person's taps take.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_rule.hpp"
#include "core/match.hpp"
#include "core/match_options.hpp"
#include "core/types.hpp"
#include "platform/preferences.hpp"
#include "presentation/match_event_lines.hpp"

namespace skyrace::app {

/// The options of a headless match are those of any local match.
using HeadlessOptions = core::MatchOptions;
using core::kChoiceStream;
using presentation::HashText;

/// Where a person's seat takes its decisions from instead of the Mid computer choice (a replay
/// takes them from the record): the next cell to touch and how many pieces to keep, if known.
class PersonChoices {
  public:
    virtual ~PersonChoices() = default;
    [[nodiscard]] virtual std::optional<int> Touch(int color) = 0;
    [[nodiscard]] virtual std::optional<int> HowMany(int color) = 0;
};

class HeadlessMatch {
  public:
    /// One line per event ("roll Red 6", "message Red Turn", ...); null for no output.
    using Emit = std::function<void(std::string_view)>;

    /// With a `hub` the match is one device of a network match (the hub must outlive it).
    HeadlessMatch(const HeadlessOptions& options, const platform::Preferences& prefs, Emit emit,
                  core::NetworkHub* hub = nullptr);
    /// A match of a ready configuration with dice and choices seeded by `seed` (a replay).
    HeadlessMatch(const core::GameRule& config, std::uint64_t seed, Emit emit);
    ~HeadlessMatch();

    /// The configuration and random sources: a replay or a resumed match sets the dice here
    /// before Start.
    [[nodiscard]] core::MatchSetup& setup() const;
    /// Persons' seats decide as `choices` says (it must outlive the match); null: the Mid
    /// computer choice.
    void SetPersonChoices(PersonChoices* choices);

    /// Plays to the game-over panel; false if `maxFrames` frames passed first. Unpaced (speed
    /// 0) it runs as fast as it can, skipping idle frames; paced, the same frames pass on the
    /// wall clock at the options' speed.
    bool Run(std::uint64_t maxFrames = 50'000'000);
    /// Called before the match's tasks are stepped: in a paced run once per real frame, in an
    /// unpaced one before every frame (no idle frames are skipped then). A network match
    /// services its connections here.
    ///
    /// With this hook an unpaced match runs its own animations and timed waits on virtual time,
    /// as fast as it can, but while it only polls conditions (waitingOnOthers()) its frames follow
    /// the wall clock: a wait for another device then takes real time, and its time-out
    /// expires no sooner than the messages could have arrived.
    void OnEachFrame(std::function<void()> service);
    /// Nothing of the match's own is pending (no tween, no timed wait or delayed call): it only
    /// polls conditions, which in a network match means it waits for other devices.
    [[nodiscard]] bool waitingOnOthers() const;
    /// Run returns after the current frame (the network match was given up).
    void Stop();

    // Stepping by hand (several devices on one clock): Start once, then one Frame at a time.
    void Start();
    void Frame();
    /// One frame of a network match (see OnEachFrame): `realSinceLast` microseconds of wall clock
    /// after the last one while it waits for others, else one fixed step.
    void NetworkFrame(platform::Micros realSinceLast);
    /// The game-over panel has been shown.
    [[nodiscard]] bool done() const;
    [[nodiscard]] core::Match& match() const;
    [[nodiscard]] const core::GameRule& config() const;
    /// The configuration the match plays by; a network client's hub replaces it with the host's.
    [[nodiscard]] core::GameRule& config();

    /// FNV-1a over colour, number, cell and finished flag of every piece in play.
    [[nodiscard]] std::uint64_t hash() const;
    /// Finishing order, then the colours that did not finish in play order.
    [[nodiscard]] std::vector<core::PlayerColor> finishingOrder() const;
    /// Virtual frames that passed, and frames actually stepped.
    [[nodiscard]] std::uint64_t frames() const;
    [[nodiscard]] std::uint64_t framesRun() const;
    /// The event lines this match writes (its end lines are written on request).
    [[nodiscard]] presentation::MatchEventLines& lines() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace skyrace::app
