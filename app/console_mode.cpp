// `skyrace console [FILE]`: the scenario console on standard input or a file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/command_line.hpp"
#include "app/console.hpp"
#include "app/mode.hpp"
#include "net/unicode.hpp"
#include "platform/memory_preferences.hpp"

namespace skyrace::app {

namespace {

/// Reads the console's input from a file descriptor, naming the system's reason for a failure.
Console::Read ReadFrom(int fd) {
    return [fd](char* buffer, std::size_t size, std::string& error) -> std::ptrdiff_t {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, size);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return -1;
        }
    };
}

/// Runs the console on `file`, or on standard input when it is empty (not given).
int RunConsole(const std::string& file) {
    // A fresh store: user rule slots read as unsaved (set A / set B).
    platform::MemoryPreferences prefs;
    Console console(std::cout, prefs);
    std::string why;
    if (file.empty()) {
        const int status = console.Run(ReadFrom(STDIN_FILENO), why);
        if (status == Console::kReadError) {
            std::cerr << "skyrace console: cannot read standard input: " << why << '\n';
        }
        return status;
    }
    // A directory opens and reads as empty, and a device such as /dev/zero never ends a line:
    // both would pass for a script.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec) && std::filesystem::exists(file, ec)) {
        std::cerr << "skyrace console: " << net::Escaped(file) << " is not a regular file\n";
        return 2;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::cerr << "skyrace console: cannot open " << net::Escaped(file) << '\n';
        return 2;
    }
    const int status = console.Run(ReadFrom(fd), why);
    ::close(fd);
    if (status == Console::kReadError) {
        std::cerr << "skyrace console: cannot read " << net::Escaped(file) << ": " << why << '\n';
    }
    return status;
}

}  // namespace

void AddConsoleMode(CLI::App& cli, Modes& modes) {
    auto file = std::make_shared<std::string>();
    CLI::App* sub = cli.add_subcommand(
        "console", "Scenario console for the match core: commands on stdin or from FILE");
    sub->add_option("file", *file, "Read commands from this file instead of standard input")
        ->check(NotEmpty());
    modes.push_back(Mode{"console", [sub] { return sub->parsed(); },
                         [file] { return RunConsole(*file); }, [sub] { return NameIfParsed(*sub); },
                         "skyrace console"});
}

}  // namespace skyrace::app
