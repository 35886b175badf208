// The window's scripts: the parser refuses every malformed line with its number and reason before
// anything plays, and scripted runs of the real program (offscreen, on the virtual clock) play a
// person's turn by tapping a cell or by the keyboard alone, and a whole match that prints the same
// lines as the headless match given the same decisions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/window_script.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/script_run.hpp"

namespace skyrace::app {
namespace {

using test_support::RunShell;
using test_support::ScratchDir;

struct BadScript {
    const char* name;
    const char* text;
    const char* reason;  // a part of "<line>: <reason>"
};

void PrintTo(const BadScript& s, std::ostream* os) {
    *os << s.text;
}

class MalformedScript : public ::testing::TestWithParam<BadScript> {};

TEST_P(MalformedScript, IsRefusedWithItsLineAndReason) {
    std::vector<ScriptCommand> commands;
    const std::string why = ParseScript(GetParam().text, commands);
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedScript,
    ::testing::Values(BadScript{"UnknownCommand", "jump 3", "1: unknown command 'jump'"},
                      BadScript{"LineNumberCountsCommentsAndBlanks", "# a\n\nwait 10\nwaitt 1",
                                "4: unknown"},
                      BadScript{"WaitWithoutTime", "wait", "1: too few arguments; usage: wait MS"},
                      BadScript{"WaitNotANumber", "wait soon", "not a number: 'soon'"},
                      BadScript{"WaitNegative", "wait -5", "whole number of milliseconds"},
                      BadScript{"WaitFraction", "wait 1.5", "whole number of milliseconds"},
                      BadScript{"WaitWithPlus", "wait +5", "not a number"},
                      BadScript{"TapOneNumber", "tap 10", "usage: tap X Y"},
                      BadScript{"TapExtra", "tap 1 2 3", "too many arguments"},
                      BadScript{"DragShort", "drag 1 2 3 4", "usage: drag X1 Y1 X2 Y2 MS"},
                      BadScript{"PinchZeroRatio", "pinch 1 2 0 100", "RATIO must be more than 0"},
                      BadScript{"TwistNoTime", "twist 1 2 45", "usage: twist CX CY DEGREES MS"},
                      BadScript{"WheelWord", "wheel up", "not a number"},
                      BadScript{"KeyUnknown", "key Hyper", "unknown key 'Hyper'"},
                      BadScript{"KeyMissing", "key", "missing argument; usage: key NAME"},
                      BadScript{"ClickMissing", "click   ", "usage: click NAME"},
                      BadScript{"AwaitMissing", "await # nothing", "usage: await TEXT"},
                      BadScript{"CellOutOfRange", "tapcell 84", "the cell must be 0..83"},
                      BadScript{"CellFraction", "tapcell 2.5", "the cell must be 0..83"},
                      BadScript{"ShotMissing", "shot", "usage: shot FILE"},
                      BadScript{"TreeExtra", "tree now", "too many arguments"},
                      BadScript{"QuitExtra", "quit 0", "too many arguments"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Script, ReadsEveryCommandWithItsArguments) {
    std::vector<ScriptCommand> c;
    ASSERT_EQ(ParseScript("wait 100 # a comment\n"
                          "  await message Red Turn  \n"
                          "drag 1 2 3.5 4 250\n"
                          "key return\n"
                          "click optionMenu\n"
                          "tapcell 81\n"
                          "wheel -2\n"
                          "quit\n",
                          c),
              "");
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].kind, ScriptCommand::Kind::Wait);
    EXPECT_EQ(c[0].numbers, std::vector<float>{100.0f});
    EXPECT_EQ(c[1].text, "message Red Turn");
    EXPECT_EQ(c[1].line, 2);
    EXPECT_EQ(c[2].numbers, (std::vector<float>{1.0f, 2.0f, 3.5f, 4.0f, 250.0f}));
    EXPECT_EQ(c[3].key, platform::Key::Return) << "key names ignore case, as SDL's do";
    EXPECT_EQ(c[4].text, "optionMenu");
    EXPECT_EQ(c[5].numbers, std::vector<float>{81.0f});
    EXPECT_EQ(c[6].numbers, std::vector<float>{-2.0f});
    EXPECT_EQ(c[7].kind, ScriptCommand::Kind::Quit);
}

using test_support::Lines;
using test_support::ScriptRun;

/// A scripted `--match` run.
ScriptRun RunScript(const ScratchDir& dir, const std::string& script, const std::string& args) {
    return test_support::RunWindowScript(dir, script, "--match " + args);
}

/// The lines the window and the headless match must share.
std::vector<std::string> Decisions(const std::string& text) {
    std::vector<std::string> kept;
    for (const std::string& l : Lines(text)) {
        for (const char* kind : {"roll ", "touch ", "win ", "gameover", "hash "}) {
            if (l.rfind(kind, 0) == 0) kept.push_back(l);
        }
    }
    return kept;
}

TEST(ScriptRunTest, AMalformedLineStopsTheRunBeforeAnythingPlays) {
    ScratchDir dir;
    const ScriptRun r = RunScript(dir, "wait 100\ntap 1\n", "--seed 1");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "nothing played";
    EXPECT_NE(r.err.find("skyrace: " + (dir / "script.txt").string() + ":2: too few arguments"),
              std::string::npos)
        << r.err;
}

TEST(ScriptRunTest, ClickingAWidgetThatIsNotShownNamesTheVisibleOnes) {
    ScratchDir dir;
    const ScriptRun r = RunScript(dir, "wait 100\nclick NoSuchButton\n", "--seed 1");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find(":2: no visible button or toggle named 'NoSuchButton' (visible: "),
              std::string::npos)
        << r.err;
}

TEST(ScriptRunTest, APersonsTurnPlayedByTappingACell) {
    ScratchDir dir;
    // Seed 3: Red rolls a 6 on its second turn and takes off from its airport (cell 80).
    const ScriptRun r =
        RunScript(dir,
                  "await message Select\n"
                  "tree\n"
                  "tapcell 80\n"
                  "await touch Red\n"
                  "wait 3000\n"
                  "quit\n",
                  "--seed 3 --auto-roll --players human,ai,none,none --dice 3,5,6,5,6,1,6");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto lines = Lines(r.out);
    const auto select = std::find(lines.begin(), lines.end(), "message Select");
    ASSERT_NE(select, lines.end()) << r.out;
    EXPECT_NE(std::find(select, lines.end(), "touch Red 80"), lines.end()) << r.out;
    EXPECT_NE(std::find(select, lines.end(), "end"), lines.end()) << "the tree: " << r.out;
}

TEST(ScriptRunTest, APersonsTurnPlayedWithTheKeyboardAlone) {
    ScratchDir dir;
    // The die is stopped by hand with Space; Tab marks the one stack that may move, Return moves
    // it.
    const ScriptRun r = RunScript(dir,
                                  "await message TouchDice\n"
                                  "wait 300\n"
                                  "key Space\n"
                                  "await message Red Turn\n"
                                  "wait 300\n"
                                  "key Space\n"
                                  "await message Select\n"
                                  "key Tab\n"
                                  "key Return\n"
                                  "await touch Red\n"
                                  "quit\n",
                                  "--seed 3 --players human,ai,none,none --dice 6,5,6");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto lines = Lines(r.out);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "roll Red 6"), lines.end()) << r.out;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "touch Red 80"), lines.end()) << r.out;
}

TEST(ScriptRunTest, AWholeMatchPrintsTheHeadlessLinesForTheSameDecisions) {
    ScratchDir dir;
    const std::string options = "--seed 3 --auto-roll --players human,ai,none,none";
    int status = 0;
    const std::string headless =
        RunShell("'" SKYRACE_BINARY "' --headless " + options + " 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    // The person's decisions of the headless run, as taps on the cells it touched; Return takes
    // the whole stack when a how-many choice waits (as the headless person does).
    std::string script;
    bool selecting = false;
    for (const std::string& l : Lines(headless)) {
        if (l == "message Select") {
            script += "await message Select\n";
            selecting = true;
        } else if (selecting && l.rfind("touch Red ", 0) == 0) {
            script += "tapcell " + l.substr(10) + "\nkey Return\n";
            selecting = false;
        }
    }
    script += "await hash\nquit\n";
    const ScriptRun r = RunScript(dir, script, options);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(Decisions(r.out), Decisions(headless));
    EXPECT_EQ(Lines(r.out).front(), Lines(headless).front()) << "the seed line";
}

}  // namespace
}  // namespace skyrace::app
