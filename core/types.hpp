#pragma once
// Shared vocabulary of the match core: colours, cells, player kinds and fixed tables.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace skyrace::core {

/// A colour and the seat that plays it: 0 Red, 1 Green, 2 Blue, 3 Yellow.
using PlayerColor = int;
inline constexpr int kColors = 4;
inline constexpr int kPiecesPerColor = 4;
inline constexpr std::array<std::string_view, kColors> kColorLabel = {"Red", "Green", "Blue",
                                                                      "Yellow"};

/// Cell indices: 0..51 shared track, 52..75 home columns with final cells, 76..79 take-off
/// cells, 80..83 airports; -1 where no cell is meant.
inline constexpr int kNoCell = -1;
inline constexpr int kTrackCells = 52;
inline constexpr int kBoardCells = 84;
inline constexpr int kFirstTakeOffCell = 76;
inline constexpr int kFirstAirportCell = 80;

[[nodiscard]] constexpr bool IsColor(int c) {
    return c >= 0 && c < kColors;
}
[[nodiscard]] constexpr bool IsCell(int cell) {
    return cell >= 0 && cell < kBoardCells;
}

/// Set bits of a 16-bit mask (piece, colour and presence masks), without relying on a hardware
/// population count.
[[nodiscard]] constexpr int BitCount(unsigned x) {
    x &= 0xffffu;
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0f0fu;
    return static_cast<int>((x + (x >> 8)) & 0x1fu);
}

/// The colour whose label is `label` ("Red".."Yellow"), if any.
[[nodiscard]] constexpr std::optional<PlayerColor> ColorFromLabel(std::string_view label) {
    for (int c = 0; c < kColors; ++c) {
        if (kColorLabel[c] == label) return c;
    }
    return std::nullopt;
}

enum class PlayerType : std::uint8_t { Human = 0, AI = 1, None = 2 };
/// The computer's strengths: the three of the setup menus' first version, then Expert, the
/// look-ahead player (core/expert_choice.hpp). Stored and sent as these integers.
enum class AILevelType : std::uint8_t { Low = 0, Mid = 1, High = 2, Expert = 3 };
inline constexpr int kAILevels = 4;

/// "human", "ai" or "none" (the command lines' names of the player types).
[[nodiscard]] constexpr std::optional<PlayerType> PlayerTypeFromName(std::string_view name) {
    if (name == "human") return PlayerType::Human;
    if (name == "ai") return PlayerType::AI;
    if (name == "none") return PlayerType::None;
    return std::nullopt;
}

/// "low", "mid", "high" or "expert".
[[nodiscard]] constexpr std::optional<AILevelType> AILevelFromName(std::string_view name) {
    if (name == "low") return AILevelType::Low;
    if (name == "mid") return AILevelType::Mid;
    if (name == "high") return AILevelType::High;
    if (name == "expert") return AILevelType::Expert;
    return std::nullopt;
}

enum class GameStage : std::uint8_t {
    STAGE_START = 0,
    STAGE_ROLL = 1,
    STAGE_ROLL_COMPLETE = 2,
    STAGE_CHESS_MOVE = 3,
    STAGE_CHECK_COMPLETE = 4,
    STAGE_GAMEOVER = 5,
};

}  // namespace skyrace::core
