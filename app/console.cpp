/*
 * Turns lines of text into calls on a match that runs on virtual time, and prints the answers. Run
 * joins input chunks into lines, Execute strips the comment and splits the words, and Dispatch
 * picks the handler, whose returned reason becomes the error line. Rule, set and level write to
 * config_, and players builds a new World from it; the commands that act on a match refuse until
 * that has happened. Virtual time moves only in run, so a script gives its orders first and then
 * lets them play out.
 */
#include "app/console.hpp"

#include <algorithm>
#include <istream>
#include <map>
#include <optional>
#include <ostream>

#include "core/board.hpp"
#include "core/can_move_chess_on.hpp"
#include "core/match.hpp"
#include "net/unicode.hpp"
#include "platform/decimal.hpp"
#include "platform/frame_loop.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::app {

namespace {

/// Records the message keys the match shows, for `messages`.
class RecordingHud : public core::HudPort {
  public:
    // The key is copied into a string, since the view need not outlive the call. Keys pile up
    // until `messages` prints them or `players` replaces the world.
    void ShowMessage(std::string_view key) override { shown.emplace_back(key); }
    std::vector<std::string> shown;
};

std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    if (!platform::ParseDecimal(s, v)) return std::nullopt;
    return v;
}

// Cuts a line at runs of spaces, tabs and carriage returns, so scripts with CRLF line ends work
// too. The words are views into the line and are valid only as long as its bytes are.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        // Trailing blanks leave i and j both at the end of the line; the test keeps that from
        // adding an empty word.
        if (j > i) words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

std::string Str(std::string_view s) {
    return std::string(s);
}

// Error lines quote the words they refuse, and a word can be as long as the line it came on:
// each word of the reason longer than this is cut to its first bytes and "...".
constexpr std::size_t kEchoLimit = 40;

std::string CapWords(std::string_view reason) {
    std::string out;
    out.reserve(reason.size());
    std::size_t i = 0;
    // The bound includes size() so that text after the last space, even if empty, gets its round;
    // i then becomes size() + 1 and ends the loop. Spaces are copied one for one, so runs of them
    // survive.
    while (i <= reason.size()) {
        const std::size_t space = std::min(reason.find(' ', i), reason.size());
        std::string_view word = reason.substr(i, space - i);
        if (word.size() > kEchoLimit) {
            // A 50-byte ASCII word becomes 40 bytes and "...". If a two-byte character occupies
            // bytes 39 and 40, word[40] is its continuation byte, so the cut moves back to 39 and
            // drops the whole character.
            std::size_t cut = kEchoLimit;
            // Never end inside a UTF-8 sequence: back off over continuation bytes.
            while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80)
                --cut;
            out.append(word.substr(0, cut)).append("...");
        } else {
            out.append(word);
        }
        if (space < reason.size()) out += ' ';
        i = space + 1;
    }
    return out;
}

}  // namespace

void PrintBoard(std::ostream& out, const core::MatchState& s) {
    for (core::PlayerColor c = 0; c < core::kColors; ++c) {
        if (!s.InPlay(c)) continue;
        for (int k = 0; k < core::kPiecesPerColor; ++k) {
            out << "piece " << core::kColorLabel[c] << ' ' << k << ' ' << s.Cell(c, k) << ' '
                << (s.IsFinished(c, k) ? 1 : 0) << '\n';
        }
    }
    out << "end\n";
}

/// A match scene on its own virtual clock.
struct Console::World {
    // Members are built in the order they are declared below, not in the order of this list.
    // Ports() runs while match is being built and takes the address of hud, so hud must stay
    // declared before match.
    World(const core::GameRule& config, std::uint64_t seed)
        : scheduler(clock),
          tweens(clock),
          loop(clock, scheduler, tweens, root),
          random(seed),
          rollDice(random),
          match(scheduler, tweens, root, config, Ports(), rollDice) {
        // The control keeps a pointer to this member, so the generator has to stay at this address
        // for the life of the world; `seed` therefore assigns a new value to it instead of
        // replacing the object.
        match.control.random = &random;
    }

