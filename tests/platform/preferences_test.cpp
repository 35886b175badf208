// The behaviour every binding of the stored preferences promises, run on each binding.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

#include "platform/memory_preferences.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::platform {
namespace {

struct Binding {
    const char* name;
    // Makes the binding under test. The folder is for bindings that keep a file, and the memory
    // one ignores it.
    std::function<std::unique_ptr<Preferences>(const std::filesystem::path& dir)> make;
    friend void PrintTo(const Binding& row, std::ostream* out) { *out << row.name; }
};

// The tests use nothing but the Preferences interface, so a new binding needs just one more row in
// the list below to run through them all.
class PreferencesContract : public ::testing::TestWithParam<Binding> {
  protected:
    // Runs `check` on what was just written, then again once it has been flushed, so that a
    // binding that batches writes is tested on its pending and on its stored values.
    void CheckBeforeAndAfterFlush(const std::function<void()>& check) {
        {
            SCOPED_TRACE("before flush");
            check();
        }
        prefs->Flush();
        SCOPED_TRACE("after flush");
        check();
    }

    // dir must stay above prefs: the initializer of prefs uses its path, and in reverse
    // destruction order the preferences are closed before the folder object goes.
    test_support::ScratchDir dir;
    std::unique_ptr<Preferences> prefs = GetParam().make(dir.path());
};

TEST_P(PreferencesContract, ValuesKeepTheirType) {
    prefs->SetInt("min", INT_MIN);
    prefs->SetInt("max", INT_MAX);
    // 0.1 has no exact binary form, and the check below allows no tolerance, so a binding may not
    // round a float on its way to the store and back.
    prefs->SetFloat("tenth", 0.1f);
    prefs->SetFloat("huge", -3.0e38f);
    prefs->SetString("empty", "");
    prefs->SetString("text", "紅色 \"x\"\n");
    CheckBeforeAndAfterFlush([&] {
        EXPECT_EQ(prefs->FindInt("min"), INT_MIN);
        EXPECT_EQ(prefs->FindInt("max"), INT_MAX);
        EXPECT_EQ(prefs->FindFloat("tenth"), 0.1f);
        EXPECT_EQ(prefs->FindFloat("huge"), -3.0e38f);
        EXPECT_EQ(prefs->FindString("empty"), "");
        EXPECT_TRUE(prefs->HasKey("empty"));
        EXPECT_EQ(prefs->FindString("text"), "紅色 \"x\"\n");
    });
}

TEST_P(PreferencesContract, WrongTypeAndMissingKeyReadAsAbsent) {
    prefs->SetInt("n", 3);
    prefs->SetFloat("f", 2.5f);
    prefs->SetString("s", "7");
    CheckBeforeAndAfterFlush([&] {
        EXPECT_EQ(prefs->FindFloat("n"), std::nullopt);
        EXPECT_EQ(prefs->FindString("n"), std::nullopt);
        EXPECT_EQ(prefs->FindInt("f"), std::nullopt);
        // The text "7" is not converted to a number. Find reports nullopt for the wrong type, and
        // Get turns that into its default, which is 0 unless the caller passes another.
        EXPECT_EQ(prefs->FindInt("s"), std::nullopt);
        EXPECT_EQ(prefs->GetInt("s"), 0);
        EXPECT_EQ(prefs->GetFloat("n"), 0.0f);
        EXPECT_EQ(prefs->GetString("f"), "");
        // HasKey looks at the key alone, whatever the type of its value.
        EXPECT_TRUE(prefs->HasKey("n"));
        EXPECT_FALSE(prefs->HasKey("missing"));
        EXPECT_EQ(prefs->GetInt("missing", 9), 9);
    });
}

TEST_P(PreferencesContract, OverwriteChangesTypeAndDeleteRemoves) {
    prefs->SetInt("k", 1);
    prefs->SetInt("gone", 1);
    // Flushed first, so that the overwrite and the delete meet values already stored and not just
    // pending ones.
    prefs->Flush();
    prefs->SetString("k", "one");
    prefs->DeleteKey("gone");
    // Deleting a key that does not exist must do no harm.
    prefs->DeleteKey("never there");
    CheckBeforeAndAfterFlush([&] {
        EXPECT_EQ(prefs->FindInt("k"), std::nullopt);
        EXPECT_EQ(prefs->FindString("k"), "one");
        EXPECT_FALSE(prefs->HasKey("gone"));
    });
    prefs->SetInt("gone", 2);  // set again after a delete
    CheckBeforeAndAfterFlush([&] { EXPECT_EQ(prefs->FindInt("gone"), 2); });
}

// Keys and values are data, never part of a query: quotes and SQL in them change nothing else.
TEST_P(PreferencesContract, KeysWithQuotesAndSqlAreJustKeys) {
    // "%" and "_" are wildcards of SQL's LIKE, so a lookup by pattern would match other keys.
    const std::string keys[] = {"it's", "\"quoted\"", "x'); DROP TABLE preferences; --",
                                "%",    "_",          ""};
    // Each key gets its own number, so a mix-up between keys shows as a wrong value.
    for (int i = 0; i < 6; ++i)
        prefs->SetInt(keys[i], i);
    prefs->SetString("value", "'); DELETE FROM preferences; --");
    CheckBeforeAndAfterFlush([&] {
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(prefs->FindInt(keys[i]), i) << keys[i];
        // If the quote in the third key ended an SQL literal, a key "x" would be left behind.
        EXPECT_FALSE(prefs->HasKey("x"));
        EXPECT_EQ(prefs->FindString("value"), "'); DELETE FROM preferences; --");
    });
}

INSTANTIATE_TEST_SUITE_P(Bindings, PreferencesContract,
                         ::testing::Values(Binding{"Memory",
                                                   [](const std::filesystem::path&) {
                                                       return std::make_unique<MemoryPreferences>();
                                                   }},
                                           Binding{"Sqlite",
                                                   [](const std::filesystem::path& dir) {
                                                       return std::make_unique<SqlitePreferences>(
                                                           dir / "prefs.db");
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

// flushCount belongs to the memory binding and not to the shared interface, so it is tested apart
// from the contract.
TEST(MemoryPreferences, CountsFlushes) {
    MemoryPreferences prefs;
    prefs.SetInt("a", 1);
    // Setting a value does not flush by itself. The second Flush below has nothing new to store
    // and is still counted.
    EXPECT_EQ(prefs.flushCount(), 0);
    prefs.Flush();
    prefs.Flush();
    EXPECT_EQ(prefs.flushCount(), 2);
    EXPECT_EQ(prefs.FindInt("a"), 1);
}

}  // namespace
}  // namespace skyrace::platform
