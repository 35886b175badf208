// `skyrace --headless [options]`: one match on virtual time, one event per line on stdout.
#include <iostream>
#include <memory>

#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/headless_match.hpp"
#include "app/match_args.hpp"
#include "app/match_preferences.hpp"
#include "app/mode.hpp"
#include "net/unicode.hpp"

namespace skyrace::app {

namespace {

/// The options of the headless mode itself; the match options are shared with the window.
struct HeadlessArgs {
    bool headless = false;
    bool realtime = false;
    bool board = false;
};

int RunHeadless(const HeadlessArgs& args, const MatchArgs& matchArgs) {
    HeadlessOptions options;
    if (std::string error = ToOptions(matchArgs, options); !error.empty()) {
        std::cerr << "skyrace --headless: " << net::Escaped(error) << '\n';
        return kUsageError;
    }
    options.realtime = args.realtime;
    const auto prefs = OpenMatchPreferences(matchArgs.dataDir, options.rule >= 2);
    HeadlessMatch match(options, *prefs, [](std::string_view line) { std::cout << line << '\n'; });
    match.lines().Seed(options.seed);
    if (!match.Run()) {
        std::cerr << "skyrace --headless: the match did not end\n";
        return 1;
    }
    const core::MatchState& state = match.match().control.state();
    match.lines().GameOver(state);
    if (args.board) PrintBoard(std::cout, state);
    match.lines().Hash(state);
    return 0;
}

}  // namespace

void AddHeadlessMode(CLI::App& cli, Modes& modes, std::shared_ptr<const MatchArgs> matchArgs) {
    auto a = std::make_shared<HeadlessArgs>();
    CLI::Option* flag = cli.add_flag("--headless", a->headless,
                                     "Play one match without a display, printing its events");
    const std::string g = "Headless match";
    cli.add_flag("--realtime", a->realtime, "Pace the match on the wall clock")->group(g);
    cli.add_flag("--board", a->board, "Print the final board before the hash line")->group(g);
    modes.push_back(Mode{
        "--headless", [a] { return a->headless; },
        [a, matchArgs] { return RunHeadless(*a, *matchArgs); },
        [&cli, flag, g] { return flag->count() > 0 ? flag->get_name() : FirstGivenIn(cli, g); },
        "skyrace --headless", true});
}

}  // namespace skyrace::app