    core::Ports Ports() {
        core::Ports ports = core::Ports::Null();
        ports.hud = &hud;
        return ports;
    }

    // The scheduler, the tweens and the frame loop share this one clock. Destruction runs in
    // reverse order, so the match goes before the clock, scheduler, tweens and root node it was
    // given.
    platform::Clock clock;
    platform::Scheduler scheduler;
    platform::Tweens tweens;
    platform::Node root{"NormalGame"};
    platform::FrameLoop loop;
    RecordingHud hud;
    platform::SeededRandom random;
    core::RollDice rollDice;
    core::Match match;
};

// Both arguments are kept as references and must outlive the console. No world exists yet;
// `players` makes the first.
Console::Console(std::ostream& out, platform::Preferences& prefs) : out_(out), prefs_(prefs) {}

// Defined here, where World is complete: the unique_ptr needs the full type to delete it, and the
// header only declares it.
Console::~Console() = default;

bool Console::Execute(std::string_view line) {
    // A `#` starts the comment even inside a word, so "confirm#now" runs confirm.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
        line = line.substr(0, hash);
    }
    const Args args = Split(line);
    if (args.empty()) return true;
    const std::string error = Dispatch(args);
    if (error.empty()) return true;
    // Words are capped before escaping, so the limit counts bytes of the original text and the cut
    // cannot land inside an escape sequence.
    out_ << "error " << net::Escaped(CapWords(error)) << '\n';
    return false;
}

// Collects chunks into lines; a line may span several chunks and a chunk may hold several lines.
// With "bo" and then "ard\n", the first part waits in `line` and the second completes `board`.
int Console::Run(const Read& read, std::string& readError) {
    bool ok = true;
    std::string line;       // the line so far, never longer than kMaxLine
    bool skipping = false;  // the line has passed kMaxLine: the rest of it is dropped
    std::vector<char> chunk(kMaxLine);
    for (;;) {
        // What the lines so far printed goes out before the console waits for more: a program
        // that drives it through pipes sees each answer before it sends the next line.
        out_.flush();
        const std::ptrdiff_t n = read(chunk.data(), chunk.size(), readError);
        if (n < 0) {
            out_.flush();
            // A started line is dropped unrun, and this status takes precedence over any earlier
            // failed line.
            return kReadError;
        }
        if (n == 0) break;
        std::string_view data(chunk.data(), static_cast<std::size_t>(n));
        while (!data.empty()) {
            const std::size_t newline = data.find('\n');
            const std::string_view part = data.substr(0, newline);
            // Tested before appending, so `line` never outgrows the limit; exactly kMaxLine bytes
            // still pass. The error is printed once, as `skipping` then stays set until the
            // newline arrives.
            if (!skipping && line.size() + part.size() > kMaxLine) {
                out_ << "error line too long\n";
                ok = false;
                skipping = true;
                line.clear();
            }
            if (!skipping) line.append(part);
            if (newline == std::string_view::npos) break;
            // Execute stands first in the && so that lines after a failed one still run; the other
            // way round, the first failure would silence the rest of the script.
            if (!skipping) ok = Execute(line) && ok;
            line.clear();
            skipping = false;
            data.remove_prefix(newline + 1);
        }
    }
    if (!skipping && !line.empty()) ok = Execute(line) && ok;  // a last line without its newline
    out_.flush();
    return ok ? 0 : 1;
}

int Console::Run(std::istream& in) {
    std::string ignored;
    return Run(
        [&in](char* buffer, std::size_t size, std::string& error) -> std::ptrdiff_t {
            // A short last read sets failbit but still delivers bytes, so gcount is looked at
            // before the stream's state. The next call then gets no bytes and reports the end, or
            // the failure if badbit is set.
            in.read(buffer, static_cast<std::streamsize>(size));
            if (in.gcount() > 0) return in.gcount();
            if (!in.bad()) return 0;
            error = "the stream failed";
            return -1;
        },
        ignored);
}

