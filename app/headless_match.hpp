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
#include "core/types.hpp"
#include "platform/preferences.hpp"

namespace skyrace::app {

/// The Low computer player draws from a second stream, seeded with the match seed xor this, so
/// its draws do not shift the dice.
inline constexpr std::uint64_t kChoiceStream = 0x9e3779b97f4a7c15ull;

struct HeadlessOptions {
    std::array<core::PlayerType, core::kColors> players{
        core::PlayerType::Human, core::PlayerType::AI, core::PlayerType::AI, core::PlayerType::AI};
    std::array<core::AILevelType, core::kColors> levels{
        core::AILevelType::Mid, core::AILevelType::Mid, core::AILevelType::Mid,
        core::AILevelType::Mid};
    int rule = 0;
    std::vector<std::pair<std::string, int>> sets;  // field name, value
    bool autoRoll = false;
    bool autoMove = false;
    bool confirm = false;
    std::uint64_t seed = 0;
    std::vector<int> dice;  // scripted dice numbers, then seeded ones
    bool realtime = false;  // pace frames on the wall clock
};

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

    /// FNV-1a over colour, number, cell and finished flag of every piece in play.
    [[nodiscard]] std::uint64_t hash() const;
    /// Finishing order, then the colours that did not finish in play order.
    [[nodiscard]] std::vector<core::PlayerColor> finishingOrder() const;
    /// Virtual frames that passed, and frames actually stepped.
    [[nodiscard]] std::uint64_t frames() const;
    [[nodiscard]] std::uint64_t framesRun() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// "%016x" of a hash.
[[nodiscard]] std::string HashText(std::uint64_t hash);

}  // namespace skyrace::app
