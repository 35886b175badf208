#pragma once
// The scenario console: a line protocol over the match core for tests and for reproducing rules
// questions. One command per line; `#` starts a comment; blank lines are ignored. A bad line
// prints `error <reason>` and the console goes on.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/game_rule.hpp"
#include "core/match_state.hpp"
#include "platform/preferences.hpp"

namespace skyrace::app {

class Console {
  public:
    /// `prefs` holds the user rule slots that `rule 2` and `rule 3` read.
    Console(std::ostream& out, platform::Preferences& prefs);
    ~Console();

    /// The longest line the console takes, in bytes without its newline.
    static constexpr std::size_t kMaxLine = 64 * 1024;
    /// The exit status of input that could not be read.
    static constexpr int kReadError = 2;

    /// Reads up to `size` bytes of input into `buffer`: how many, 0 at its end, or -1 with the
    /// reason in `error`.
    using Read = std::function<std::ptrdiff_t(char* buffer, std::size_t size, std::string& error)>;

    /// Runs one line; false if it printed an error.
    bool Execute(std::string_view line);
    /// Runs every line that `read` gives, a chunk at a time, so no line is held beyond kMaxLine
    /// bytes: a longer line prints `error line too long`, is skipped and fails. Returns the exit
    /// status: kReadError when the input could not be read (the reason in `readError`, the lines
    /// before it have run), else 1 if any line failed, else 0.
    int Run(const Read& read, std::string& readError);
    /// Run on a stream (scripts held in memory); a failed read of the stream is kReadError.
    int Run(std::istream& in);

  private:
    struct World;
    using Args = std::vector<std::string_view>;

    /// Runs a command; returns an error reason, or empty on success.
    std::string Dispatch(const Args& args);
    std::string Rule(const Args& args);
    std::string Set(const Args& args);
    std::string Players(const Args& args);
    std::string Level(const Args& args);
    std::string Place(const Args& args);
    std::string Roll(const Args& args);
    std::string Touch(const Args& args);
    std::string Choose(const Args& args);
    std::string Confirm(const Args& args);
    std::string RunTime(const Args& args);
    std::string Board(const Args& args);
    std::string Cell(const Args& args);
    std::string CanMove(const Args& args);
    std::string Messages(const Args& args);
    std::string Ai(const Args& args);
    std::string Seed(const Args& args);

    std::ostream& out_;
    platform::Preferences& prefs_;
    core::GameRule config_;
    std::uint64_t seed_ = 0;
    std::unique_ptr<World> world_;
};

/// The `board` command's lines for `state`: `piece <Colour> <piece> <cell> <finished 0/1>` for
/// every piece of every colour in play, colour order then piece order, then `end` (also what
/// `--headless --board` prints of the final position).
void PrintBoard(std::ostream& out, const core::MatchState& state);

}  // namespace skyrace::app