std::string Console::Dispatch(const Args& args) {
    using Handler = std::string (Console::*)(const Args&);
    struct Command {
        Handler handler;
        std::size_t words;  // including the command itself
        const char* usage;
    };
    // Built once, on the first command. The keys are views of string literals, so they stay valid,
    // and a word from the line can be looked up without making a string.
    static const std::map<std::string_view, Command> commands = {
        {"rule", {&Console::Rule, 2, "rule <slot>"}},
        {"set", {&Console::Set, 3, "set <field> <value>"}},
        {"players", {&Console::Players, 5, "players <type> <type> <type> <type>"}},
        {"level", {&Console::Level, 3, "level <Colour> <low|mid|high|expert>"}},
        {"place", {&Console::Place, 4, "place <Colour> <piece> <cell>"}},
        {"roll", {&Console::Roll, 3, "roll <Colour> <n>"}},
        {"touch", {&Console::Touch, 3, "touch <Colour> <cell>"}},
        {"choose", {&Console::Choose, 2, "choose <n>"}},
        {"confirm", {&Console::Confirm, 1, "confirm"}},
        {"run", {&Console::RunTime, 1, "run"}},
        {"board", {&Console::Board, 1, "board"}},
        {"cell", {&Console::Cell, 2, "cell <index>"}},
        {"canmove", {&Console::CanMove, 4, "canmove <Colour> <cell> <n>"}},
        {"messages", {&Console::Messages, 1, "messages"}},
        {"ai", {&Console::Ai, 2, "ai <Colour>"}},
        {"seed", {&Console::Seed, 2, "seed <n>"}},
    };
    const auto it = commands.find(args[0]);
    if (it == commands.end()) return "unknown command " + Str(args[0]);
    // The count must match exactly, which is what lets each handler index args without checking
    // its size.
    if (args.size() != it->second.words) return "usage: " + std::string(it->second.usage);
    return (this->*it->second.handler)(args);
}

namespace {

// Shared argument checks; each returns an error reason or empty.
std::string ParseColor(std::string_view word, core::PlayerColor& color) {
    const auto c = core::ColorFromLabel(word);
    if (!c) return "unknown colour " + Str(word);
    color = *c;
    return {};
}

// Both bounds are inclusive, and `value` is written only on success. With bounds 0 and 3, the word
// 7 gives "slot must be 0..3: 7"; a word that is no number gets the same message.
std::string ParseRange(std::string_view word, int lo, int hi, const char* what, int& value) {
    const auto v = ParseInt(word);
    if (!v || *v < lo || *v > hi) {
        return Str(what) + " must be " + std::to_string(lo) + ".." + std::to_string(hi) + ": " +
               Str(word);
    }
    value = *v;
    return {};
}

}  // namespace

std::string Console::Rule(const Args& args) {
    int slot = 0;
    if (auto e = ParseRange(args[1], 0, 3, "slot", slot); !e.empty()) return e;
    config_.LoadRule(slot, prefs_);
    return {};
}

std::string Console::Set(const Args& args) {
    const auto value = ParseInt(args[2]);
    if (!value) return "value must be an integer: " + Str(args[2]);
    // SetByName's own reason, or its empty string for success, becomes the command's result.
    return config_.SetByName(args[1], *value);
}

std::string Console::Players(const Args& args) {
    for (int c = 0; c < core::kColors; ++c) {
        const auto type = core::PlayerTypeFromName(args[1 + c]);
        if (!type) return "player type must be human, ai or none: " + Str(args[1 + c]);
        config_.SetPlayer(c, *type);
    }
    // The old world is destroyed before the new one is built; assigning alone would build the new
    // one first and have both alive for a moment. Pending moves and unread messages of the old
    // match go with it.
    world_.reset();
    world_ = std::make_unique<World>(config_, seed_);
    world_->match.control.CreatePlayer();
    return {};
}

