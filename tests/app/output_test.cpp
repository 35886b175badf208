// Standard output that cannot be written: every mode that prints says so on standard error and
// exits 1, instead of reporting success with its output lost or cut short.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::app {
namespace {

using test_support::RunShell;

struct OutputCase {
    const char* name;
    const char* before;    // shell text run first: limits, a pipe into the program
    const char* args;      // the program's arguments
    const char* redirect;  // where standard output goes; "DIR/" is the test's own folder
    const char* reason;    // what the system says
};

void PrintTo(const OutputCase& c, std::ostream* os) {
    *os << c.args << ' ' << c.redirect;
}

class UnwritableOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(UnwritableOutput, IsReportedWithStatusOne) {
    const OutputCase& c = GetParam();
    const test_support::ScratchDir dir;
    std::string redirect = c.redirect;
    if (const auto at = redirect.find("DIR/"); at != std::string::npos) {
        redirect.replace(at, 4, dir.path().string() + "/");
    }
    int status = 0;
    // Standard error goes to the test, standard output where the row says.
    const std::string err = RunShell(std::string(c.before) + " timeout 30 '" + SKYRACE_BINARY +
                                         "' " + c.args + " 2>&1 " + redirect,
                                     &status);
    EXPECT_EQ(err, std::string("skyrace: cannot write output: ") + c.reason + "\n");
    EXPECT_EQ(status, 1) << err;
}

constexpr const char* kMatch = "--headless --seed 3 --players ai,ai,none,none";
constexpr const char* kScript = "printf 'players ai ai none none\\nboard\\n' |";
constexpr const char* kFull = "No space left on device";
constexpr const char* kClosed = "Bad file descriptor";

INSTANTIATE_TEST_SUITE_P(
    Modes, UnwritableOutput,
    ::testing::Values(
        OutputCase{"HeadlessOnAFullDevice", "", kMatch, ">/dev/full", kFull},
        OutputCase{"BenchOnAFullDevice", "", "bench --matches 1", ">/dev/full", kFull},
        OutputCase{"ConsoleOnAFullDevice", kScript, "console", ">/dev/full", kFull},
        OutputCase{"WireOnAFullDevice", "", "wire encode CmdAllClientReady 1", ">/dev/full", kFull},
        OutputCase{"WireErrorOnAFullDevice", "", "wire decode 0G", ">/dev/full", kFull},
        OutputCase{"VersionOnAFullDevice", "", "--version", ">/dev/full", kFull},
        OutputCase{"HelpOnAFullDevice", "", "--help", ">/dev/full", kFull},
        OutputCase{"HeadlessWithOutputClosed", "", kMatch, ">&-", kClosed},
        OutputCase{"BenchWithOutputClosed", "", "bench --matches 1", ">&-", kClosed},
        OutputCase{"ConsoleWithOutputClosed", kScript, "console", ">&-", kClosed},
        OutputCase{"WireWithOutputClosed", "", "wire id A:Cmd:B", ">&-", kClosed},
        OutputCase{"VersionWithOutputClosed", "", "--version", ">&-", kClosed},
        // A disk that fills up during the match: the file holds a cut match without its hash.
        // Ignoring SIGXFSZ makes writes beyond the size limit fail as on a full disk.
        OutputCase{"HeadlessOntoAFillingDisk", "trap '' XFSZ; ulimit -f 1;", kMatch,
                   ">DIR/match.txt", "File too large"}),
    [](const auto& info) { return std::string(info.param.name); });

// Closed standard output is an error only for a run that prints something.
TEST(UnwritableOutput, ARunThatPrintsNothingStillSucceeds) {
    int status = -1;
    const std::string err = RunShell(
        std::string("printf '# nothing\\n' | '") + SKYRACE_BINARY + "' console 2>&1 >&-", &status);
    EXPECT_EQ(err, "");
    EXPECT_EQ(status, 0);
}

// Output that fits is written whole, also when the program writes it in many pieces.
TEST(UnwritableOutput, AWholeMatchReachesAFileByteForByte) {
    const test_support::ScratchDir dir;
    const std::string file = (dir / "match.txt").string();
    int status = -1;
    const std::string piped =
        RunShell(std::string("'") + SKYRACE_BINARY + "' " + kMatch + " 2>&1", &status);
    ASSERT_EQ(status, 0);
    RunShell(std::string("'") + SKYRACE_BINARY + "' " + kMatch + " >'" + file + "'", &status);
    EXPECT_EQ(status, 0);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), piped);
    EXPECT_NE(piped.find("\nhash "), std::string::npos);
}

}  // namespace
}  // namespace skyrace::app
