// `skyrace --headless [options]`: one match on virtual time, one event per line on stdout.
#include <iostream>
#include <memory>
#include <random>

#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/headless_match.hpp"
#include "app/mode.hpp"
#include "net/unicode.hpp"
#include "platform/desktop/data_dir.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"

namespace skyrace::app {

namespace {

struct HeadlessArgs {
    bool headless = false;
    std::string players = "human,ai,ai,ai";
    std::string levels = "mid,mid,mid,mid";
    std::string rule = "0";
    std::vector<std::string> sets;
    bool autoRoll = false;
    bool autoMove = false;
    bool confirm = false;
    std::string seed;
    std::string dice;
    bool realtime = false;
    bool board = false;
    std::string dataDir;
};

/// Turns the command line into match options; returns an error text or "".
std::string ToOptions(const HeadlessArgs& a, HeadlessOptions& o) {
    const auto players = SplitList(a.players);
    if (players.size() != 4) return "--players needs four entries (Red,Green,Blue,Yellow)";
    int taking = 0;
    for (int c = 0; c < 4; ++c) {
        const auto type = core::PlayerTypeFromName(players[c]);
        if (!type) return "--players: unknown player type '" + players[c] + "' (human, ai or none)";
        o.players[c] = *type;
        taking += o.players[c] != core::PlayerType::None ? 1 : 0;
    }
    if (taking < 2) return "--players: at least two colours must play";
    const auto levels = SplitList(a.levels);
    if (levels.size() != 4) return "--levels needs four entries (Red,Green,Blue,Yellow)";
    for (int c = 0; c < 4; ++c) {
        const auto level = core::AILevelFromName(levels[c]);
        if (!level) return "--levels: unknown level '" + levels[c] + "' (low, mid or high)";
        o.levels[c] = *level;
    }
    if (!ParseDecimal(a.rule, o.rule) || o.rule < 0 || o.rule > 3) return "--rule must be 0..3";
    core::GameRule probe;
    for (const std::string& s : a.sets) {
        const std::size_t eq = s.find('=');
        int value = 0;
        if (eq == std::string::npos || !ParseDecimal(std::string_view(s).substr(eq + 1), value)) {
            return "--set needs field=value with an integer value: " + s;
        }
        const std::string field = s.substr(0, eq);
        if (std::string e = probe.SetByName(field, value); !e.empty()) return "--set: " + e;
        o.sets.emplace_back(field, value);
    }
    o.autoRoll = a.autoRoll;
    o.autoMove = a.autoMove;
    o.confirm = a.confirm;
    if (a.seed.empty()) {
        o.seed =
            (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    } else if (std::string e = ParseSeed(a.seed, o.seed); !e.empty()) {
        return e;
    }
    if (!a.dice.empty()) {
        for (const std::string& d : SplitList(a.dice)) {
            int n = 0;
            if (!ParseDecimal(std::string_view(d), n) || n < 1 || n > 6) {
                return "--dice: each number must be 1..6, got '" + d + "'";
            }
            o.dice.push_back(n);
        }
    }
    o.realtime = a.realtime;
    return {};
}

int RunHeadless(const HeadlessArgs& args) {
    HeadlessOptions options;
    if (std::string error = ToOptions(args, options); !error.empty()) {
        std::cerr << "skyrace --headless: " << net::Escaped(error) << '\n';
        return kUsageError;
    }
    std::unique_ptr<platform::Preferences> prefs;
    if (args.dataDir.empty() && options.rule < 2) {
        prefs = std::make_unique<platform::MemoryPreferences>();  // slots 0 and 1 need no store
    } else {
        const std::filesystem::path dir =
            args.dataDir.empty() ? platform::DefaultDataDir() : std::filesystem::path(args.dataDir);
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        // No data folder: the empty path keeps the preferences in memory, never in the folder
        // the program was started from.
        prefs = std::make_unique<platform::SqlitePreferences>(
            dir.empty() ? dir : dir / platform::SqlitePreferences::kFileName);
    }
    std::cout << "seed " << options.seed << '\n';
    HeadlessMatch match(options, *prefs, [](std::string_view line) { std::cout << line << '\n'; });
    if (!match.Run()) {
        std::cerr << "skyrace --headless: the match did not end\n";
        return 1;
    }
    std::cout << "gameover";
    for (core::PlayerColor c : match.finishingOrder())
        std::cout << ' ' << core::kColorLabel[c];
    std::cout << '\n';
    if (args.board) PrintBoard(std::cout, match.match().control.state());
    std::cout << "hash " << HashText(match.hash()) << '\n';
    return 0;
}

}  // namespace

void AddHeadlessMode(CLI::App& cli, Modes& modes) {
    auto a = std::make_shared<HeadlessArgs>();
    CLI::Option* flag = cli.add_flag("--headless", a->headless,
                                     "Play one match without a display, printing its events");
    const std::string g = "Headless match";
    cli.add_option("--players", a->players, "Red,Green,Blue,Yellow: human, ai or none")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--levels", a->levels, "Computer strengths: low, mid or high for each colour")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--rule", a->rule, "Rule slot 0..3")
        ->type_name("INT")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--set", a->sets, "field=value of the rule set or a play option (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(NotEmpty())
        ->group(g);
    cli.add_flag("--auto-roll", a->autoRoll, "Dice stop by themselves")->group(g);
    cli.add_flag("--auto-move", a->autoMove, "A person's last piece moves by itself")->group(g);
    cli.add_flag("--confirm", a->confirm, "A single picked piece also waits for confirmation")
        ->group(g);
    cli.add_option("--seed", a->seed, "Random seed (default: random, printed)")
        ->type_name("UINT")
        ->check(NotEmpty())
        ->group(g);
    cli.add_option("--dice", a->dice, "Dice numbers to roll first, e.g. 6,6,3")
        ->check(NotEmpty())
        ->group(g);
    cli.add_flag("--realtime", a->realtime, "Pace the match on the wall clock")->group(g);
    cli.add_flag("--board", a->board, "Print the final board before the hash line")->group(g);
    cli.add_option("--data-dir", a->dataDir, "Folder of the stored preferences")
        ->check(NotEmpty())
        ->group(g);
    modes.push_back(Mode{
        "--headless", [a] { return a->headless; }, [a] { return RunHeadless(*a); },
        [&cli, flag, g] { return flag->count() > 0 ? flag->get_name() : FirstGivenIn(cli, g); },
        "skyrace --headless"});
}

}  // namespace skyrace::app
