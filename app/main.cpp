// The one executable: the game, the scenario console and the developer modes.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "app/command_line.hpp"
#include "app/match_args.hpp"
#include "app/mode.hpp"
#include "app/network_args.hpp"
#include "app/standard_output.hpp"
#include "net/unicode.hpp"
#include "platform/desktop/spdlog_log_sink.hpp"
#include "platform/log.hpp"
#include "skyrace_version.hpp"

namespace {

/// Why the command line mixes modes (an option of one mode with another mode), or "".
std::string MixedModes(const CLI::App& cli, const skyrace::app::Modes& modes,
                       const skyrace::app::Mode& chosen) {
    if (!chosen.matchOptions) {
        const std::string option = skyrace::app::FirstGivenIn(cli, skyrace::app::kMatchGroup);
        if (!option.empty()) {
            return option + " belongs to --headless and --match and is not an option of " +
                   chosen.name;
        }
    }
    if (!chosen.networkOptions) {
        const std::string option = skyrace::app::FirstGivenIn(cli, skyrace::app::kNetworkGroup);
        if (!option.empty()) {
            return option + " belongs to --headless and the game window and is not an option of " +
                   chosen.name;
        }
    }
    for (const auto& mode : modes) {
        if (&mode == &chosen) continue;
        const std::string option = mode.given();
        if (option.empty()) continue;
        if (option == mode.name) return option + " cannot be combined with " + chosen.name;
        return option + " belongs to " + mode.name + " and is not an option of " + chosen.name;
    }
    return {};
}

/// Parses the command line and runs the mode it chooses; returns the exit status.
int Run(int argc, char** argv) {
    // Errors and notices go to standard error, never into the output of a mode.
    skyrace::platform::SpdlogLogSink logSink;
    skyrace::platform::ScopedLogSink logScope(logSink);
    CLI::App cli{"Skyrace: a race board game for up to four colours."};
    // A flag takes no value: `--auto-roll=2` is a mistake, not a way to say yes.
    cli.option_defaults()->disable_flag_override();
    cli.set_version_flag("--version", "skyrace " SKYRACE_VERSION);
    cli.require_subcommand(0, 1);

    skyrace::app::Modes modes;
    skyrace::app::AddConsoleMode(cli, modes);
    skyrace::app::AddWireMode(cli, modes);
    // The match options serve both the headless match and the window's match.
    const auto matchArgs = skyrace::app::AddMatchOptions(cli);
    // So do the network options (the window takes them as the headless match does).
    const auto networkArgs = skyrace::app::AddNetworkOptions(cli);
    skyrace::app::AddHeadlessMode(cli, modes, matchArgs, networkArgs);
    skyrace::app::AddBenchMode(cli, modes);
    skyrace::app::AddTournamentMode(cli, modes);
    skyrace::app::AddWindowMode(cli, modes, matchArgs, networkArgs);

    // The parser's messages begin as the other messages of their mode do ("skyrace bench: ",
    // "skyrace --headless: ").
    cli.failure_message([](const CLI::App* app, const CLI::Error& e) {
        std::string prefix = "skyrace";
        if (const auto parsed = app->get_subcommands(); !parsed.empty()) {
            prefix += " " + parsed.front()->get_name();
        } else if (app->count("--headless") > 0) {
            prefix += " --headless";
        } else if (app->count("--match") > 0) {
            prefix += " --match";
        }
        // The reason quotes what was typed: escaped, and the parser's hint line after it as it is.
        const std::string reason = e.what();
        return prefix + ": " + skyrace::net::Escaped(reason) +
               CLI::FailureMessage::simple(app, e).substr(reason.size());
    });
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end here too, with status 0; everything else is a usage mistake.
        return cli.exit(e) == 0 ? 0 : skyrace::app::kUsageError;
    }
    for (const auto& mode : modes) {
        if (!mode.chosen()) continue;
        if (const std::string mixed = MixedModes(cli, modes, mode); !mixed.empty()) {
            std::cerr << mode.prefix << ": " << mixed << '\n';
            return skyrace::app::kUsageError;
        }
        return mode.run();
    }
    std::cout << cli.help();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Whatever a mode prints (help and version too) must reach standard output, or the run fails.
    skyrace::app::StandardOutput output;
    return output.Finish(Run(argc, argv));
}