std::string Console::Level(const Args& args) {
    core::PlayerColor c = 0;
    if (auto e = ParseColor(args[1], c); !e.empty()) return e;
    const auto level = core::AILevelFromName(args[2]);
    if (!level) return "level must be low, mid, high or expert: " + Str(args[2]);
    config_.SetAILevel(c, *level);
    return {};
}

namespace {
// The colour must take part in the match of `world`.
std::string InPlay(const core::Match* match, std::string_view word, core::PlayerColor& color) {
    // Callers pass null when there is no world yet, so this test comes before anything that reads
    // the match.
    if (match == nullptr) return "no players yet (use players first)";
    if (auto e = ParseColor(word, color); !e.empty()) return e;
    if (!match->control.state().InPlay(color)) return Str(word) + " does not take part";
    return {};
}

// The picker is shared by every colour. Before the board changes under it, or another colour
// goes on turn, the colour holding a pick puts it back (through the match's door): otherwise
// the next pick would move its pieces under the wrong player.
void PutBackPick(core::Match& match, core::PlayerColor except) {
    const core::MatchState& s = match.control.state();
    const core::PlayerColor holder = s.Current();
    // Nothing to do when no pick is held, or when the colour on turn is the one allowed to keep
    // it.
    if (s.pickCell == core::kNoCell || holder == except) return;
    (void)match.control.Decide(core::Order{core::Order::PutBack, static_cast<std::int8_t>(holder)});
}
}  // namespace

std::string Console::Place(const Args& args) {
    core::PlayerColor c = 0;
    int piece = 0, cell = 0;
    core::Match* match = world_ ? &world_->match : nullptr;
    if (auto e = InPlay(match, args[1], c); !e.empty()) return e;
    if (auto e = ParseRange(args[2], 0, 3, "piece", piece); !e.empty()) return e;
    if (auto e = ParseRange(args[3], 0, 79, "cell", cell); !e.empty()) return e;
    // The range check only bounds the number; this one depends on the colour, so a cell in range
    // can still be refused.
    if (!core::CanStandOn(c, cell)) {
        return Str(args[1]) + " pieces never stand on cell " + std::to_string(cell);
    }
    if (match->busy()) return "a move is running (use run first)";
    // Comes after the checks above, so a line they refuse leaves a held pick as it was.
    PutBackPick(*match, core::kNoCell);
    if (std::string e = match->control.Place(c, piece, cell); !e.empty()) return e;
    match->control.player[c]->UpdateChessLabel();
    return {};
}

std::string Console::Roll(const Args& args) {
    core::PlayerColor c = 0;
    int n = 0;
    core::Match* match = world_ ? &world_->match : nullptr;
    if (auto e = InPlay(match, args[1], c); !e.empty()) return e;
    if (auto e = ParseRange(args[2], 1, 6, "dice number", n); !e.empty()) return e;
    if (match->busy()) return "a move is running (use run first)";
    // Passing c lets a colour that is rolled for again keep its own pick; a pick held by another
    // colour goes back before the turn changes.
    PutBackPick(*match, c);
    match->control.SetUpTurn(c, n);
    return {};
}

std::string Console::Touch(const Args& args) {
    core::PlayerColor c = 0;
    int cell = 0;
    core::Match* match = world_ ? &world_->match : nullptr;
    if (auto e = InPlay(match, args[1], c); !e.empty()) return e;
    if (auto e = ParseRange(args[2], 0, core::kBoardCells - 1, "cell", cell); !e.empty()) return e;
    if (match->context.touchColor != c) return Str(args[1]) + " pieces may not be touched now";
    // If several pieces of the colour share the cell, the first in the array's order is touched
    // and the search stops.
    for (core::ChessInfo* piece : match->control.player[c]->chess) {
        if (piece->currentPosition() == cell) {
            piece->UserTouched();
            return {};
        }
    }
    return "no " + Str(args[1]) + " piece on cell " + std::to_string(cell);
}

