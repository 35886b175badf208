// Command-line mistakes in every mode: each one is named on standard error and ends with exit
// status 2, never with the parser's own codes, never silently ignored or defaulted.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/support/run_command.hpp"

namespace skyrace::app {
namespace {

using test_support::RunCommand;

struct BadLine {
    const char* name;
    const char* args;
    const char* message;  // a part of what the program must say
};

void PrintTo(const BadLine& line, std::ostream* os) {
    *os << line.args;
}

class BadCommandLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadCommandLine, ExitsWithStatusTwoAndSaysWhy) {
    int status = 0;
    const std::string out = RunCommand(GetParam().args, &status);
    EXPECT_EQ(status, 2) << out;
    EXPECT_NE(out.find(GetParam().message), std::string::npos) << out;
    EXPECT_EQ(out.rfind("skyrace", 0), 0u) << "the message names the program: " << out;
}

// Pictures go into a folder that does not exist, so a line wrongly accepted writes nothing.
#define SHOT "--screenshot /nonexistent-skyrace-folder/shot.png "

INSTANTIATE_TEST_SUITE_P(
    Lines, BadCommandLine,
    ::testing::Values(
        // What the parser itself finds.
        BadLine{"UnknownOption", "--bogus", "--bogus"},
        BadLine{"MissingValue", "bench --matches", "--matches"},
        BadLine{"ExtraArgument", "console a b", "not expected"},
        BadLine{"MissingSubcommand", "wire", "subcommand"},
        // Numbers are whole decimal numbers in every mode.
        BadLine{"RuleNotANumber", "--headless --rule x", "--rule"},
        BadLine{"RuleInHex", "--headless --rule 0x2", "--rule"},
        BadLine{"ThemeOutOfRange", SHOT "--theme 9", "--theme"},
        BadLine{"ThemeInHex", SHOT "--theme 0x1", "--theme"},
        BadLine{"MatchesInHex", "bench --matches 0x2", "--matches"},
        BadLine{"NoMatches", "bench --matches 0", "--matches"},
        BadLine{"BenchNegativeSeed", "bench --matches 1 --seed -1", "--seed"},
        BadLine{"BenchSeedInHex", "bench --matches 1 --seed 0x10", "--seed"},
        BadLine{"BenchSeedTooLarge", "bench --matches 1 --seed 18446744073709551616", "--seed"},
        BadLine{"HeadlessSeedInHex", "--headless --seed 0x10", "--seed"},
        BadLine{"HeadlessSeedTooLarge", "--headless --seed 18446744073709551616", "--seed"},
        BadLine{"SizeWithLeadingSpace", SHOT "--size ' 64x64'", "--size"},
        BadLine{"SizeWithSpaceAfterX", SHOT "--size '64x 64'", "--size"},
        BadLine{"SizeWithPlus", SHOT "--size +64x64", "--size"},
        // A speed is a plain decimal fraction above 0.
        BadLine{"SpeedZero", "--headless --speed 0.0", "--speed"},
        BadLine{"SpeedNegative", "--headless --speed -1", "--speed"},
        BadLine{"SpeedWithExponent", "--headless --speed 1e2", "--speed"},
        BadLine{"SpeedWithoutLeadingDigit", "--headless --speed .5", "--speed"},
        BadLine{"SpeedWithoutFraction", "--headless --speed 5.", "--speed"},
        BadLine{"SpeedInfinite", "--headless --speed inf", "--speed"},
        BadLine{"SpeedTooHigh", "--headless --speed 10000.5", "--speed"},
        BadLine{"SpeedAndRealtimeDisagree", "--headless --realtime --speed 2", "--realtime"},
        BadLine{"SpeedWithoutHeadless", "--speed 2", "--speed"},
        BadLine{"HeightWithPlus", SHOT "--size 64x+64", "--size"},
        // Network play: a port 1..65535, an IPv4 address of four parts.
        BadLine{"WindowPortZero", SHOT "--port 0", "--port"},
        BadLine{"WindowPortTooLarge", SHOT "--port 65536", "--port"},
        BadLine{"WindowPortInHex", SHOT "--port 0x50", "--port"},
        BadLine{"WindowBroadcastPartTooLarge", SHOT "--broadcast 127.256.255.255", "--broadcast"},
        BadLine{"WindowBroadcastThreeParts", SHOT "--broadcast 127.255.255", "--broadcast"},
        BadLine{"WindowBroadcastEmptyPart", SHOT "--broadcast 127..255.255", "--broadcast"},
        BadLine{"WindowBroadcastName", SHOT "--broadcast localhost", "--broadcast"},
        // Without --match, --record is where the menus' network matches go.
        BadLine{"WindowRecordWithScreenshot", SHOT "--record /nonexistent-skyrace-folder/a.record",
                "--record"},
        BadLine{"WindowRecordWithReplay",
                "--replay /nonexistent-skyrace-folder/a.record --record b", "--record"},
        // "-0" is refused as "+0" is, by every reader of a signed number.
        BadLine{"RuleMinusZero", "--headless --rule -0", "--rule"},
        BadLine{"ThemeMinusZero", SHOT "--theme -0", "--theme"},
        BadLine{"SetValueMinusZero", "--headless --set triple6=-0", "--set"},
        // A flag takes no value.
        BadLine{"FlagWithValue", "--headless --auto-roll=2", "auto-roll"},
        BadLine{"ModeFlagWithValue", "--headless=2", "headless"},
        BadLine{"VersionWithValue", "--version=3", "version"},
        // An empty value is never the default.
        BadLine{"EmptyRule", "--headless --rule ''", "--rule"},
        BadLine{"EmptySeed", "--headless --seed ''", "--seed"},
        BadLine{"EmptySpeed", "--headless --speed ''", "--speed"},
        BadLine{"EmptyDataDir", "--headless --data-dir ''", "--data-dir"},
        BadLine{"EmptyPlayers", "--headless --players ''", "--players"},
        BadLine{"EmptyScreenshot", "--screenshot ''", "--screenshot"},
        BadLine{"EmptyFont", SHOT "--font ''", "--font"},
        BadLine{"WindowEmptyName", SHOT "--name ''", "--name"},
        BadLine{"EmptyConsoleFile", "console ''", "must not be empty"},
        // A missing argument.
        BadLine{"DecodeWithoutBytes", "wire decode", "bytes"},
        // Lists have exactly their items.
        BadLine{"PlayersWithTrailingComma", "--headless --players ai,ai,none,none,", "--players"},
        BadLine{"LevelsWithTrailingComma", "--headless --levels low,low,low,low,", "--levels"},
        BadLine{"DiceWithTrailingComma", "--headless --dice 6,6,", "--dice"},
        // An option of one mode is no option of another.
        BadLine{"ScreenshotWithHeadless", "--headless " SHOT, "--screenshot"},
        BadLine{"SizeWithHeadless", "--headless --size 64x64", "--size"},
        BadLine{"SeedWithoutHeadless", "--seed 5", "--seed"},
        BadLine{"PlayersWithScreenshot", SHOT "--players ai,ai,none,none", "--players"},
        BadLine{"HeadlessWithBench", "--headless bench --matches 1", "bench"},
        BadLine{"HeadlessWithConsole", "--headless console", "--headless"},
        BadLine{"SizeWithBench", "--size 64x64 bench --matches 1", "--size"},
        // The network options: one role, its own options, values read strictly.
        BadLine{"HostWithoutHeadless", "--host", "--host"},
        BadLine{"HostWithScreenshot", SHOT "--host", "--host"},
        BadLine{"HostAndJoin", "--headless --host --join 127.0.0.1", "--join"},
        BadLine{"PortWithoutRole", "--headless --port 5000", "--port"},
        BadLine{"PortTooLarge", "--headless --host --port 65536", "--port"},
        BadLine{"PortInHex", "--headless --host --port 0x10", "--port"},
        BadLine{"JoinPortZero", "--headless --join 127.0.0.1 --port 0", "--port"},
        BadLine{"JoinBadAddress", "--headless --join 'a b'", "--join"},
        BadLine{"JoinWithMatchOption", "--headless --join 127.0.0.1 --seed 3", "--seed"},
        BadLine{"JoinWithBroadcast", "--headless --join auto --broadcast 127.255.255.255",
                "--broadcast"},
        BadLine{"JoinAddressWithName", "--headless --join 127.0.0.1 --name x", "--name"},
        BadLine{"BroadcastNotAnAddress", "--headless --host --broadcast 1.2.3", "--broadcast"},
        BadLine{"BroadcastOutOfRange", "--headless --host --broadcast 1.2.3.256", "--broadcast"},
        BadLine{"HostWithoutHuman", "--headless --host --players ai,ai,none,none", "--players"},
        BadLine{"HostWithReplay", "--headless --host --replay /nonexistent-skyrace/r", "--replay"},
        BadLine{"JoinWithReplay", "--headless --join 127.0.0.1 --replay /nonexistent-skyrace/r",
                "--replay"},
        BadLine{"EmptyJoin", "--headless --join ''", "--join"}),
    [](const auto& info) { return std::string(info.param.name); });

#undef SHOT

// The parser's messages begin as the mode's own messages do.
TEST(CommandLine, MessagesBeginWithTheProgramAndItsMode) {
    const struct {
        const char* args;
        const char* start;
    } lines[] = {
        {"--bogus", "skyrace: "},
        {"--screenshot ''", "skyrace: "},
        {"--screenshot /nonexistent-skyrace-folder/shot.png --size 12x", "skyrace: --size"},
        {"--headless --rule ''", "skyrace --headless: --rule"},
        {"--headless --bogus", "skyrace --headless: "},
        {"bench --matches", "skyrace bench: --matches"},
        {"console a b", "skyrace console: "},
        {"wire", "skyrace wire: "},
        // An option of another mode is named after the mode that was chosen.
        {"--headless --size 64x64", "skyrace --headless: --size"},
        {"--size 64x64 bench --matches 1", "skyrace bench: --size"},
        {"--seed 5 console", "skyrace console: --seed"},
        {"--screenshot /nonexistent-skyrace-folder/shot.png --seed 5", "skyrace: --seed"},
    };
    for (const auto& line : lines) {
        int status = 0;
        const std::string out = RunCommand(line.args, &status);
        EXPECT_EQ(status, 2) << line.args;
        EXPECT_EQ(out.rfind(line.start, 0), 0u) << line.args << ": " << out;
    }
}

// A mistake quotes what was typed, with escape sequences and other controls escaped as the
// wire tools escape them, from the parser as from the modes.
TEST(CommandLine, EchoedTextIsEscaped) {
    const struct {
        const char* args;
        const char* shown;
    } lines[] = {
        {"'--bogus\033[2J'",
         "skyrace: The following argument was not expected: --bogus\\u001B[2J\n"
         "Run with --help for more information.\n"},
        {"--headless --players 'ai,\342\200\256ia,none,none'",
         "skyrace --headless: --players: unknown player type '\\u202Eia' (human, ai or none)\n"},
        {"--headless --dice '6,\033[31m'",
         "skyrace --headless: --dice: each number must be 1..6, "
         "got '\\u001B[31m'\n"},
        {"bench --engine 'full\342\200\250'",
         "skyrace bench: --engine must be full or rules: full\\u2028\n"},
        {"console '/nonexistent-skyrace-folder/\033[31m'",
         "skyrace console: cannot open /nonexistent-skyrace-folder/\\u001B[31m\n"},
    };
    for (const auto& line : lines) {
        int status = 0;
        EXPECT_EQ(RunCommand(line.args, &status), line.shown) << line.args;
        EXPECT_EQ(status, 2) << line.args;
    }
}

TEST(CommandLine, TheLimitsOfEachNumberAreStillAccepted) {
    int status = 0;
    std::string out = RunCommand("bench --matches 1 --seed 18446744073709551615", &status);
    EXPECT_EQ(status, 0) << out;
    out = RunCommand("--headless --seed 0 --rule 1 --players ai,ai,none,none --dice 1,6", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out.rfind("seed 0\n", 0), 0u) << out;
}

}  // namespace
}  // namespace skyrace::app
