// The game's front end through the real program's scripts: the first run asks for the language
// and stores that it did, the theme button repaints the demonstration board and the theme is
// there again after a restart, the offline gate lets people into the multiplayer menu twice in a
// row and then no more, a match started from the menu returns to it, and a damaged store still
// opens the menus on the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_preferences.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/script_run.hpp"

namespace skyrace::app {
namespace {

using test_support::kPickEnglish;
using test_support::Lines;
using test_support::RunWindowScript;
using test_support::ScratchDir;
using test_support::ScriptRun;

// Each test feeds a script of waits, clicks and keys to the real program through RunWindowScript
// and then checks the lines it printed. Has wants a whole line, so `theme 1` does not match `theme
// 12`, while Starting and Widget select by prefix. The preference store lives in the scratch
// directory: a new directory gives a first run, and running again in the same one is a restart.
// Scripts wait for a panel before they click in it, and a `tree` command prints the widgets as
// they stand at that moment.
bool Has(const std::string& out, const std::string& line) {
    const std::vector<std::string> lines = Lines(out);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

/// The lines starting with `prefix`.
std::vector<std::string> Starting(const std::string& out, const std::string& prefix) {
    // Order and duplicates are kept, because the tests index into the result and count repeated
    // lines.
    std::vector<std::string> kept;
    for (const std::string& l : Lines(out)) {
        if (l.rfind(prefix, 0) == 0) kept.push_back(l);
    }
    return kept;
}

/// The part of `out` before the line `line` (all of it when there is none).
std::string Before(const std::string& out, const std::string& line) {
    // The newlines on both sides make this match a whole line, and `at + 1` keeps the one that
    // ends the line before. From "a\nlanguage 2\nb\n" the result is "a\n".
    const std::size_t at = out.find("\n" + line + "\n");
    return at == std::string::npos ? out : out.substr(0, at + 1);
}

/// The `ui` line of a widget path, or "".
std::string Widget(const std::string& out, const std::string& path) {
    // The space after the path keeps `MainMenu` from matching its children, such as
    // `MainMenu/Frame/Title`. The loop returns the first match.
    for (const std::string& l : Starting(out, "ui " + path + " "))
        return l;
    return {};
}

TEST(MenuScript, TheFirstRunAsksForTheLanguageOnceAndStoresThatItDid) {
    ScratchDir dir;
    // The script prints the tree twice, once while the language is being asked for and once after
    // the choice.
    const ScriptRun first = RunWindowScript(dir,
                                            "await scene Loading\nawait panel LanguageMenu up\n"
                                            "tree\nclick ChineseSButton\nawait scene MainMenu\n"
                                            "await panel MainMenu up\ntree\n",
                                            "");
    ASSERT_EQ(first.status, 0) << first.err;
    // Only the output before the choice is searched here. The second tree does contain the main
    // menu and a title, so searching all of it would defeat the two checks for absence.
    const std::string asked = Before(first.out, "language 2");
    EXPECT_NE(Widget(asked, "LanguageMenu"), "");
    EXPECT_EQ(Widget(asked, "MainMenu"), "") << "the main menu is hidden on the first run";
    EXPECT_EQ(Widget(asked, "Title_E"), "") << "no title before a language is chosen";
    EXPECT_TRUE(Has(first.out, "pref Initialization 1"));
    EXPECT_TRUE(Has(first.out, "language 2"));
    EXPECT_TRUE(Has(first.out, "pref Language Chinese-S"));
    EXPECT_NE(Widget(first.out, "Title_S"), "");
    EXPECT_NE(Widget(first.out, "MainMenu/Frame/Title").find("主菜单"), std::string::npos)
        << first.out;

    // The same directory is used again, and the script waits for the main menu without picking a
    // language, so a second question would leave it waiting.
    const ScriptRun second = RunWindowScript(dir, "await panel MainMenu up\ntree\n", "");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(Has(second.out, "panel LanguageMenu up"));
    EXPECT_TRUE(Starting(second.out, "pref ").empty()) << "a good store is not written again";
    EXPECT_NE(Widget(second.out, "Title_S"), "");
}

TEST(MenuScript, TheThemeButtonRepaintsTheBoardAndTheThemeIsKeptAcrossARestart) {
    ScratchDir dir;
    const ScriptRun r =
        RunWindowScript(dir, std::string(kPickEnglish) + "tree\nclick ThemesButton\ntree\n", "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "theme 1"));
    EXPECT_TRUE(Has(r.out, "pref Themes 1"));
    // Sixteen pieces per tree; piece materials are 8 + colour + 4 x scheme (theme 0: scheme 1,
    // theme 1: scheme 0).
    const std::vector<std::string> demo = Starting(r.out, "demo ");
    // Two trees of sixteen pieces, the first before the click and the second after it.
    ASSERT_EQ(demo.size(), 32u);
    // Colour 0 under scheme 1 gives 8 + 0 + 4 = 12, and colour 3 gives 15. After the click scheme
    // 0 gives 8 and 11, while the other numbers of each piece stay the same.
    EXPECT_EQ(demo[0], "demo 0 51 12");
    EXPECT_EQ(demo[15], "demo 3 5 15");
    EXPECT_EQ(demo[16], "demo 0 51 8");
    EXPECT_EQ(demo[31], "demo 3 5 11");

    const ScriptRun again =
        RunWindowScript(dir, "await panel MainMenu up\ntree\nclick ThemesButton\n", "");
    ASSERT_EQ(again.status, 0) << again.err;
    // This tree is printed before the click, so the theme can only come from the store. Piece 8
    // has colour 2, and 8 + 2 + 0 = 10.
    EXPECT_EQ(Starting(again.out, "demo ")[8], "demo 2 2 10") << "theme 1 again: scheme 0";
    EXPECT_TRUE(Has(again.out, "theme 2"));
}

TEST(MenuScript, WithoutInternetTheMultiplayerMenuOpensTwiceInARowThenNoMore) {
    ScratchDir dir;
    std::string script = kPickEnglish;
    // Each attempt prints its tree while the notice is up, so the three texts can be read in order
    // later.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        script +=
            "click MultiplayerButton\nawait panel NoInternetMenu up\ntree\n"
            "click NoInternetConfirm\n";
        // The first two confirmations lead into the multiplayer menu, which has to be left again.
        // The third goes straight back to the main menu.
        script += attempt < 3 ? "await panel MultiMenu up\nclick MultiBackButton\n" : "";
        script += "await panel MainMenu up\n";
    }
    const ScriptRun off = RunWindowScript(dir, script, "", "SKYRACE_OFFLINE=1");
    ASSERT_EQ(off.status, 0) << off.err;
    const std::vector<std::string> texts =
        Starting(off.out, "ui NoInternetMenu/Frame/NoInternetText ");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts[0].find("No internet connection. Multiplayer"), std::string::npos);
    EXPECT_NE(texts[1].find("Still no internet"), std::string::npos);
    EXPECT_NE(texts[2].find("not available without"), std::string::npos);
    EXPECT_EQ(Starting(off.out, "panel MultiMenu up").size(), 2u);
    EXPECT_TRUE(Has(off.out, "pref NoInternetTimes 3"));
    // One full-screen advertisement for each of the two attempts that were let in, none for the
    // third.
    EXPECT_EQ(Starting(off.out, "device ShowFullScreenAd 1").size(), 2u);

    // A connection resets the count; the next offline attempt is the first again.
    const ScriptRun on = RunWindowScript(
        dir, "await panel MainMenu up\nclick MultiplayerButton\nawait panel MultiMenu up\n", "");
    ASSERT_EQ(on.status, 0) << on.err;
    // This run leaves out SKYRACE_OFFLINE, and the stored 3 from the run before goes back to 0.
    EXPECT_TRUE(Has(on.out, "pref NoInternetTimes 0"));
    const ScriptRun offAgain = RunWindowScript(
        dir, "await panel MainMenu up\nclick MultiplayerButton\nawait panel NoInternetMenu up\n",
        "", "SKYRACE_OFFLINE=1");
    // Without the reset the count would have gone on from 3 to 4.
    EXPECT_TRUE(Has(offAgain.out, "pref NoInternetTimes 1"));
}

TEST(MenuScript, AMatchStartedFromTheMenuReturnsToItAndOnlyTheQuitMenuEndsTheApp) {
    ScratchDir dir;
    // Two ways out are taken in turn. Escape in the match leads through optionMenu and quitMenu
    // back to the main menu; Escape there opens QuitMenu, whose button ends the program. The panel
    // names quitMenu and QuitMenu differ only in case.
    const ScriptRun r = RunWindowScript(
        dir,
        std::string(kPickEnglish) +
            "click SinglePlayButton\nawait panel SinglePlayMenu up\nclick SingleStart\n"
            "await scene NormalGame\nawait camera home\nkey Escape\nawait panel optionMenu up\n"
            "click Quit\nawait panel quitMenu up\nclick Exit\nawait scene MainMenu\n"
            "await panel MainMenu up\nkey Escape\nawait panel QuitMenu up\n"
            "click QuitGameButton\nwait 60000\ntree\n",
        "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "device ApplicationExit"));
    EXPECT_TRUE(Has(r.out, "device ad ShowBannerAd 0 passed")) << "a local match's banner";
    EXPECT_TRUE(Has(r.out, "device ad RemoveBannerAd 0 passed")) << "gone as the match is left";
    // One for the Escape in the match and one for the Escape in the main menu.
    EXPECT_EQ(Starting(r.out, "device BackKey").size(), 2u);
    // The script's last command is `tree`, so any `ui` line would mean that the program was still
    // running after the quit button.
    EXPECT_TRUE(Starting(r.out, "ui ").empty()) << "the window closed at the quit menu";
    EXPECT_EQ(Starting(r.out, "scene MainMenu").size(), 3u) << r.out;
}

TEST(MenuScript, TheWelcomeAdvertisementIsSpacedAcrossRestartsAndNeedsConsent) {
    ScratchDir dir;
    const std::string shown = "device ad ShowFullScreenAd 0 passed";
    const ScriptRun first = RunWindowScript(dir, std::string(kPickEnglish) + "wait 1000\n", "");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(Starting(first.out, shown).size(), 1u) << "the first opening, not the one after it";
    // The recording binding's clock starts at the same UTC time in every run: 30 minutes later
    // is still ahead.
    const ScriptRun again = RunWindowScript(dir, "await panel MainMenu up\nwait 1000\n", "");
    // The prefix stops after the minutes, so the exact second at which the first run stored the
    // time does not matter.
    EXPECT_EQ(Starting(again.out, "device ad ShowFullScreenAd 0 spaced 2025-01-01T00:30:").size(),
              1u)
        << again.out;
    // A time two days ahead (a clock turned back) does not hold it; nor does a damaged one.
    for (const char* stored : {"2025-01-03T00:00:00Z", "2025-01-01T00:10:00"}) {
        {
            // The inner scope closes the store before the program opens the same file.
            platform::SqlitePreferences store(dir / "data" /
                                              platform::SqlitePreferences::kFileName);
            store.SetString("WelcomeTime-0", stored);
            store.Flush();
        }
        const ScriptRun r = RunWindowScript(dir, "await panel MainMenu up\nwait 1000\n", "");
        // The second value lacks the closing Z. Read as a valid time, ten past midnight would
        // still be ahead of the clock and would hold the advertisement back, so showing it proves
        // the value was rejected.
        EXPECT_EQ(Starting(r.out, shown).size(), 1u) << stored;
        // The bad value is also replaced by a new time, half an hour after the clock's start.
        EXPECT_EQ(Starting(r.out, "pref WelcomeTime-0 2025-01-01T00:30:").size(), 1u) << stored;
    }
    // Without consent nothing reaches the device, whatever is stored.
    const ScriptRun none = RunWindowScript(dir, "await panel MainMenu up\nwait 1000\n", "",
                                           "SKYRACE_DEVICE=recording,noconsent");
    // The last round left a time still ahead, which alone would give `spaced`. The answer
    // `no-consent` shows that consent is decided first.
    EXPECT_TRUE(Has(none.out, "device ad ShowFullScreenAd 0 no-consent")) << none.out;
}

TEST(MenuScript, ADamagedStoreOpensTheMenusOnTheDefaults) {
    ScratchDir dir;
    {
        // The program has not run in this directory yet, so the folder for the store has to be
        // made first.
        std::filesystem::create_directories(dir / "data");
        platform::SqlitePreferences store(dir / "data" / platform::SqlitePreferences::kFileName);
        store.SetString("Themes", "dark");
        // The number equals a set flag, but it is stored as a float, so the type alone makes it
        // unusable.
        store.SetFloat("Initialization", 1.0f);
        // This one has the right type and a value out of range, unlike the entries around it.
        store.SetInt("NoInternetTimes", -5);
        store.SetInt("Language", 1);
        store.SetString("SoundVolume", "loud");
        store.Flush();
    }
    // Picking a language works here because the unusable flag makes the program ask for it again.
    const ScriptRun r = RunWindowScript(dir,
                                        std::string(kPickEnglish) +
                                            "click MultiplayerButton\nawait panel NoInternetMenu "
                                            "up\nclick NoInternetConfirm\nawait panel MainMenu "
                                            "up\nclick OptionButton\nawait panel OptionMenu up\n",
                                        "", "SKYRACE_OFFLINE=1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Has(r.out, "pref Themes 0")) << "a theme of another type is rewritten as 0";
    EXPECT_TRUE(Has(r.out, "pref Initialization 1")) << "a flag of another type is a first run";
    // The stored -5 is taken as 100 and this attempt adds one. That is past the two attempts
    // allowed, so the multiplayer menu must not open.
    EXPECT_TRUE(Has(r.out, "pref NoInternetTimes 101")) << "a negative count reads as 100";
    EXPECT_EQ(Starting(r.out, "panel MultiMenu up").size(), 0u);
}

}  // namespace
}  // namespace skyrace::app
