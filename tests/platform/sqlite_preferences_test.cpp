// The SQLite binding: persistence, batching, and recovery from files it cannot use.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/log.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::platform {
namespace {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the file through a connection of its own, as another program would.
void RawSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// A store of ours spanning several pages, so that damage can hit a page other than the first.
void WriteLargeStore(const std::filesystem::path& file) {
    SqlitePreferences prefs(file);
    for (int i = 0; i < 300; ++i)
        prefs.SetString("key-" + std::to_string(i), std::string(100, 'x'));
}

class SqlitePreferencesTest : public ::testing::Test {
  protected:
    test_support::ScratchDir dir;
    std::filesystem::path file = dir / "prefs.db";
    CapturingLogSink log;
};

TEST_F(SqlitePreferencesTest, SurvivesReopenWithTypes) {
    {
        SqlitePreferences prefs(file);
        EXPECT_TRUE(prefs.persistent());
        prefs.SetInt("Themes", 2);
        prefs.SetFloat("SoundVolume", 0.75f);
        prefs.SetString("it's \"quoted\"", "'); DROP TABLE preferences; --");
        prefs.SetInt("temporary", 1);
    }  // no Flush: the destructor writes
    {
        SqlitePreferences prefs(file);
        EXPECT_EQ(prefs.FindInt("Themes"), 2);
        EXPECT_EQ(prefs.FindFloat("SoundVolume"), 0.75f);
        EXPECT_EQ(prefs.FindString("SoundVolume"), std::nullopt);
        EXPECT_EQ(prefs.FindString("it's \"quoted\""), "'); DROP TABLE preferences; --");
        prefs.DeleteKey("temporary");
    }
    SqlitePreferences prefs(file);
    EXPECT_FALSE(prefs.HasKey("temporary"));
    EXPECT_EQ(prefs.FindInt("Themes"), 2);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SqlitePreferencesTest, WritesReachTheFileOnlyAtFlush) {
    SqlitePreferences writer(file);
    SqlitePreferences reader(file);  // a second connection sees only what was committed
    writer.SetInt("PlayMenu-0-0", 1);
    writer.SetInt("PlayMenu-0-1", 2);
    writer.DeleteKey("never");
    EXPECT_EQ(writer.FindInt("PlayMenu-0-0"), 1);
    EXPECT_TRUE(writer.hasPending());
    EXPECT_FALSE(reader.HasKey("PlayMenu-0-0"));

    writer.Flush();
    EXPECT_FALSE(writer.hasPending());
    EXPECT_EQ(reader.FindInt("PlayMenu-0-0"), 1);
    EXPECT_EQ(reader.FindInt("PlayMenu-0-1"), 2);
}

TEST_F(SqlitePreferencesTest, FailedFlushKeepsTheChangesForTheNextOne) {
    SqlitePreferences prefs(file);
    prefs.SetInt("Initialization", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    prefs.Flush();  // the write lock is held elsewhere past the busy timeout
    EXPECT_TRUE(log.Contains(LogLevel::Error, "kept for the next try"));
    EXPECT_TRUE(prefs.hasPending());
    EXPECT_EQ(prefs.FindInt("Initialization"), 1);

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    prefs.Flush();
    EXPECT_FALSE(prefs.hasPending());
    EXPECT_EQ(SqlitePreferences(file).FindInt("Initialization"), 1);
}

// Rows changed behind the game's back are validated where they enter, not trusted.
TEST_F(SqlitePreferencesTest, InvalidStoredRowsReadAsAbsent) {
    { SqlitePreferences(file).SetInt("keep", 5); }
    RawSql(file,
           "INSERT INTO preferences VALUES ('text as int', 'int', 'abc'),"
           " ('too big', 'int', 4294967296), ('float overflow', 'float', 1e300),"
           " ('unknown type', 'blob', x'00'), ('text as float', 'float', '1.5')");
    SqlitePreferences prefs(file);
    EXPECT_EQ(prefs.FindInt("text as int"), std::nullopt);
    EXPECT_EQ(prefs.FindInt("too big"), std::nullopt);
    EXPECT_EQ(prefs.FindFloat("float overflow"), std::nullopt);
    EXPECT_FALSE(prefs.HasKey("unknown type"));
    EXPECT_EQ(prefs.FindFloat("text as float"), std::nullopt);
    EXPECT_EQ(prefs.FindInt("keep"), 5);
    EXPECT_GE(log.Count(LogLevel::Error), 5);
}

struct Damage {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    friend void PrintTo(const Damage& row, std::ostream* out) { *out << row.name; }
};

class DamagedFileTest : public SqlitePreferencesTest,
                        public ::testing::WithParamInterface<Damage> {};

// Whatever the file holds, the game starts with a working store and the old bytes are kept.
TEST_P(DamagedFileTest, IsMovedAsideAndReplaced) {
    GetParam().make(file);
    const std::string original = ReadBytes(file);
    {
        SqlitePreferences prefs(file);
        ASSERT_TRUE(prefs.persistent());
        EXPECT_EQ(prefs.movedAside(), dir / "prefs.db.corrupt-1");
        EXPECT_TRUE(log.Contains(LogLevel::Error, "moved it to")) << log.lines().size();
        EXPECT_FALSE(prefs.HasKey("key-1"));
        prefs.SetInt("fresh", 1);
    }
    EXPECT_TRUE(ReadBytes(dir / "prefs.db.corrupt-1") == original) << "the old bytes changed";
    log.Clear();
    SqlitePreferences reopened(file);
    EXPECT_EQ(reopened.FindInt("fresh"), 1);
    EXPECT_TRUE(reopened.movedAside().empty());
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileTest,
    ::testing::Values(
        Damage{"TextFile", [](const auto& f) { WriteBytes(f, "Volume = 3\nTheme = dark\n"); }},
        Damage{"ForeignDatabase",
               [](const auto& f) { RawSql(f, "CREATE TABLE scores (name, points)"); }},
        Damage{"ForeignTableOfOurName",
               [](const auto& f) { RawSql(f, "CREATE TABLE preferences (key, value)"); }},
        Damage{"OurMarkWrongLayout",
               [](const auto& f) {
                   RawSql(f, "PRAGMA application_id = 1399552338; CREATE TABLE other (x)");
               }},
        Damage{"CorruptPage",
               [](const auto& f) {
                   WriteLargeStore(f);
                   std::string bytes = ReadBytes(f);
                   ASSERT_GT(bytes.size(), 3 * 4096u);
                   for (std::size_t i = 4096; i < 2 * 4096; ++i)
                       bytes[i] = static_cast<char>(i * 7);
                   WriteBytes(f, bytes);
               }},
        Damage{"TruncatedToHalf",
               [](const auto& f) {
                   WriteLargeStore(f);
                   std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2);
               }},
        Damage{"TruncatedHeader",
               [](const auto& f) {
                   WriteLargeStore(f);
                   std::filesystem::resize_file(f, 60);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqlitePreferencesTest, MovedAsideBesideEarlierOnesAndStaleJournalIgnored) {
    WriteBytes(dir / "prefs.db.corrupt-1", "an earlier damaged file");
    WriteBytes(file, "not a database at all, just some text of fair length");
    WriteBytes(dir / "prefs.db-wal", "a journal that must not reach the fresh store");

    SqlitePreferences prefs(file);
    EXPECT_TRUE(prefs.persistent());
    EXPECT_EQ(prefs.movedAside(), dir / "prefs.db.corrupt-2");
    EXPECT_EQ(ReadBytes(dir / "prefs.db.corrupt-1"), "an earlier damaged file");
    prefs.SetInt("fresh", 1);
    prefs.Flush();
    EXPECT_EQ(SqlitePreferences(file).FindInt("fresh"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(SqlitePreferencesTest, UnwritablePlaceFallsBackToMemory) {
    WriteBytes(dir / "a file", "");
    for (const std::filesystem::path& where :
         {dir / "a file" / "prefs.db", std::filesystem::path()}) {
        log.Clear();
        SqlitePreferences prefs(where);
        EXPECT_FALSE(prefs.persistent());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "kept in memory")) << where;
        prefs.SetInt("Themes", 3);
        prefs.SetString("gone", "x");
        prefs.DeleteKey("gone");
        prefs.Flush();
        EXPECT_EQ(prefs.FindInt("Themes"), 3);
        EXPECT_FALSE(prefs.HasKey("gone"));
        EXPECT_FALSE(prefs.hasPending());
    }
}

}  // namespace
}  // namespace skyrace::platform
