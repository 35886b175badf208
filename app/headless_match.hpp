#pragma once
// One whole match without a display, on virtual time: the match core with display-less ports
// that record what happens, and a stand-in for every person's seat that plays the Mid computer
// choice through the same touch, how-many and confirm path a person's taps take.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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

class HeadlessMatch {
  public:
    /// One line per event ("roll Red 6", "message Red Turn", ...); null for no output.
    using Emit = std::function<void(std::string_view)>;

    /// With a `hub` the match is one device of a network match (the hub must outlive it).
    HeadlessMatch(const HeadlessOptions& options, const platform::Preferences& prefs, Emit emit,
                  core::NetworkHub* hub = nullptr);
    ~HeadlessMatch();

    /// Plays to the game-over panel; false if `maxFrames` frames passed first.
    bool Run(std::uint64_t maxFrames = 50'000'000);

    // Stepping by hand (several devices on one clock): Start once, then one Frame at a time.
    void Start();
    void Frame();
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
