// `skyrace --headless [options]`: one match on virtual time, one event per line on stdout.
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/headless_match.hpp"
#include "app/headless_network.hpp"
#include "app/match_args.hpp"
#include "app/match_preferences.hpp"
#include "app/match_record_file.hpp"
#include "app/match_replay.hpp"
#include "app/mode.hpp"
#include "app/network_args.hpp"
#include "net/unicode.hpp"
#include "platform/decimal.hpp"
#include "platform/memory_preferences.hpp"

namespace skyrace::app {

namespace {

/// The options of the headless mode itself; the match options are shared with the window.
struct HeadlessArgs {
    bool headless = false;
    bool realtime = false;
    std::string speed;
    bool board = false;
};

/// The fastest pace: far beyond it a paced match is an unpaced one that sleeps.
constexpr double kMaxSpeed = 10000;

/// The pace of the match (0: as fast as it can) from `--speed` and `--realtime`; an error text
/// or "". `--realtime` is `--speed 1`, so both together are refused unless the speed is 1.
std::string ToSpeed(const HeadlessArgs& args, double& speed) {
    speed = args.realtime ? 1 : 0;
    if (args.speed.empty()) return {};
    if (!platform::ParseDecimalFraction(args.speed, speed) || speed <= 0 || speed > kMaxSpeed) {
        return "--speed must be a decimal number above 0 and at most 10000, such as 0.5 or 8";
    }
    if (args.realtime && speed != 1) return "--realtime is --speed 1: give one of them";
    return {};
}

int Refuse(const std::string& error) {
    std::cerr << "skyrace --headless: " << net::Escaped(error) << '\n';
    return kUsageError;
}

void PrintLine(std::string_view line) {
    std::cout << line << '\n';
}

/// A paced match is watched while it runs: each line goes out at once, also into a pipe.
void PrintLineNow(std::string_view line) {
    std::cout << line << '\n';
    std::cout.flush();
}

/// Plays the match to its end and prints the end lines; the seed line first unless the seed is
/// not the match's own (`seed` empty: the replay of a network device's record).
int Finish(HeadlessMatch& match, std::optional<std::uint64_t> seed, const HeadlessArgs& args) {
    if (seed) match.lines().Seed(*seed);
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

/// `--replay FILE`: the recorded match again, checked order by order against the record. The
/// replay of a network device's record prints that device's lines but its `net` lines: no
/// `seed` line (a joined device never knew the seed) and no `message` lines (the messages
/// differed from device to device).
int RunReplay(const HeadlessArgs& args, const std::string& path) {
    std::string error;
    const auto record = ReadRecordFile(path, core::RecordRead::Whole, error);
    if (!record) return Refuse(error);
    const bool network = record->source == core::RecordSource::Network;
    HeadlessMatch match(record->config, record->seed, [network](std::string_view line) {
        if (!network || !line.starts_with("message ")) PrintLine(line);
    });
    ReplayCheck check(*record);
    PrepareReplay(match, *record, check);
    const int status = Finish(match, network ? std::nullopt : std::optional(record->seed), args);
    if (const auto fault = check.Fault()) return Refuse(RecordErrorText(path, *fault));
    return status;
}

/// `--host` or `--join`: one device of a network match. A joined device plays the host's match
/// options, so it takes none of its own (`matchOption` is the first one given but `--record`
/// and `--replay`, or "").
int RunNetwork(const HeadlessArgs& args, const MatchArgs& matchArgs, const NetworkOptions& network,
               const std::string& matchOption) {
    HeadlessOptions options;
    std::string error;
    if (network.role == NetworkOptions::Role::Join && !matchOption.empty())
        error = matchOption + " belongs to the host: a joined device plays the host's match";
    if (error.empty()) error = ToOptions(matchArgs, options);
    if (error.empty()) error = ToSpeed(args, options.speed);
    if (error.empty() && !options.replay.empty())
        error = "--replay plays a record back on this device alone, not with --host or --join";
    const bool anyHuman = std::find(options.players.begin(), options.players.end(),
                                    core::PlayerType::Human) != options.players.end();
    if (error.empty() && network.role == NetworkOptions::Role::Host && !anyHuman)
        error = "--host needs a human colour in --players: one seat for each";
    if (!error.empty()) return Refuse(error);
    const NetworkRunOptions run{.board = args.board, .speed = options.speed};
    if (network.role == NetworkOptions::Role::Join) {
        const platform::MemoryPreferences prefs;
        return RunNetworkMatch(network, options, prefs, run);
    }
    const auto prefs = OpenMatchPreferences(matchArgs.dataDir, options.rule >= 2);
    return RunNetworkMatch(network, options, *prefs, run);
}

int RunHeadless(const HeadlessArgs& args, const MatchArgs& matchArgs,
                const NetworkArgs& networkArgs, const std::string& matchOption) {
    NetworkOptions network;
    if (std::string error = ToNetworkOptions(networkArgs, network); !error.empty())
        return Refuse(error);
    if (network.role != NetworkOptions::Role::None)
        return RunNetwork(args, matchArgs, network, matchOption);
    HeadlessOptions options;
    std::string error = ToOptions(matchArgs, options);
    if (error.empty()) error = ToSpeed(args, options.speed);
    if (!error.empty()) return Refuse(error);
    if (!options.replay.empty()) return RunReplay(args, options.replay);
    const auto prefs = OpenMatchPreferences(matchArgs.dataDir, options.rule >= 2);
    HeadlessMatch match(options, *prefs, options.speed > 0 ? PrintLineNow : PrintLine);
    std::unique_ptr<RecordFile> record;
    if (!options.record.empty()) {
        std::string error;
        const core::MatchSetup& setup = match.setup();
        record = RecordFile::Create(options.record, setup.config, options.seed, setup.rollDice,
                                    setup.choiceRandom, false, error);
        if (record == nullptr) return Refuse(error);
        match.match().control.recorder = record.get();
    }
    const int status = Finish(match, options.seed, args);
    if (record != nullptr) {
        if (status == 0) record->Finish();
        if (!record->error().empty()) {
            std::cerr << "skyrace --headless: " << net::Escaped(record->error()) << '\n';
            return 1;
        }
    }
    return status;
}

}  // namespace

void AddHeadlessMode(CLI::App& cli, Modes& modes, std::shared_ptr<const MatchArgs> matchArgs,
                     std::shared_ptr<const NetworkArgs> networkArgs) {
    auto a = std::make_shared<HeadlessArgs>();
    CLI::Option* flag = cli.add_flag("--headless", a->headless,
                                     "Play one match without a display, printing its events");
    const std::string g = "Headless match";
    cli.add_flag("--realtime", a->realtime, "Pace the match on the wall clock (--speed 1)")
        ->group(g);
    cli.add_option("--speed", a->speed, "Pace the match at N times real time, e.g. 0.5 or 8")
        ->type_name("N")
        ->check(NotEmpty())
        ->group(g);
    cli.add_flag("--board", a->board, "Print the final board before the hash line")->group(g);
    modes.push_back(Mode{"--headless", [a] { return a->headless; },
                         [a, matchArgs, networkArgs, &cli] {
                             return RunHeadless(
                                 *a, *matchArgs, *networkArgs,
                                 FirstGivenIn(cli, kMatchGroup, {"--record", "--replay"}));
                         },
                         [&cli, flag, g] {
                             if (flag->count() > 0) return flag->get_name();
                             if (std::string option = FirstGivenIn(cli, g); !option.empty())
                                 return option;
                             // The window takes the other network options; these two are ours.
                             for (const char* name : {"--host", "--join"}) {
                                 if (cli.count(name) > 0) return std::string(name);
                             }
                             return std::string();
                         },
                         "skyrace --headless", true, true});
}

}  // namespace skyrace::app
