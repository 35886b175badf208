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

using test_support::Decisions;
using test_support::Lines;
using test_support::ScriptRun;

/// A scripted `--match` run.
ScriptRun RunScript(const ScratchDir& dir, const std::string& script, const std::string& args) {
    return test_support::RunWindowScript(dir, script, "--match " + args);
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

/// `lines` from the first one equal to `from` on (none when there is none).
std::vector<std::string> LinesFrom(const std::vector<std::string>& lines, const std::string& from) {
    return {std::find(lines.begin(), lines.end(), from), lines.end()};
}

/// The "label <cell> <number>" lines of the first `tree` in `lines` (up to its "end").
std::vector<std::string> TreeLabels(const std::vector<std::string>& lines) {
    std::vector<std::string> labels;
    for (auto l = lines.begin(); l != lines.end() && *l != "end"; ++l) {
        if (l->rfind("label ", 0) == 0) labels.push_back(*l);
    }
    return labels;
}

TEST(ScriptRunTest, APersonsTurnPlayedByTappingAndClickingTheConfirmation) {
    ScratchDir dir;
    // Seed 3, dice: Red first, takes off with a 6 (its airport, cell 80), then with the bonus 3
    // picks a piece of its take-off stack (cell 76): --confirm asks before it moves.
    const ScriptRun r = RunScript(dir,
                                  "await message Select\n"
                                  "tapcell 80\n"
                                  "await message Select\n"
                                  "wait 1000\n"
                                  "tapcell 76\n"
                                  "await panel Number1 up\n"
                                  "click Number1Move\n"
                                  "await panel Number1 down\n"
                                  "await message Green Turn\n",
                                  "--seed 3 --auto-roll --confirm --players human,ai,none,none "
                                  "--dice 6,5,6,3");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto lines = Lines(r.out);
    const auto after = LinesFrom(lines, "touch Red 80");
    const auto touch = std::find(after.begin(), after.end(), "touch Red 76");
    ASSERT_NE(touch, after.end()) << r.out;
    EXPECT_NE(std::find(touch, after.end(), "panel Number1 up"), after.end()) << r.out;
}

/// A how-many choice on a stack of two and what the board shows after it.
struct HowMany {
    const char* name;
    const char* answer;               // the script line that answers the panel
    std::vector<std::string> labels;  // the board's number labels once the pieces landed
};

void PrintTo(const HowMany& h, std::ostream* os) {
    *os << h.answer;
}

class StackChoice : public ::testing::TestWithParam<HowMany> {};

TEST_P(StackChoice, ClosesThePanelAndMovesThatManyPieces) {
    ScratchDir dir;
    // Red takes off with a 6, and twice moves a piece of its take-off stack 3 cells to cell 33
    // (Green cannot move with its 1s); then, with a 2, it touches its stack of two there.
    const ScriptRun r = RunScript(dir,
                                  "await message Select\n"
                                  "tapcell 80\n"
                                  "await message Select\n"
                                  "wait 1000\n"
                                  "tapcell 76\n"
                                  "await message Select\n"
                                  "wait 1000\n"
                                  "tapcell 76\n"
                                  "await message Select\n"
                                  "tree\n"
                                  "tapcell 33\n"
                                  "await panel Number2 up\n" +
                                      std::string(GetParam().answer) +
                                      "\n"
                                      "await panel Number2 down\n"
                                      "await message Green Turn\n"
                                      "wait 1000\n"
                                      "tree\n",
                                  "--seed 3 --auto-roll --players human,ai,none,none "
                                  "--dice 6,5,6,3,1,3,1,2");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto lines = Lines(r.out);
    EXPECT_EQ(TreeLabels(LinesFrom(lines, "roll Red 2")), std::vector<std::string>{"label 33 2"})
        << "the stack of two shows one badge: " << r.out;
    const auto touched = LinesFrom(lines, "touch Red 33");
    ASSERT_FALSE(touched.empty()) << r.out;
    const auto down = LinesFrom(touched, "panel Number2 down");
    ASSERT_FALSE(down.empty()) << r.out;
    EXPECT_EQ(TreeLabels(LinesFrom(down, "message Green Turn")), GetParam().labels) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StackChoice,
    ::testing::Values(HowMany{"ClickOne", "click Number2Move1", {}},
                      HowMany{"ClickTwo", "click Number2Move2", {"label 35 2"}},
                      HowMany{"KeyOne", "key 1", {}}, HowMany{"KeyTwo", "key 2", {"label 35 2"}},
                      HowMany{"ReturnMovesAll", "key Return", {"label 35 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptRunTest, TheMatchPanelsShowTheirTextsInTheChosenLanguage) {
    // The panels are built with the match scene: the table must be read before them.
    ScratchDir dir;
    const ScriptRun r = RunScript(dir,
                                  "await camera home\nclick Pause\nawait panel optionMenu up\n"
                                  "click Quit\nawait panel quitMenu up\ntree\n",
                                  "--seed 3 --size 320x180 --players human,ai,none,none");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto lines = Lines(r.out);
    const auto title = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("ui quitMenu/Frame/Title ", 0) == 0;
    });
    ASSERT_NE(title, lines.end()) << r.out;
    EXPECT_NE(title->find("Leave this match?"), std::string::npos) << *title;
}

TEST(ScriptRunTest, TheOptionMenuPausesTouchButNotTheMatch) {
    ScratchDir dir;
    // Green plays first (5 against 6); the menu opens on its turn. The computer keeps rolling
    // while it is up; the person's tap on its airport does nothing until the menu is left.
    const ScriptRun r =
        RunScript(dir,
                  "await camera home\n"
                  "await message Green Turn\n"
                  "click Pause\n"
                  "await panel optionMenu up\n"
                  "await message Select\n"
                  "wait 1500\n"
                  "tapcell 80\n"
                  "wait 1500\n"
                  "key Escape\n"
                  "await panel optionMenu down\n"
                  "wait 500\n"
                  "tapcell 80\n"
                  "await touch Red\n"
                  "key Escape\n"
                  "await panel optionMenu up\n"
                  "key Escape\n"
                  "await panel optionMenu down\n",
                  "--seed 3 --auto-roll --players human,ai,none,none --dice 5,6,1,6");
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    const auto lines = Lines(r.out);
    const auto up = std::find(lines.begin(), lines.end(), "panel optionMenu up");
    const auto down = std::find(up, lines.end(), "panel optionMenu down");
    ASSERT_NE(down, lines.end()) << r.out;
    EXPECT_NE(std::find(up, down, "roll Green 1"), down) << "the match went on: " << r.out;
    EXPECT_NE(std::find(up, down, "roll Red 6"), down) << r.out;
    EXPECT_EQ(std::find_if(up, down, [](const std::string& l) { return l.rfind("touch", 0) == 0; }),
              down)
        << "no touch while the menu is up: " << r.out;
    const auto touch = std::find(down, lines.end(), "touch Red 80");
    ASSERT_NE(touch, lines.end()) << r.out;
    // Escape opens the menu and Escape again leaves it.
    EXPECT_NE(std::find(touch, lines.end(), "panel optionMenu up"), lines.end()) << r.out;
    EXPECT_EQ(lines.back(), "panel optionMenu down") << r.out;
}

/// The stored-volume lines of a run.
/// The lines that store the sound volume.
std::vector<std::string> PrefLines(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& l : lines) {
        if (l.rfind("pref SoundVolume ", 0) == 0) kept.push_back(l);
    }
    return kept;
}

TEST(ScriptRunTest, TheVolumeIsStoredOnlyWhenTheMenuIsResumed) {
    ScratchDir dir;
    // At 320x180 the slider spans x 105..215 at y 91..103: dragging to x 160 sets it to half.
    const std::string open =
        "await camera home\n"
        "click Pause\n"
        "await panel optionMenu up\n"
        "wait 500\n";
    const std::string options = "--seed 3 --size 320x180 --players human,ai,none,none";
    const ScriptRun resumed =
        RunScript(dir,
                  open + "drag 120 97 160 97 300\nwait 100\ntree\nclick Resume\n" +
                      "await panel optionMenu down\nwait 500\n",
                  options);
    ASSERT_EQ(resumed.status, 0) << resumed.err << resumed.out;
    const auto lines = Lines(resumed.out);
    const auto tree = std::find(lines.begin(), lines.end(), "end");
    EXPECT_TRUE(PrefLines({lines.begin(), tree}).empty()) << "nothing stored while dragging";
    EXPECT_EQ(PrefLines(lines), std::vector<std::string>{"pref SoundVolume 0.5"}) << resumed.out;

    // Leaving the match through Quit and Exit stores no volume (the earlier half stays; the main
    // menu it returns to stores its own first-run flag).
    const ScriptRun left =
        RunScript(dir,
                  open + "drag 160 97 200 97 300\nclick Quit\nawait panel quitMenu up\n" +
                      "click Exit\nwait 500\n",
                  options);
    ASSERT_EQ(left.status, 0) << left.err << left.out;
    EXPECT_TRUE(PrefLines(Lines(left.out)).empty()) << left.out;
}

TEST(ScriptRunTest, AWholeMatchPrintsTheHeadlessLinesForTheSameDecisions) {
    ScratchDir dir;
    const std::string options = "--seed 3 --auto-roll --players human,ai,none,none";
    int status = 0;
    const std::string headless =
        RunShell("'" SKYRACE_BINARY "' --headless " + options + " 2>/dev/null", &status);
    ASSERT_EQ(status, 0);
    const ScriptRun r =
        RunScript(dir, test_support::PersonTaps(headless, "Red") + "await hash\nquit\n", options);
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(Decisions(r.out), Decisions(headless));
    EXPECT_EQ(Lines(r.out).front(), Lines(headless).front()) << "the seed line";
}

}  // namespace
}  // namespace skyrace::app
