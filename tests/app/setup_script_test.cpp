// The setup menus through the real program's scripts: the single-player menu's Start begins the
// match it shows and stores those choices, a later run's menu restores them, and a user rule slot
// edited in the rule editor is the one the match then plays by. A window's match started from the
// menus plays seed 1 (a script's first match), so the headless match of seed 1 with the same
// choices and the same person's decisions prints the same rolls and touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/script_run.hpp"

namespace skyrace::app {
namespace {

using test_support::BeforeNth;
using test_support::Decisions;
using test_support::kPickEnglish;
using test_support::Lines;
using test_support::PersonTaps;
using test_support::RunShell;
using test_support::RunWindowScript;
using test_support::ScratchDir;
using test_support::ScriptRun;

/// The main menu's way to the single-player menu.
constexpr const char* kOpenSinglePlay = "click SinglePlayButton\nawait panel SinglePlayMenu up\n";

/// A later run's Start of the single-player menu, on whatever it shows.
std::string StartStoredChoices() {
    return std::string("await panel MainMenu up\n") + kOpenSinglePlay + "click SingleStart\n";
}

/// The person's piece choices played before a run stops at the next one: enough for the
/// computer's strengths to show in its moves.
constexpr int kChoices = 10;

/// The headless match of seed 1 with `options`.
std::string Headless(const std::string& options) {
    int status = 0;
    const std::string out =
        RunShell("'" SKYRACE_BINARY "' --headless --seed 1 " + options + " 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << options;
    return out;
}

/// Runs `menu` (clicks ending in the setup menu's Start), then plays the person's first
/// `choices` piece choices of `headless` and stops at the next one.
ScriptRun StartAndPlay(const ScratchDir& dir, const std::string& menu, const std::string& headless,
                       const std::string& colour, int choices = kChoices) {
    return RunWindowScript(dir,
                           menu + "await scene NormalGame\n" +
                               PersonTaps(headless, colour, choices) +
                               "await message Select\nquit\n",
                           "");
}

/// The rolls and touches of `headless` up to the person's choice after the first `choices`.
std::vector<std::string> Expected(const std::string& headless, int choices = kChoices) {
    return Decisions(BeforeNth(headless, "message Select", choices + 1));
}

/// The `pref` lines of a run.
std::vector<std::string> Prefs(const std::string& out) {
    std::vector<std::string> kept;
    for (const std::string& l : Lines(out)) {
        if (l.rfind("pref PlayMenu-0-", 0) == 0 || l.rfind("pref YourID ", 0) == 0)
            kept.push_back(l);
    }
    return kept;
}

TEST(SetupScript, SinglePlayStartsTheChosenMatchAndALaterRunRestoresTheChoices) {
    ScratchDir dir;
    // Yellow is the person; Red High, Green Low, Blue Mid; dice roll by themselves.
    const std::string headless =
        Headless("--players ai,ai,ai,human --levels high,low,mid,mid --auto-roll");
    const std::vector<std::string> expected = Expected(headless);
    ASSERT_GT(expected.size(), 20u) << headless;
    ASSERT_NE(Expected(Headless("--players ai,ai,ai,human --auto-roll")), expected)
        << "the strengths change these first moves";

    const ScriptRun first = StartAndPlay(dir,
                                         std::string(kPickEnglish) + kOpenSinglePlay +
                                             "click SingleYellowHuman\nclick SingleRedHigh\n"
                                             "click SingleGreenLow\nclick SingleBlueMid\n"
                                             "click SingleAutoRollOn\nclick SingleStart\n",
                                         headless, "Yellow");
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    EXPECT_EQ(Decisions(first.out), expected) << first.out;
    const std::vector<std::string> stored = Prefs(first.out);
    for (const char* line : {"pref YourID 3", "pref PlayMenu-0-AI0 2", "pref PlayMenu-0-AI1 0",
                             "pref PlayMenu-0-AI2 1", "pref PlayMenu-0-1 1", "pref PlayMenu-0-0 0"})
        EXPECT_NE(std::find(stored.begin(), stored.end(), line), stored.end()) << line;

    // No clicks on the choices: the menu shows the stored ones and Start plays them again.
    const ScriptRun second = StartAndPlay(dir, StartStoredChoices(), headless, "Yellow");
    ASSERT_EQ(second.status, 0) << second.err << second.out;
    EXPECT_EQ(Decisions(second.out), expected) << second.out;
    EXPECT_EQ(Prefs(second.out), stored) << "Start stores the restored choices unchanged";
}

TEST(SetupScript, AUserSlotEditedInTheRuleEditorIsTheRuleTheMatchPlaysBy) {
    ScratchDir dir;
    // Custom 1 (slot 2) takes off on a 6 only (row 0, value 2); rule set A on every even roll.
    const ScriptRun edited = RunWindowScript(
        dir,
        std::string(kPickEnglish) + kOpenSinglePlay +
            "click SingleRule2\nclick SingleEditRule\nawait panel GameRuleMenu up\n"
            "click RuleRow0Value2\nclick RuleSave\nawait panel SinglePlayMenu up\n"
            "click SingleAutoRollOn\nclick SingleStart\nawait scene NormalGame\nawait message "
            "Select\nquit\n",
        "");
    ASSERT_EQ(edited.status, 0) << edited.err << edited.out;
    const std::vector<std::string> out = Lines(edited.out);
    EXPECT_NE(std::find(out.begin(), out.end(), "pref CustomerRule-1-0 2"), out.end());
    EXPECT_NE(std::find(out.begin(), out.end(), "pref PlayMenu-0-0 2"), out.end());

    // The headless match reads slot 2 from the store the menus wrote.
    const std::string players = "--players human,ai,ai,ai --levels low,low,low,low --auto-roll";
    const std::string slot2 =
        Headless(players + " --rule 2 --data-dir '" + (dir / "data").string() + "'");
    EXPECT_EQ(slot2, Headless(players + " --set startNumber=2")) << "the store holds the edit";
    EXPECT_EQ(Decisions(edited.out), Expected(slot2, 0)) << edited.out;
    ASSERT_NE(Expected(slot2, 0), Expected(Headless(players), 0)) << "the rule changes them";

    // A later run's menu restores the slot; the match plays by it on.
    const ScriptRun again = StartAndPlay(dir, StartStoredChoices(), slot2, "Red", 2);
    ASSERT_EQ(again.status, 0) << again.err << again.out;
    EXPECT_EQ(Decisions(again.out), Expected(slot2, 2)) << again.out;
}

}  // namespace
}  // namespace skyrace::app
