/*
 * Pins down the text that log formatting produces and which sink receives it. FormatLogLine runs
 * on a table of argument types and mismatched placeholders, while the sink tests go through
 * LogInfo and LogError. A capture is the current sink for as long as it lives, so its scope
 * decides which lines it sees.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "platform/log.hpp"

namespace skyrace::platform {
namespace {

struct Formatting {
    const char* name;
    // Holds the call and not its result, so that formatting runs inside the test and not while the
    // table is built.
    std::function<std::string()> format;
    const char* expected;
    friend void PrintTo(const Formatting& row, std::ostream* out) { *out << row.name; }
};

class LogFormat : public ::testing::TestWithParam<Formatting> {};

TEST_P(LogFormat, ProducesTheLine) {
    EXPECT_EQ(GetParam().format(), GetParam().expected);
}

// Doubled braces give single ones: in "{{{}}} {{}} }}" the pairs around the placeholder print as {
// and }, giving "{true} {} }". Wrong counts lose nothing: a placeholder without an argument stays
// as written, and spare arguments are added at the end with a space before each.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogFormat,
    ::testing::Values(
        Formatting{
            "Integers",
            [] {
                return FormatLogLine("{} {} {} {}", {-5, LLONG_MIN, 18446744073709551615ull, 'c'});
            },
            "-5 -9223372036854775808 18446744073709551615 c"},
        Formatting{"FloatsShortest",
                   [] {
                       return FormatLogLine("{} {} {}", {0.1f, 2.5, -0.0});
                   },
                   "0.1 2.5 -0"},
        Formatting{"Texts",
                   [] {
                       const std::string owned = "owned";
                       // A null C string prints as "(null)" and is not read.
                       const char* none = nullptr;
                       return FormatLogLine("{}/{}/{}/{}",
                                            {owned, std::string_view("view"), "literal", none});
                   },
                   "owned/view/literal/(null)"},
        Formatting{"BoolsAndBraces", [] { return FormatLogLine("{{{}}} {{}} }}", {true}); },
                   "{true} {} }"},
        Formatting{"TooFewArguments", [] { return FormatLogLine("{} and {}", {1}); }, "1 and {}"},
        Formatting{"TooManyArguments",
                   [] {
                       return FormatLogLine("n={}", {1, 2, "x"});
                   },
                   "n=1 2 x"},
        Formatting{"NotAPlaceholder", [] { return FormatLogLine("{x} {", {1}); }, "{x} { 1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Log, CaptureSeesLevelsAndRestoresThePreviousSink) {
    CapturingLogSink outer;
    LogInfo("Next Time To Show {}", 12);
    {
        CapturingLogSink inner;
        LogError("Command function {} called on server.", "CmdAllClientReady");
        ASSERT_EQ(inner.lines().size(), 1u);
        EXPECT_EQ(inner.lines()[0].level, LogLevel::Error);
        EXPECT_EQ(inner.lines()[0].text, "Command function CmdAllClientReady called on server.");
    }
    LogError("plain");
    // Two lines and not three: the error logged while inner was installed is not passed on to
    // outer.
    ASSERT_EQ(outer.lines().size(), 2u);
    EXPECT_EQ(outer.lines()[0].text, "Next Time To Show 12");
    EXPECT_EQ(outer.Count(LogLevel::Info), 1);
    EXPECT_TRUE(outer.Contains(LogLevel::Error, "plain"));
    EXPECT_FALSE(outer.Contains(LogLevel::Info, "plain"));
}

TEST(Log, DefaultSinkWritesWholeLinesToStderr) {
    ::testing::internal::CaptureStderr();
    LogError("broken {}", 1);
    LogInfo("fine");
    // The default sink adds nothing but the level, so the whole output can be compared.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[error] broken 1\n[info] fine\n");
}

}  // namespace
}  // namespace skyrace::platform
