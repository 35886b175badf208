// The scenario console's own commands: errors keep it going, and the computer player's answer;
// what `skyrace console FILE` accepts as its script.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "app/console.hpp"
#include "platform/memory_preferences.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::app {
namespace {

struct Session {
    int Run(const std::string& script) {
        std::istringstream in(script);
        return console.Run(in);
    }
    platform::MemoryPreferences prefs;
    std::ostringstream out;
    Console console{out, prefs};
};

TEST(Console, BadLinesPrintAnErrorAndTheRestStillRuns) {
    Session s;
    const int status = s.Run(
        "bogus\n"
        "roll Red 3\n"               // before players
        "players human ai none x\n"  // bad type
        "players human ai none none  # a comment\n"
        "\n"
        "roll Red 9\n"
        "roll Blue 3\n"
        "set canFlyThrough 2\n"
        "set canFlyThrough -0\n"
        "cell 3\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(s.out.str(),
              "error unknown command bogus\n"
              "error no players yet (use players first)\n"
              "error player type must be human, ai or none: x\n"
              "error dice number must be 1..6: 9\n"
              "error Blue does not take part\n"
              "error canFlyThrough must be 0..1: 2\n"
              "error value must be an integer: -0\n"
              "cell 3 0\n");
}

TEST(Console, AiAnswersTheComputerChoiceForTheRoll) {
    Session s;
    EXPECT_EQ(s.Run("players ai ai none none\n"
                    "level Red high\n"
                    "place Red 0 33\n"
                    "place Green 0 35\n"
                    "roll Red 2\n"
                    "ai Red\n"  // High: the capture on 35 beats the take-off
                    "level Red mid\n"
                    "ai Red\n"),  // Mid: the take-off (7) beats two steps
              0);
    EXPECT_EQ(s.out.str(), "ai 33\nai 80\n");
}

TEST(Console, SeedMakesLowsChoiceReproducible) {
    auto choices = [](const char* seed) {
        Session s;
        std::string script = std::string("seed ") + seed +
                             "\nplayers ai ai none none\nlevel Red low\nplace Red 0 13\n"
                             "place Red 1 20\nplace Red 2 40\nroll Red 3\n";
        for (int i = 0; i < 12; ++i)
            script += "ai Red\n";
        EXPECT_EQ(s.Run(script), 0);
        return s.out.str();
    };
    EXPECT_EQ(choices("5"), choices("5"));
    EXPECT_NE(choices("5"), choices("6"));
}

struct EchoCase {
    const char* name;
    std::string line;
    std::string error;
};

// Names the row in failure messages.
void PrintTo(const EchoCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleEchoTest : public ::testing::TestWithParam<EchoCase> {};

// A refused word is quoted in the error line, but a long one only by its first 40 bytes, never
// ending inside a UTF-8 sequence.
TEST_P(ConsoleEchoTest, LongWordsAreCutInTheErrorLine) {
    Session s;
    EXPECT_EQ(s.Run("players human human none none\n" + GetParam().line + "\n"), 1);
    EXPECT_EQ(s.out.str(), "error " + GetParam().error + "\n");
}

const std::string kForty(40, 'x');
std::string Utf8Word() {
    std::string w = "x";
    for (int i = 0; i < 30; ++i)
        w += "\xC3\xA9";  // é, two bytes: the 40th byte starts a pair's second half
    return w;
}
std::string Utf8Cut() {
    std::string w = "x";
    for (int i = 0; i < 19; ++i)
        w += "\xC3\xA9";
    return w + "...";
}

INSTANTIATE_TEST_SUITE_P(
    Words, ConsoleEchoTest,
    ::testing::Values(EchoCase{"FortyBytesShowWhole", kForty, "unknown command " + kForty},
                      EchoCase{"LongestLineCommand", std::string(Console::kMaxLine, 'x'),
                               "unknown command " + kForty + "..."},
                      EchoCase{"LongFieldFromTheRuleSet", "set " + kForty + "yz 1",
                               "unknown field " + kForty + "..."},
                      EchoCase{"LongValue", "roll Red 1" + std::string(60, '0'),
                               "dice number must be 1..6: 1" + std::string(39, '0') + "..."},
                      EchoCase{"Utf8IsCutBetweenCharacters", "level Red " + Utf8Word(),
                               "level must be low, mid, high or expert: " + Utf8Cut()},
                      // Echoed words never drive the terminal nor reorder the line.
                      EchoCase{"EscapeSequence", "bogus\x1B[2J\x1B]0;title\x07",
                               "unknown command bogus\\u001B[2J\\u001B]0;title\\u0007"},
                      EchoCase{"BidirectionalOverride", "level Red \u202Ehgih",
                               "level must be low, mid, high or expert: \\u202Ehgih"},
                      EchoCase{"LineSeparatorAndIsolate", "roll Red 1\u2028\u2066",
                               "dice number must be 1..6: 1\\u2028\\u2066"},
                      EchoCase{"CutThenEscaped", "set " + kForty + "\x1B 1",
                               "unknown field " + kForty + "..."}),
    [](const auto& info) { return std::string(info.param.name); });

// Input handed over in pieces of a given size, then a read error or the end.
struct PiecedInput {
    Console::Read Reader() {
        return [this](char* buffer, std::size_t size, std::string& error) -> std::ptrdiff_t {
            if (at == text.size()) {
                if (failure.empty()) return 0;
                error = failure;
                return -1;
            }
            const std::size_t n = std::min({size, piece, text.size() - at});
            text.copy(buffer, n, at);
            at += n;
            return static_cast<std::ptrdiff_t>(n);
        };
    }
    std::string text;
    std::size_t piece;
    std::string failure;  // "" for the end of the input
    std::size_t at = 0;
};

struct LineCase {
    const char* name;
    std::size_t piece;  // bytes a read gives at most
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class ConsoleLineTest : public ::testing::TestWithParam<LineCase> {
  protected:
    int Run(const std::string& text, const std::string& failure = "") {
        PiecedInput input{text, GetParam().piece, failure};
        return s.console.Run(input.Reader(), readError);
    }
    Session s;
    std::string readError;
};

// A line longer than the limit fails, is skipped without being kept, and the lines after it run,
// however the input is cut into reads; a line at the limit is a line like any other.
TEST_P(ConsoleLineTest, ALineOverTheLimitFailsAndTheRestRuns) {
    const std::string atLimit(Console::kMaxLine, 'x');
    EXPECT_EQ(Run("players human none none none\n" + atLimit + "\n" + atLimit + "y\ncell 80\n" +
                  atLimit + "yz"),
              1);
    EXPECT_EQ(s.out.str(), "error unknown command " + std::string(40, 'x') +
                               "...\n"
                               "error line too long\n"
                               "cell 80 4\n"
                               "error line too long\n");
    EXPECT_EQ(readError, "");
}

// A read error stops the console with status 2 and its reason; the lines before it have run,
// the cut line it interrupted has not.
TEST_P(ConsoleLineTest, AReadErrorStopsWithStatusTwo) {
    EXPECT_EQ(Run("players human none none none\ncell 80\ncell", "Input/output error"), 2);
    EXPECT_EQ(s.out.str(), "cell 80 4\n");
    EXPECT_EQ(readError, "Input/output error");
}

INSTANTIATE_TEST_SUITE_P(Reads, ConsoleLineTest,
                         ::testing::Values(LineCase{"ByteByByte", 1}, LineCase{"SevenBytes", 7},
                                           LineCase{"AsMuchAsFits", Console::kMaxLine}),
                         [](const auto& info) { return std::string(info.param.name); });

using test_support::RunCommand;

// What `skyrace console FILE` reads: a regular file, or standard input without FILE; anything
// else is refused with a message and status 2 before a line is read.
TEST(ConsoleCommand, ReadsARegularFileOrStandardInputAndRefusesTheRest) {
    const test_support::ScratchDir dir;
    const std::string script = (dir / "script.txt").string();
    std::ofstream(script) << "players human none none none\ncell 80\n";
    int status = -1;
    EXPECT_EQ(RunCommand("console " + script, &status), "cell 80 4\n");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(RunCommand("console < " + script, &status), "cell 80 4\n");
    EXPECT_EQ(status, 0);

    for (const std::string& bad : {dir.path().string(), std::string("/dev/zero")}) {
        EXPECT_EQ(RunCommand("console " + bad, &status),
                  "skyrace console: " + bad + " is not a regular file\n");
        EXPECT_EQ(status, 2) << bad;
    }
    const std::string missing = (dir / "missing.txt").string();
    EXPECT_EQ(RunCommand("console " + missing, &status),
              "skyrace console: cannot open " + missing + "\n");
    EXPECT_EQ(status, 2);
}

// Input that opens but cannot be read stops the console with the system's reason and status 2.
TEST(ConsoleCommand, AFileOrStandardInputThatCannotBeReadIsStatusTwo) {
    const test_support::ScratchDir dir;
    int status = -1;
    // A regular file by its kind whose reading fails at once.
    EXPECT_EQ(RunCommand("console /proc/self/mem", &status),
              "skyrace console: cannot read /proc/self/mem: Input/output error\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(RunCommand("console < '" + dir.path().string() + "'", &status),
              "skyrace console: cannot read standard input: Is a directory\n");
    EXPECT_EQ(status, 2);
    EXPECT_EQ(RunCommand("console <&-", &status),
              "skyrace console: cannot read standard input: Bad file descriptor\n");
    EXPECT_EQ(status, 2);
}

// A program that drives the console through pipes gets each answer before it sends the next
// line: the console's output is flushed whenever it waits for input.
TEST(ConsoleCommand, AnswersReachADriverBeforeTheNextLine) {
    int toConsole[2], fromConsole[2];
    ASSERT_EQ(pipe(toConsole), 0);
    ASSERT_EQ(pipe(fromConsole), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(toConsole[0], STDIN_FILENO);
        dup2(fromConsole[1], STDOUT_FILENO);
        close(toConsole[1]);
        close(fromConsole[0]);
        execl(SKYRACE_BINARY, SKYRACE_BINARY, "console", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toConsole[0]);
    close(fromConsole[1]);
    const std::string script = "players human none none none\ncell 80\n";
    ASSERT_EQ(write(toConsole[1], script.data(), script.size()),
              static_cast<ssize_t>(script.size()));
    pollfd ready{fromConsole[0], POLLIN, 0};
    const bool answered = poll(&ready, 1, 20'000) == 1;
    char answer[64] = {};
    if (answered) {
        EXPECT_GT(read(fromConsole[0], answer, sizeof answer - 1), 0);
    }
    close(toConsole[1]);  // the end of its input: the console stops either way
    EXPECT_TRUE(answered) << "no answer while the console waits for input";
    EXPECT_STREQ(answer, "cell 80 4\n");
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    close(fromConsole[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A line of hundreds of megabytes is skipped as it streams past: the console's memory stays
// far below the line's size.
/// Feeds the console `bytes` zero bytes as one line; the exit status and the largest resident
/// size of the run (the console), in kilobytes.
std::pair<int, long> ConsoleOnOneLine(long bytes) {
    const std::string line =
        "head -c " + std::to_string(bytes) + " /dev/zero | '" + SKYRACE_BINARY + "' console";
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
        return {-1, 0};
    return {WEXITSTATUS(status), usage.ru_maxrss};
}

TEST(ConsoleCommand, AHugeLineIsNeverHeldInMemory) {
    constexpr long kLineBytes = 256L << 20;
    // The program's own size (larger in a sanitizer build) is measured on a short line.
    const auto [shortStatus, baseline] = ConsoleOnOneLine(1L << 20);
    const auto [status, peak] = ConsoleOnOneLine(kLineBytes);
    EXPECT_EQ(shortStatus, 1);
    EXPECT_EQ(status, 1);  // the one line failed
    EXPECT_LT(peak - baseline, kLineBytes / 1024 / 8);
}

}  // namespace
}  // namespace skyrace::app