std::string Console::Choose(const Args& args) {
    int n = 0;
    if (!world_) return "no players yet (use players first)";
    if (auto e = ParseRange(args[1], 1, 4, "how many", n); !e.empty()) return e;
    core::Match& match = world_->match;
    const core::PlayerColor c = match.control.currentPlayer();
    // A match can exist with no colour on turn, so the current player is checked before it is
    // passed on.
    if (!core::IsColor(c)) return "no colour is on turn (use roll first)";
    match.centre.PlayerSelectHowManyChess(c, n);
    return {};
}

std::string Console::Confirm(const Args&) {
    if (!world_) return "no players yet (use players first)";
    world_->match.centre.PlayerConfirmMovement();
    return {};
}

std::string Console::RunTime(const Args&) {
    if (!world_) return "no players yet (use players first)";
    // The one place that drives the frame loop. It returns when the loop is idle, so a script
    // needs `run` between a move and a `place` or `roll`, which refuse while the match is busy.
    world_->loop.RunUntilIdle();
    return {};
}

std::string Console::Board(const Args&) {
    if (!world_) return "no players yet (use players first)";
    PrintBoard(out_, world_->match.control.state());
    return {};
}

std::string Console::Cell(const Args& args) {
    int cell = 0;
    if (!world_) return "no players yet (use players first)";
    // The checked range is what keeps the index into roads within the board.
    if (auto e = ParseRange(args[1], 0, core::kBoardCells - 1, "cell", cell); !e.empty()) return e;
    out_ << "cell " << cell << ' ' << world_->match.board.board.roads[cell].numberOfChess() << '\n';
    return {};
}

// Answers a what-if question: the dice number is set on a copy of the state, so the running match
// keeps its own. A "false" is an answer, not an error, and does not fail the line.
std::string Console::CanMove(const Args& args) {
    core::PlayerColor c = 0;
    int cell = 0, n = 0;
    core::Match* match = world_ ? &world_->match : nullptr;
    if (auto e = InPlay(match, args[1], c); !e.empty()) return e;
    if (auto e = ParseRange(args[2], -1, core::kBoardCells - 1, "cell", cell); !e.empty()) return e;
    if (auto e = ParseRange(args[3], 1, 6, "dice number", n); !e.empty()) return e;
    // The airport's answer depends on the colour's dice number: use n for it.
    core::MatchState asked = match->control.state();
    asked.dice[c] = static_cast<std::int8_t>(n);
    // The rule comes from config_ as it stands now, and the count passed is what the state reports
    // for the colour on that cell.
    const bool can =
        core::canMoveChessOn(asked, config_.rule(), c, cell, asked.hasNumberOfChess(c, cell), n);
    out_ << (can ? "true" : "false") << '\n';
    return {};
}

std::string Console::Messages(const Args&) {
    if (world_) {
        for (const std::string& key : world_->hud.shown)
            out_ << "message " << key << '\n';
        // Cleared after printing, so each call shows only what came since the last. Without a
        // world the answer is just `end`, so a reader waiting for that line is not left hanging.
        world_->hud.shown.clear();
    }
    out_ << "end\n";
    return {};
}

}  // namespace skyrace::app

namespace skyrace::app {

std::string Console::Ai(const Args& args) {
    core::PlayerColor c = 0;
    core::Match* match = world_ ? &world_->match : nullptr;
    if (auto e = InPlay(match, args[1], c); !e.empty()) return e;
    // A dice number of 0 counts as not rolled, and the computer player is not asked without one.
    if (match->control.playerDiceNumber(c) == 0)
        return "no dice number for " + Str(args[1]) + " (use roll first)";
    out_ << "ai " << match->control.AIFindChessLocation(c) << '\n';
    return {};
}

std::string Console::Seed(const Args& args) {
    std::uint64_t seed = 0;
    if (!platform::ParseDecimal(args[1], seed)) {
        return "seed must be a non-negative integer: " + Str(args[1]);
    }
    // Kept for the next `players`, which seeds its world from it. A world that already exists also
    // restarts its generator from this seed, with the board left as it is.
    seed_ = seed;
    if (world_) world_->random = platform::SeededRandom(seed);
    return {};
}

}  // namespace skyrace::app
