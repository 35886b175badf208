#pragma once
// Runs the program under test with a command line and collects what it prints on standard
// output and standard error, for the tests of its command-line modes.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace skyrace::app::testing {

/// `skyrace <args>` through the shell (so `args` may redirect standard input); `*status` is
/// the exit status, or -1 when the program did not exit normally.
inline std::string RunCommand(const std::string& args, int* status) {
    const std::string command = std::string(SKYRACE_BINARY) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    const int rc = pipe != nullptr ? pclose(pipe) : -1;
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

}  // namespace skyrace::app::testing
