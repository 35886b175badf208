// `skyrace --headless [options]`: one match on virtual time, one event per line on stdout.
#include <iostream>
#include <memory>

#include "app/command_line.hpp"
#include "app/headless_match.hpp"
#include "app/match_args.hpp"
#include "app/match_preferences.hpp"
#include "app/mode.hpp"

namespace skyrace::app {

namespace {

/// The options of the headless mode itself; the match options are shared with the window.
struct HeadlessArgs {
    bool headless = false;
    bool realtime = false;
};

int RunHeadless(const HeadlessArgs& args, const MatchArgs& matchArgs) {
    HeadlessOptions options;
    if (std::string error = ToOptions(matchArgs, options); !error.empty()) {
        std::cerr << "skyrace --headless: " << error << '\n';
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
    match.lines().GameOver(match.match().control.state());
    return 0;
}

}  // namespace

void AddHeadlessMode(CLI::App& cli, Modes& modes, std::shared_ptr<const MatchArgs> matchArgs) {
    auto a = std::make_shared<HeadlessArgs>();
    CLI::Option* flag = cli.add_flag("--headless", a->headless,
                                     "Play one match without a display, printing its events");
    const std::string g = "Headless match";
    cli.add_flag("--realtime", a->realtime, "Pace the match on the wall clock")->group(g);
    modes.push_back(Mode{
        "--headless", [a] { return a->headless; },
        [a, matchArgs] { return RunHeadless(*a, *matchArgs); },
        [&cli, flag, g] { return flag->count() > 0 ? flag->get_name() : FirstGivenIn(cli, g); }});
}

}  // namespace skyrace::app
