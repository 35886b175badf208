#pragma once
// Runs the skyrace program (or a copy of it, or another tool) through the shell the way a user
// would, for the tests of its command line in every test program.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace skyrace::test_support {

/// Runs a shell command line and returns what it writes to standard output; stores the exit
/// status in `*status` (-1 when a signal ended it).
inline std::string RunShell(const std::string& line, int* status) {
    FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    const int rc = pipe != nullptr ? pclose(pipe) : -1;
    *status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return out;
}

/// Runs `[prefix] program <args>` with standard error folded into the returned output and stores
/// the exit status in `*status` (-1 when a signal ended it). `prefix` is shell text run first
/// (limits, traps, a change of folder). A run that would hang, such as a window opened by
/// mistake, ends after 30 s with status 124.
inline std::string RunProgram(const std::string& program, const std::string& args, int* status,
                              const std::string& prefix = "") {
    return RunShell(prefix + " timeout 30 '" + program + "' " + args + " 2>&1", status);
}

/// RunProgram for the skyrace program of this build.
inline std::string RunCommand(const std::string& args, int* status,
                              const std::string& prefix = "") {
    return RunProgram(SKYRACE_BINARY, args, status, prefix);
}

}  // namespace skyrace::test_support
