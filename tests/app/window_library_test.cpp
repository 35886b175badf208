// The window library: the program links no window, graphics or sound library, its headless
// modes never load one, the window modes do (through libskyrace_window.so), and a missing or
// broken window library ends a window mode with the loader's reason while the rest still works.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/platform/scratch_dir.hpp"

namespace skyrace::app {
namespace {

using platform::testing::ScratchDir;

/// File names of the libraries the window brings: SDL and its mixer, fonts and codecs, GL,
/// the display and sound servers' client libraries.
const std::regex kWindowLibraries(R"(SDL|libGL|libEGL|epoxy|X11|xcb|wayland|asound|pulse|drm)");

struct ShellRun {
    int status = -1;
    std::string output;  // stdout and stderr
};

/// Runs a shell command in `dir` with its output (both streams) captured in a file there.
ShellRun RunShell(const ScratchDir& dir, const std::string& command) {
    const std::filesystem::path out = dir / "output.txt";
    const std::string line = "cd '" + dir.path().string() + "' && XDG_DATA_HOME=. " + command +
                             " >'" + out.string() + "' 2>&1";
    const int rc = std::system(line.c_str());
    ShellRun run;
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    return run;
}

TEST(WindowLibrary, ProgramLinksNoWindowLibrary) {
    ScratchDir dir;
    const ShellRun run = RunShell(dir, std::string("readelf -d '") + SKYRACE_BINARY + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    std::istringstream lines(run.output);
    int needed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(NEEDED)") == std::string::npos) continue;
        ++needed;
        EXPECT_FALSE(std::regex_search(line, kWindowLibraries)) << line;
    }
    EXPECT_GT(needed, 0) << "no NEEDED entries read:\n" << run.output;
}

struct ModeCase {
    const char* name;
    std::string arguments;
    bool loadsWindow;
};

class ModeLibraries : public ::testing::TestWithParam<ModeCase> {};

// LD_DEBUG=files has the dynamic loader report every library it maps, dlopen'd ones included.
TEST_P(ModeLibraries, LoadTheWindowLibrariesOnlyForAWindow) {
    const ModeCase& c = GetParam();
    ScratchDir dir;
    const ShellRun run = RunShell(
        dir, std::string("LD_DEBUG=files '") + SKYRACE_BINARY + "' " + c.arguments + " </dev/null");
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
    std::istringstream lines(run.output);
    int mapped = 0;
    bool window = false;
    bool libraryOpened = false;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t file = line.find("file=");
        const bool loaded = line.find("needed by") != std::string::npos ||
                            line.find("dynamically loaded by") != std::string::npos;
        if (file == std::string::npos || !loaded) continue;
        ++mapped;
        const std::string name = line.substr(file, line.find(' ', file) - file);
        window = window || std::regex_search(name, kWindowLibraries);
        libraryOpened = libraryOpened || name.find("libskyrace_window.so") != std::string::npos;
        if (!c.loadsWindow) {
            EXPECT_FALSE(std::regex_search(name, kWindowLibraries)) << line;
        }
    }
    EXPECT_GT(mapped, 0) << "the loader reported no libraries";
    EXPECT_EQ(window, c.loadsWindow);
    EXPECT_EQ(libraryOpened, c.loadsWindow);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeLibraries,
    ::testing::Values(ModeCase{"Headless", "--headless --seed 1 --players ai,ai,ai,ai", false},
                      ModeCase{"Bench", "bench --matches 1", false},
                      ModeCase{"Console", "console", false},
                      ModeCase{"Wire", "wire encode RpcShowMessage 1 Timeout 1", false},
                      ModeCase{"Screenshot", "--screenshot shot.png --size 64x48", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct MissingCase {
    const char* name;
    const char* library;  // copied as the window library; null: none; "" an empty file
    const char* reason;   // part of the loader's message
};

class MissingWindowLibrary : public ::testing::TestWithParam<MissingCase> {};

// A copy of the program in a folder of its own, without a usable window library beside it: none,
// an empty file, or a library one of whose dependencies cannot be found.
TEST_P(MissingWindowLibrary, WindowModesSayWhyAndOtherModesStillRun) {
    const MissingCase& c = GetParam();
    ScratchDir dir;
    const std::filesystem::path program = dir / "skyrace";
    std::filesystem::copy_file(SKYRACE_BINARY, program);
    const std::filesystem::path library = dir / "libskyrace_window.so";
    if (c.library != nullptr && *c.library == '\0') std::ofstream{library};
    if (c.library != nullptr && *c.library != '\0') std::filesystem::copy_file(c.library, library);

    std::string run = "'";
    run += program.string();
    run += "'";
    const ShellRun shot = RunShell(dir, run + " --screenshot shot.png");
    EXPECT_EQ(shot.status, 1);
    EXPECT_NE(shot.output.find("cannot load the window library " + library.string() + ": "),
              std::string::npos)
        << shot.output;
    EXPECT_NE(shot.output.find(c.reason), std::string::npos) << shot.output;
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));

    const ShellRun headless = RunShell(dir, run + " --headless --seed 1 --players ai,ai,ai,ai");
    EXPECT_EQ(headless.status, 0) << headless.output.substr(0, 2000);
    EXPECT_NE(headless.output.find("\nhash "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingWindowLibrary,
    ::testing::Values(MissingCase{"Absent", nullptr, "No such file or directory"},
                      MissingCase{"EmptyFile", "", "file too short"},
                      MissingCase{"DependencyMissing", SKYRACE_STUB_WINDOW,
                                  "libskyrace_test_needed.so: cannot open shared object file"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::app
