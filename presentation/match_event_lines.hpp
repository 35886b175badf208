#pragma once
// The event lines of a match, as `--headless` prints them and the window prints them with
// `--events`: "seed <n>" first, then "roll <Colour> <n>", "message <key>", "touch <Colour>
// <cell>" and "win <Colour> <rank>" as they happen, and "gameover <Colour> ..." and "hash <16 hex
// digits>" at the end. One recorder writes them for both, so the two outputs agree word for word.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/match_state.hpp"
#include "core/presentation_ports.hpp"
#include "presentation/presentation_events.hpp"

namespace skyrace::presentation {

/// "%016x" of a hash.
[[nodiscard]] std::string HashText(std::uint64_t hash);

/// Writes the match's event lines to a sink; as the match log it records rolls and touches, the
/// HUD's messages and finishing places are handed to it by whoever shows them.
class MatchEventLines final : public core::MatchLog {
  public:
    explicit MatchEventLines(EventSink sink) : sink_(std::move(sink)) {}

    [[nodiscard]] bool listening() const { return static_cast<bool>(sink_); }

    void Seed(std::uint64_t seed);
    void Message(std::string_view key) { Emit("message ", key); }
    void Win(int color, int rank) { Emit("win ", core::kColorLabel[color], rank); }
    /// The finishing order (then the colours that did not finish, in play order).
    void GameOver(const core::MatchState& state);
    /// The hash of the final position, the last line of a match.
    void Hash(const core::MatchState& state);

    // MatchLog
    void Rolled(int color, int number) override { Emit("roll ", core::kColorLabel[color], number); }
    void Touched(int color, int cell) override { Emit("touch ", core::kColorLabel[color], cell); }

  private:
    void Emit(std::string_view kind, std::string_view text);
    void Emit(std::string_view kind, std::string_view label, int number);

    EventSink sink_;
    std::string line_;  // reused, so recording a line allocates nothing once it has grown
};

}  // namespace skyrace::presentation
