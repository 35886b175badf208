// The window library: the program links no window, graphics or sound library, its headless
// modes never load one, the window modes do (through libskyrace_window.so), and a missing or
// broken window library ends a window mode with the loader's reason while the rest still works.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::app {
namespace {

using test_support::RunCommand;
using test_support::RunProgram;
using test_support::RunShell;
using test_support::ScratchDir;

/// File names of the libraries the window brings: SDL and its mixer, fonts and codecs, GL,
/// the display and sound servers' client libraries.
const std::regex kWindowLibraries(R"(SDL|libGL|libEGL|epoxy|X11|xcb|wayland|asound|pulse|drm)");

/// Shell text that runs the program in `dir` with its data folder there, so nothing it writes
/// lands outside the test's own folder.
std::string InFolder(const ScratchDir& dir) {
    return "cd '" + dir.path().string() + "' && XDG_DATA_HOME=.";
}

TEST(WindowLibrary, ProgramLinksNoWindowLibrary) {
    int status = -1;
    const std::string output =
        RunShell(std::string("readelf -d '") + SKYRACE_BINARY + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << output;
    std::istringstream lines(output);
    int needed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(NEEDED)") == std::string::npos) continue;
        ++needed;
        EXPECT_FALSE(std::regex_search(line, kWindowLibraries)) << line;
    }
    EXPECT_GT(needed, 0) << "no NEEDED entries read:\n" << output;
}

struct ModeCase {
    const char* name;
    std::string arguments;
    bool loadsWindow;
};

class ModeLibraries : public ::testing::TestWithParam<ModeCase> {};

// LD_DEBUG=files has the dynamic loader report every library it maps, dlopen'd ones included.
// The libraries of every process in the run count: a helper process must not bring them either.
TEST_P(ModeLibraries, LoadTheWindowLibrariesOnlyForAWindow) {
    const ModeCase& c = GetParam();
    ScratchDir dir;
    int status = -1;
    const std::string output =
        RunCommand(c.arguments + " </dev/null", &status, InFolder(dir) + " LD_DEBUG=files");
    ASSERT_EQ(status, 0) << output.substr(0, 4000);
    std::istringstream lines(output);
    int mappedForProgram = 0;  // the timeout command that runs the program is traced as well
    bool window = false;
    bool libraryOpened = false;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t file = line.find("file=");
        const bool loaded = line.find("needed by") != std::string::npos ||
                            line.find("dynamically loaded by") != std::string::npos;
        if (file == std::string::npos || !loaded) continue;
        if (line.find(std::string("needed by ") + SKYRACE_BINARY) != std::string::npos) {
            ++mappedForProgram;
        }
        const std::string name = line.substr(file, line.find(' ', file) - file);
        window = window || std::regex_search(name, kWindowLibraries);
        libraryOpened = libraryOpened || name.find("libskyrace_window.so") != std::string::npos;
        if (!c.loadsWindow) {
            EXPECT_FALSE(std::regex_search(name, kWindowLibraries)) << line;
        }
    }
    EXPECT_GT(mappedForProgram, 0) << "the loader reported no libraries of the program";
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
// an empty file, or a library one of whose dependencies cannot be found. Usage mistakes are still
// usage mistakes (status 2) there.
TEST_P(MissingWindowLibrary, WindowModesSayWhyAndOtherModesStillRun) {
    const MissingCase& c = GetParam();
    ScratchDir dir;
    const std::filesystem::path program = dir / "skyrace";
    std::filesystem::copy_file(SKYRACE_BINARY, program);
    const std::filesystem::path library = dir / "libskyrace_window.so";
    if (c.library != nullptr && *c.library == '\0') std::ofstream{library};
    if (c.library != nullptr && *c.library != '\0') std::filesystem::copy_file(c.library, library);

    int status = -1;
    const std::string shot =
        RunProgram(program.string(), "--screenshot shot.png", &status, InFolder(dir));
    EXPECT_EQ(status, 1);
    EXPECT_NE(shot.find("cannot load the window library " + library.string() + ": "),
              std::string::npos)
        << shot;
    EXPECT_NE(shot.find(c.reason), std::string::npos) << shot;
    EXPECT_FALSE(std::filesystem::exists(dir / "shot.png"));

    // Usage mistakes in the window options are found before the library is looked for.
    for (const std::string option : {"--size 64x", "--theme 9"}) {
        const std::string usage =
            RunProgram(program.string(), "--screenshot shot.png " + option, &status, InFolder(dir));
        EXPECT_EQ(status, 2) << option << ": " << usage;
        EXPECT_NE(usage.find(option.substr(0, option.find(' '))), std::string::npos) << usage;
        EXPECT_EQ(usage.find("window library"), std::string::npos) << usage;
    }

    const std::string headless = RunProgram(
        program.string(), "--headless --seed 1 --players ai,ai,ai,ai", &status, InFolder(dir));
    EXPECT_EQ(status, 0) << headless.substr(0, 2000);
    EXPECT_NE(headless.find("\nhash "), std::string::npos);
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
