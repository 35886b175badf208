// The one escape of outside text in messages: which code points show as they are and which are
// written as escapes, at the edges of every escaped range.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "net/unicode.hpp"

namespace skyrace::net {
namespace {

// Each case pairs raw bytes with the exact text Escaped must return, and the single parameterised
// test below compares the two. PrintTo sits in the same namespace so that GoogleTest finds it by
// argument type and prints the case name instead of dumping the object's bytes.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string shown;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, ShowsTextAndEscapesWhatActsOnTheTerminal) {
    EXPECT_EQ(Escaped(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    CodePoints, EscapeTest,
    ::testing::Values(
        EscapeCase{"PlainText", "Red 6 é 中", "Red 6 é 中"},
        EscapeCase{"Backslash", "a\\b", "a\\\\b"},
        EscapeCase{"EscapeSequence", "\x1B[31mred", "\\u001B[31mred"},
        EscapeCase{"NulAndNewline", std::string("a\0b\n", 4), "a\\u0000b\\u000A"},
        EscapeCase{"DeleteAndC1", "\x7F\xC2\x80\xC2\x9F\xC2\xA0", "\\u007F\\u0080\\u009F\xC2\xA0"},
        EscapeCase{"ArabicLetterMark", "\xD8\x9B\xD8\x9C\xD8\x9D", "\xD8\x9B\\u061C\xD8\x9D"},
        EscapeCase{"LeftAndRightMarks", "\u200D\u200E\u200F\u2010", "\u200D\\u200E\\u200F\u2010"},
        EscapeCase{"SeparatorsEmbeddingsOverrides", "\u2027\u2028\u2029\u202A\u202D\u202E\u202F",
                   "\u2027\\u2028\\u2029\\u202A\\u202D\\u202E\u202F"},
        EscapeCase{"Isolates", "\u2065\u2066\u2067\u2068\u2069\u206A",
                   "\u2065\\u2066\\u2067\\u2068\\u2069\u206A"},
        EscapeCase{"BytesThatAreNoUtf8", "a\xFF\xC3", "a\\xFF\\xC3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::net
