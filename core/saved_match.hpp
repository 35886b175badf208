#pragma once
// A stored match that can go on: the state with everything a match needs beside it to continue
// exactly as if it had never stopped (the rule set and play options, who plays each colour and
// how strongly, the dice source's remembered numbers and scripted numbers, the seed and how far
// the dice and choice streams have drawn). Its stored form is versioned bytes (documented in
// docs/architecture.md beside the state's own form, which it embeds unchanged); a MatchSetup
// made from it starts the turn engine there (core/match_options.hpp).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/game_rule.hpp"
#include "core/match_state.hpp"

namespace skyrace::core {

struct SavedMatch {
    /// At the start of a turn (or of a play-order roll, or over): the turn engine goes on from
    /// here.
    MatchState state;
    /// The rule set, play options, player types and computer levels the match plays by.
    GameRule config;
    std::uint64_t seed = 0;
    /// The dice source: its two remembered numbers (0 before any), the slot the next number
    /// goes to, and the scripted numbers it has still to return (each 1..6).
    std::array<int, 2> oldDiceNumber{0, 0};
    int oldPointer = 0;
    std::vector<int> scripted;
    /// 64-bit values the dice stream (seeded with `seed`) and the choice stream (seeded with
    /// `seed ^ kChoiceStream`) have drawn.
    std::uint64_t diceDraws = 0;
    std::uint64_t choiceDraws = 0;

    friend bool operator==(const SavedMatch&, const SavedMatch&) = default;
};

inline constexpr std::uint8_t kSavedMatchVersion = 1;
/// Bytes of the stored form without scripted numbers (each adds one).
inline constexpr std::size_t kSavedMatchFixedSize = 122;
/// A saved match has taken at most this many dice numbers, and each stream has drawn at most
/// kDrawsPerNumber values per number plus kDrawSlack (a dice number draws at most three values,
/// and so does a Low computer choice, about one a roll; the slack covers the rare rejected
/// draw). This bounds what restoring the streams costs.
inline constexpr std::uint32_t kMaxSavedDiceNumbers = 1u << 20;
inline constexpr std::uint64_t kDrawsPerNumber = 8;
inline constexpr std::uint64_t kDrawSlack = 64;

[[nodiscard]] std::vector<std::uint8_t> SaveMatch(const SavedMatch& saved);
/// Reads a stored match; refuses, with a reason, another version or length, a state the
/// state's own form refuses or one in the middle of a turn, any setting, type, level or dice
/// state out of range, and colours in play or persons that disagree with the player types.
[[nodiscard]] std::optional<SavedMatch> LoadMatch(const std::vector<std::uint8_t>& bytes,
                                                  std::string* why = nullptr);
/// The checks LoadMatch makes after the state's own; "" when the match can go on.
[[nodiscard]] std::string CheckSavedMatch(const SavedMatch& saved);

}  // namespace skyrace::core
