// The one executable: the game, the scenario console and the developer modes.
#include <CLI/CLI.hpp>

#include <iostream>

#include "app/mode.hpp"
#include "platform/desktop/spdlog_log_sink.hpp"
#include "platform/log.hpp"
#include "skyrace_version.hpp"

int main(int argc, char** argv) {
    // Errors and notices go to standard error, never into the output of a mode.
    skyrace::platform::SpdlogLogSink logSink;
    skyrace::platform::ScopedLogSink logScope(logSink);
    CLI::App cli{"Skyrace: a race board game for up to four colours."};
    cli.set_version_flag("--version", "skyrace " SKYRACE_VERSION);
    cli.require_subcommand(0, 1);

    skyrace::app::Modes modes;
    skyrace::app::AddConsoleMode(cli, modes);
    skyrace::app::AddWireMode(cli, modes);
    skyrace::app::AddHeadlessMode(cli, modes);
    skyrace::app::AddBenchMode(cli, modes);
    skyrace::app::AddWindowMode(cli, modes);

    CLI11_PARSE(cli, argc, argv);
    for (const auto& mode : modes) {
        if (mode.chosen()) return mode.run();
    }
    std::cout << cli.help();
    return 0;
}
