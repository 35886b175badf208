/*
 * Tests the text table with its stored language choice, and the search for the assets folder that
 * holds the shipped table. The table tests share a fixture that loads a small JSON table and keeps
 * the language in memory preferences, while parameterised rows cover odd stored values, broken
 * JSON and the order of the folder search. The shipped table is compared both ways with a key list
 * gathered from the code that shows text: no key without text and no text without a key. Log
 * captures tell a reported failure from a silent fallback.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "app/match_replay.hpp"
#include "core/types.hpp"
#include "frontend/main_menu_gui.hpp"
#include "frontend/network_ui_module.hpp"
#include "frontend/start_game_menu.hpp"
#include "platform/asset_paths.hpp"
#include "platform/localisation.hpp"
#include "platform/log.hpp"
#include "platform/memory_preferences.hpp"
#include "presentation/match_hud.hpp"
#include "presentation/match_scene.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::platform {
namespace {

// The rows have different gaps, so each fallback step has a key that needs it: Ready has all three
// languages, Go has English alone, and OnlyChinese lacks both English and Chinese-T.
constexpr const char* kTable = R"({
  "Ready": { "English": "Get ready", "Chinese-T": "準備", "Chinese-S": "准备" },
  "Go": { "English": "Go!" },
  "OnlyChinese": { "Chinese-S": "只有简体" }
})";

class LocalisationTest : public ::testing::Test {
  protected:
    // EXPECT and not ASSERT, because gtest's ASSERT macros cannot be used in a constructor.
    LocalisationTest() { EXPECT_TRUE(table.LoadJson(kTable)); }

    // Members are built in this order and destroyed in reverse. prefs must stay above table, which
    // is constructed from it and writes to it, and the capture is in place before the table can
    // log.
    CapturingLogSink log;
    MemoryPreferences prefs;
    Localisation table{prefs};
};

TEST_F(LocalisationTest, LooksUpThenFallsBackToEnglishThenToTheKey) {
    EXPECT_EQ(table.language(), "English");
    EXPECT_EQ(table.Text("Ready"), "Get ready");
    table.SetLanguage("Chinese-T");
    EXPECT_EQ(table.Text("Ready"), "準備");
    // Go has no Chinese-T text, so the English one is used. OnlyChinese has neither, and its
    // Chinese-S text is not tried: the key itself comes back.
    EXPECT_EQ(table.Text("Go"), "Go!");
    EXPECT_EQ(table.Text("OnlyChinese"), "OnlyChinese");
    EXPECT_EQ(table.Text("Missing key"), "Missing key");
    EXPECT_EQ(table.Text(""), "");
    table.SetLanguage("Chinese-S");
    EXPECT_EQ(table.Text("Ready"), "准备");
    EXPECT_EQ(table.Text("OnlyChinese"), "只有简体");
    // Falling back, even for a key that is not in the table, logs nothing.
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(LocalisationTest, LanguageIsKeptAcrossRuns) {
    table.SetLanguage("Chinese-S");
    EXPECT_EQ(prefs.GetString(Localisation::kLanguageKey), "Chinese-S");
    // SetLanguage flushes at once, so the choice does not depend on a later save.
    EXPECT_EQ(prefs.flushCount(), 1);

    // The second table shares nothing with the first but the preferences, and it needs no loaded
    // JSON to know its language.
    Localisation nextRun(prefs);
    EXPECT_EQ(nextRun.language(), "Chinese-S");
    EXPECT_EQ(nextRun.languageNumber(), 2);

    // An unknown name is replaced by English in the store as well, so it cannot come back on the
    // next run.
    table.SetLanguage("Klingon");
    EXPECT_EQ(prefs.GetString(Localisation::kLanguageKey), "English");
    EXPECT_EQ(table.languageNumber(), 0);
}

struct Stored {
    const char* name;
    std::function<void(MemoryPreferences&)> store;
    int number;
    friend void PrintTo(const Stored& row, std::ostream* out) { *out << row.name; }
};

class StoredLanguage : public ::testing::TestWithParam<Stored> {};

TEST_P(StoredLanguage, MapsToItsNumber) {
    MemoryPreferences prefs;
    GetParam().store(prefs);
    // The language is read while the table is constructed, so the row has to store its value
    // first.
    EXPECT_EQ(Localisation(prefs).languageNumber(), GetParam().number);
}

// The numbers are 0 for English, 1 for Chinese-T and 2 for Chinese-S. Names must match exactly, so
// "chinese-t" gives 0. The WrongType row stores the integer 2 and still gives 0, since the
// language is read as a string and not as a number.
INSTANTIATE_TEST_SUITE_P(
    Names, StoredLanguage,
    ::testing::Values(
        Stored{"Absent", [](MemoryPreferences&) {}, 0},
        Stored{"English", [](MemoryPreferences& p) { p.SetString("Language", "English"); }, 0},
        Stored{"ChineseT", [](MemoryPreferences& p) { p.SetString("Language", "Chinese-T"); }, 1},
        Stored{"ChineseS", [](MemoryPreferences& p) { p.SetString("Language", "Chinese-S"); }, 2},
        Stored{"OtherCase", [](MemoryPreferences& p) { p.SetString("Language", "chinese-t"); }, 0},
        Stored{"Unknown", [](MemoryPreferences& p) { p.SetString("Language", "French"); }, 0},
        Stored{"WrongType", [](MemoryPreferences& p) { p.SetInt("Language", 2); }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct Malformed {
    const char* name;
    const char* json;
    friend void PrintTo(const Malformed& row, std::ostream* out) { *out << row.name; }
};

// LocalisationTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would add a second Test base and make the class ambiguous.
class MalformedTable : public LocalisationTest, public ::testing::WithParamInterface<Malformed> {};

// A broken table must not stop the game: an error, an empty table, and keys shown as they are.
TEST_P(MalformedTable, LeavesAnEmptyTableAndALoggedError) {
    // The fixture's three good entries are in place here, so the size of 0 below shows that a
    // failed load also drops what was loaded before.
    ASSERT_EQ(table.size(), 3u);
    EXPECT_FALSE(table.LoadJson(GetParam().json, "test table"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "localisation table 'test table' is malformed"));
    EXPECT_EQ(table.size(), 0u);
    EXPECT_EQ(table.Text("Ready"), "Ready");
}

// The rows break the table at different depths: the syntax, the top level, an entry, a text, a
// language name and the encoding. The byte \xff cannot occur in valid UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Files, MalformedTable,
    ::testing::Values(Malformed{"NotJson", "{ \"Ready\": "}, Malformed{"Empty", ""},
                      Malformed{"TopLevelArray", "[\"Ready\"]"},
                      Malformed{"EntryNotObject", R"({"Ready": "Get ready"})"},
                      Malformed{"TextNotString", R"({"Ready": {"English": 3}})"},
                      Malformed{"UnknownLanguage", R"({"Ready": {"French": "Prêt"}})"},
                      Malformed{"BadUtf8", "{\"Ready\": {\"English\": \"\xff\"}}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalisationTest, MissingFileLeavesAnEmptyTable) {
    // A file that cannot be read is treated like a broken one: the earlier entries go, and the
    // error names the path.
    EXPECT_FALSE(table.LoadFile("/nonexistent/localisation.json"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "/nonexistent/localisation.json"));
    EXPECT_EQ(table.Text("Ready"), "Ready");
}

// The shipped table has all three languages for every key the game shows.
TEST(ShippedLocalisation, HasEveryKeyInEveryLanguage) {
    CapturingLogSink log;
    MemoryPreferences prefs;
    Localisation table(prefs);
    const std::filesystem::path assets = FindAssetsDir();
    // ASSERT stops the test here, since without a table every check below would fail and bury the
    // cause.
    ASSERT_FALSE(assets.empty());
    ASSERT_TRUE(table.LoadFile(assets / Localisation::kFileName));

    std::vector<std::string> keys = {"Ready",
                                     "Sequence",
                                     "Go",
                                     "TouchDice",
                                     "Play Order",
                                     "Bonus Turn",
                                     "Select",
                                     "notMove",
                                     "MoveThis",
                                     "MoveHowMany",
                                     "Block",
                                     "BlockJump",
                                     "BlockFly",
                                     "Timeout",
                                     "connecting",
                                     "youAreUsing",
                                     "kChess",
                                     "disconnected",
                                     "changeToAI",
                                     "k_noInternetMessage",
                                     "k_noIncomeMessage",
                                     "k_notAllowPlayMessage"};
    for (const std::string_view key : frontend::MainMenuGUI::TextKeys()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.emplace_back(key);
    }
    // Each colour label gives three keys: the label alone, with " Player" and with " Turn".
    for (const std::string_view color : core::kColorLabel) {
        keys.emplace_back(color);
        keys.push_back(std::string(color) + " Player");
        keys.push_back(std::string(color) + " Turn");
    }
    for (const std::string_view key : presentation::kHudTextKeys)
        keys.emplace_back(key);
    for (const std::string_view key : presentation::HelpOverlay::kTextKeys)
        keys.emplace_back(key);
    for (std::string& key : frontend::SetupTextKeys())
        keys.push_back(std::move(key));
    for (const std::string_view key : frontend::NetworkUIModule::TextKeys())
        keys.emplace_back(key);
    keys.emplace_back(app::kReplayKeysText);
    // The sources may name the same key. std::unique drops only neighbouring duplicates, so the
    // sort has to come first, and a duplicate left in would spoil the size comparison at the end.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (const std::string& key : keys) {
        for (int language = 0; language < kLanguageCount; ++language) {
            EXPECT_TRUE(table.HasText(key, language)) << key << " in " << kLanguageNames[language];
        }
    }
    // The loop has shown that each listed key is in the table, so equal counts leave no room for
    // an extra entry.
    EXPECT_EQ(table.size(), keys.size()) << "a key in the file that the game never shows";
    EXPECT_EQ(log.lines().size(), 0u);
}

struct Search {
    const char* name;
    std::vector<std::string> folders;  // made below the scratch folder
    const char* setting;               // nullptr: the variable is not set
    const char* found;                 // "": nothing found
    friend void PrintTo(const Search& row, std::ostream* out) { *out << row.name; }
};

class AssetsSearch : public ::testing::TestWithParam<Search> {};

TEST_P(AssetsSearch, TakesTheFirstThatExists) {
    const test_support::ScratchDir dir;
    CapturingLogSink log;
    // Stands for the folder of the executable. It must exist in every row, so that
    // "../../share/skyrace" leads from it to a/share/skyrace.
    std::filesystem::create_directories(dir / "a/b/bin");
    for (const std::string& folder : GetParam().folders) {
        std::filesystem::create_directories(dir / folder);
    }
    const char* setting = GetParam().setting;
    // The string_view points into a temporary string that lives until the end of this statement.
    // That covers the call, but the view must not be kept in a variable of its own.
    const std::filesystem::path found = FindAssetsDir(
        setting ? std::optional<std::string_view>((dir / setting).string()) : std::nullopt,
        dir / "a/b/bin", "../../share/skyrace");
    const std::string expected = GetParam().found;
    // Paths compare by their text, so the Installed row needs a result without "..":
    // a/share/skyrace and not a/b/bin/../../share/skyrace.
    EXPECT_EQ(found, expected.empty() ? std::filesystem::path() : dir / expected);
    const bool settingMissing = setting && !std::filesystem::is_directory(dir / setting);
    // A setting that names no folder costs one error and finding nothing costs another.
    // StaleSettingSkipped therefore logs 1 and Nowhere logs 2.
    EXPECT_EQ(log.Count(LogLevel::Error), (settingMissing ? 1 : 0) + (expected.empty() ? 1 : 0));
}

// In the rows SettingFirst, BesideExecutable, OneUp and TwoUp a folder of lower rank exists too,
// so they check the order and not just that something is found.
INSTANTIATE_TEST_SUITE_P(
    Order, AssetsSearch,
    ::testing::Values(
        Search{"SettingFirst", {"mine", "a/b/bin/assets"}, "mine", "mine"},
        Search{"StaleSettingSkipped", {"a/b/bin/assets"}, "gone", "a/b/bin/assets"},
        Search{"BesideExecutable", {"a/b/bin/assets", "a/b/assets"}, nullptr, "a/b/bin/assets"},
        Search{"OneUp", {"a/b/assets", "a/assets"}, nullptr, "a/b/assets"},
        Search{"TwoUp", {"a/assets", "a/share/skyrace"}, nullptr, "a/assets"},
        Search{"Installed", {"a/share/skyrace", "src/assets"}, nullptr, "a/share/skyrace"},
        Search{"Nowhere", {}, "gone", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::platform
