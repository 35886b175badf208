#pragma once
// Runs the skyrace program through the shell the way a user would, for the tests of its command
// line in every test program.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace skyrace::test_support {

/// Runs `[prefix] skyrace <args>` with standard error folded into the returned output and stores
/// the exit status in `*status` (-1 when a signal ended it). `prefix` is shell text run first
/// (limits, traps). A run that would hang, such as a window opened by mistake, ends after 30 s
/// with status 124.
inline std::string RunCommand(const std::string& args, int* status,
                              const std::string& prefix = "") {
    const std::string command =
        prefix + " timeout 30 '" + std::string(SKYRACE_BINARY) + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    const int rc = pipe != nullptr ? pclose(pipe) : -1;
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

}  // namespace skyrace::test_support
