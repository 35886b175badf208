#pragma once
// A run mode of the one executable: it adds its subcommand or options to the command line and
// says, after parsing, whether the user chose it.
#include <CLI/CLI.hpp>

#include <functional>
#include <vector>

namespace skyrace::app {

struct Mode {
    std::function<bool()> chosen;  // true when the parsed command line asks for this mode
    std::function<int()> run;      // runs it; the result is the exit status
};

using Modes = std::vector<Mode>;

void AddConsoleMode(CLI::App& cli, Modes& modes);
void AddWireMode(CLI::App& cli, Modes& modes);
void AddHeadlessMode(CLI::App& cli, Modes& modes);
void AddBenchMode(CLI::App& cli, Modes& modes);
void AddWindowMode(CLI::App& cli, Modes& modes);

}  // namespace skyrace::app
