#pragma once
// A run mode of the one executable: it adds its subcommand or options to the command line and
// says, after parsing, whether the user chose it and which of its options the user gave, so
// that options meant for another mode are refused instead of ignored.
#include <CLI/CLI.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace skyrace::app {

struct Mode {
    std::string name;                    // how messages name it: "--headless", "bench", ...
    std::function<bool()> chosen;        // true when the parsed command line asks for this mode
    std::function<int()> run;            // runs it; the result is the exit status
    std::function<std::string()> given;  // its first option or subcommand given, "" if none
    std::string prefix;                  // how its messages begin: "skyrace bench", "skyrace"
    bool matchOptions = false;           // it reads the shared match options (kMatchGroup)
    bool networkOptions = false;         // it reads --port, --broadcast and --name (kNetworkGroup)
};

using Modes = std::vector<Mode>;

struct MatchArgs;
struct NetworkArgs;

void AddConsoleMode(CLI::App& cli, Modes& modes);
void AddWireMode(CLI::App& cli, Modes& modes);
void AddHeadlessMode(CLI::App& cli, Modes& modes, std::shared_ptr<const MatchArgs> matchArgs,
                     std::shared_ptr<const NetworkArgs> networkArgs);
void AddBenchMode(CLI::App& cli, Modes& modes);
void AddTournamentMode(CLI::App& cli, Modes& modes);
void AddWindowMode(CLI::App& cli, Modes& modes, std::shared_ptr<const MatchArgs> matchArgs,
                   std::shared_ptr<const NetworkArgs> networkArgs);

}  // namespace skyrace::app
