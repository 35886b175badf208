#pragma once
// What a local match is made of before it starts, as the command line gives it (`--headless` and
// `--match` read the same options): who plays each colour, the computer strengths, the rule slot
// with single fields changed, the play options, the seed and dice numbers to roll first. A
// MatchSetup turns them into the match configuration and the random sources, the same way for
// the headless match and the window.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/game_rule.hpp"
#include "core/roll_dice.hpp"
#include "core/saved_match.hpp"
#include "core/types.hpp"
#include "platform/preferences.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::core {

/// The Low computer player draws from a second stream, seeded with the match seed xor this, so
/// its draws do not shift the dice.
inline constexpr std::uint64_t kChoiceStream = 0x9e3779b97f4a7c15ull;

struct MatchOptions {
    std::array<PlayerType, kColors> players{PlayerType::Human, PlayerType::AI, PlayerType::AI,
                                            PlayerType::AI};
    std::array<AILevelType, kColors> levels{AILevelType::Mid, AILevelType::Mid, AILevelType::Mid,
                                            AILevelType::Mid};
    int rule = 0;
    std::vector<std::pair<std::string, int>> sets;  // field name, value (checked already)
    bool autoRoll = false;
    bool autoMove = false;
    bool confirm = false;
    std::uint64_t seed = 0;
    std::vector<int> dice;  // scripted dice numbers, then seeded ones
    double speed = 0;       // headless only: 0 as fast as it can, else times real time
    std::string record;     // a file to write the match record to, or ""
    std::string replay;     // a match record to play back, or ""
};

/// The configuration and random sources of one match made from its options: the rule slot read
/// from `prefs` with the options' fields on top, the dice seeded with the seed (scripted numbers
/// first) and the computer's own draws on the choice stream. It must outlive the match.
struct MatchSetup {
    MatchSetup(const MatchOptions& options, const platform::Preferences& prefs);
    /// A match of a ready configuration (the setup menus' `GameRule`) with dice seeded by `seed`.
    MatchSetup(const GameRule& rule, std::uint64_t seed);
    /// A saved match going on: its configuration, and the dice source and streams where they
    /// stood (the turn engine starts from `saved.state` through `GameController::startFrom`).
    explicit MatchSetup(const SavedMatch& saved);
    MatchSetup(const MatchSetup&) = delete;
    MatchSetup& operator=(const MatchSetup&) = delete;

    /// Sets the configuration, the dice source and both streams to where `saved` has them
    /// (before the match starts; the streams are redrawn from the seed, so this costs one step
    /// per draw).
    void Restore(const SavedMatch& saved);
    /// The match as it stands with `state` (at the start of a turn), ready to store.
    [[nodiscard]] SavedMatch Save(const MatchState& state) const;

    GameRule config;
    std::uint64_t seed = 0;
    platform::SeededRandom diceRandom;
    platform::SeededRandom choiceRandom;
    RollDice rollDice;
};

}  // namespace skyrace::core
