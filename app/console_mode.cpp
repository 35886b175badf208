// `skyrace console [FILE]`: the scenario console on standard input or a file.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/mode.hpp"
#include "net/unicode.hpp"
#include "platform/memory_preferences.hpp"

namespace skyrace::app {

void AddConsoleMode(CLI::App& cli, Modes& modes) {
    auto file = std::make_shared<std::string>();
    CLI::App* sub = cli.add_subcommand(
        "console", "Scenario console for the match core: commands on stdin or from FILE");
    sub->add_option("file", *file, "Read commands from this file instead of standard input")
        ->check(NotEmpty());
    modes.push_back(Mode{"console", [sub] { return sub->parsed(); },
                         [file] {
                             // A fresh store: user rule slots read as unsaved (set A / set B).
                             platform::MemoryPreferences prefs;
                             Console console(std::cout, prefs);
                             if (file->empty()) return console.Run(std::cin);
                             // A directory opens and reads as empty, and a device such as
                             // /dev/zero never ends a line: both would pass for a script.
                             std::error_code ec;
                             if (!std::filesystem::is_regular_file(*file, ec) &&
                                 std::filesystem::exists(*file, ec)) {
                                 std::cerr << "skyrace console: " << net::Escaped(*file)
                                           << " is not a regular file\n";
                                 return 2;
                             }
                             std::ifstream in(*file);
                             if (!in) {
                                 std::cerr << "skyrace console: cannot open " << net::Escaped(*file)
                                           << '\n';
                                 return 2;
                             }
                             return console.Run(in);
                         },
                         [sub] { return NameIfParsed(*sub); }, "skyrace console"});
}

}  // namespace skyrace::app
