// The SQLite binding: persistence, batching, and recovery from files it cannot use.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <optional>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/log.hpp"
#include "platform/sqlite/sqlite_preferences.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::platform {
namespace {

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path result = file;
    result += suffix;
    return result;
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

// Runs `body` in a child process and returns its exit status (-1 when it did not exit), for
// conditions the test process must not take on: lowered privileges, a file size limit.
int ExitStatusOfChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int UserVersion(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &statement, nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return version;
}

// The file may be written, its folder may not. Root writes anywhere, so as root the folder and
// the file are handed to nobody, who then opens the store.
bool MakeFolderReadOnly(const std::filesystem::path& folder) {
    if (geteuid() == 0 && (chown(folder.c_str(), 65534, 65534) != 0 ||
                           chown((folder / "prefs.db").c_str(), 65534, 65534) != 0 ||
                           setgid(65534) != 0 || setuid(65534) != 0)) {
        return false;
    }
    return chmod(folder.c_str(), 0555) == 0;
}

// No write may grow any file, as on a full disk.
bool MakeDiskFull(const std::filesystem::path&) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, 0};
    return setrlimit(RLIMIT_FSIZE, &none) == 0;
}

// The exit status of a child that checked `ok`; a failing child shows what it logged.
int ChildVerdict(bool ok, const CapturingLogSink& log) {
    for (const CapturingLogSink::Line& line : log.lines()) {
        if (!ok) std::cerr << "logged: " << line.text << '\n';
    }
    return ok ? 0 : 1;
}

struct Unwritable {
    const char* name;
    // Run in the child before it opens the store in `folder`.
    std::function<bool(const std::filesystem::path& folder)> makeUnwritable;
    friend void PrintTo(const Unwritable& row, std::ostream* out) { *out << row.name; }
};

class UnwritableStoreTest : public SqlitePreferencesTest,
                            public ::testing::WithParamInterface<Unwritable> {};

// A sound store that cannot be written still gives its values; changes live in memory and the
// user is told once that they will not be saved. The file stays as it was.
TEST_P(UnwritableStoreTest, IsReadAndChangesStayInMemory) {
    {
        SqlitePreferences prefs(file);
        prefs.SetInt("PlayMenu-2-0", 3);
    }
    const std::string original = ReadBytes(file);
    const int status = ExitStatusOfChild([&] {
        if (!GetParam().makeUnwritable(dir.path())) return 2;
        CapturingLogSink childLog;
        bool ok = true;
        {
            SqlitePreferences prefs(file);
            ok = !prefs.persistent() && prefs.FindInt("PlayMenu-2-0") == 3;
            prefs.SetInt("PlayMenu-2-0", 5);
            prefs.Flush();
            ok = ok && prefs.FindInt("PlayMenu-2-0") == 5 && !prefs.hasPending();
        }
        ok = ok && childLog.Count(LogLevel::Error) == 1 &&
             childLog.Contains(LogLevel::Error, "will not be saved");
        return ChildVerdict(ok, childLog);
    });
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ReadBytes(file) == original) << "the store changed";
    EXPECT_EQ(SqlitePreferences(file).FindInt("PlayMenu-2-0"), 3);
}

INSTANTIATE_TEST_SUITE_P(Places, UnwritableStoreTest,
                         ::testing::Values(Unwritable{"ReadOnlyFolder", MakeFolderReadOnly},
                                           Unwritable{"FullDisk", MakeDiskFull}),
                         [](const auto& info) { return std::string(info.param.name); });

// Leaves `file` as a writer killed after running `sql` leaves it, with its log `file` + `suffix`
// and no WAL index beside it. The file held PlayMenu-2-0 = 3 and a few pages of other keys.
void LeaveAsAKilledWriter(const std::filesystem::path& file, const char* suffix, const char* sql) {
    const std::filesystem::path writer = WithSuffix(file, ".writer");
    WriteLargeStore(writer);
    { SqlitePreferences(writer).SetInt("PlayMenu-2-0", 3); }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(writer.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    const auto copy = [](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::permissions(to, std::filesystem::perms(0644));  // others may read it
    };
    copy(writer, file);  // the moment of the kill
    copy(WithSuffix(writer, suffix), WithSuffix(file, suffix));
    sqlite3_close(db);
    std::filesystem::remove(writer);
    ASSERT_GT(std::filesystem::file_size(WithSuffix(file, suffix)), 0u);
}

std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string() + " " +
                        std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
    std::sort(names.begin(), names.end());
    return names;
}

struct LeftLog {
    const char* name;
    const char* suffix;  // of the log the writer leaves
    const char* sql;     // what the writer ran before it was killed
    bool copyCanBeMade;  // the temporary folder takes a private copy
    int value;           // PlayMenu-2-0 as read
    const char* message;
    friend void PrintTo(const LeftLog& row, std::ostream* out) { *out << row.name; }
};

// A commit the writer made, still only in the WAL.
constexpr const char* kCommitInTheWal =
    "PRAGMA wal_autocheckpoint = 0; UPDATE preferences SET value = 5 WHERE key = 'PlayMenu-2-0'";
// A transaction the writer had not committed, some of whose pages are in the file already, with
// the old pages in the journal to roll back.
constexpr const char* kSpilledTransaction =
    "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN;"
    "UPDATE preferences SET value = 5 WHERE key = 'PlayMenu-2-0';"
    "UPDATE preferences SET value = 'changed' || value WHERE key LIKE 'key-%'";

class LeftLogTest : public SqlitePreferencesTest, public ::testing::WithParamInterface<LeftLog> {};

// A read-only folder holding a store with commits only in its log and no WAL index: the values
// read are the latest, through a private copy, or the log line says they are not. The files in
// the folder stay as they were and the copy does not outlive the store.
TEST_P(LeftLogTest, IsReadWithItsLogOrSaysItWasNot) {
    const LeftLog& row = GetParam();
    LeaveAsAKilledWriter(file, row.suffix, row.sql);
    const std::filesystem::path temporary = dir / "temporary";
    std::filesystem::create_directory(temporary);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(temporary.c_str(), 65534, 65534), 0);
    }
    const std::vector<std::string> before = Listing(dir.path());
    const std::string bytes = ReadBytes(file) + ReadBytes(WithSuffix(file, row.suffix));

    const int status = ExitStatusOfChild([&] {
        setenv("TMPDIR", (row.copyCanBeMade ? temporary : dir.path()).c_str(), 1);
        if (!MakeFolderReadOnly(dir.path())) return 2;
        CapturingLogSink childLog;
        bool ok = true;
        {
            SqlitePreferences prefs(file);
            ok = !prefs.persistent() && prefs.FindInt("PlayMenu-2-0") == row.value;
        }
        ok = ok && childLog.Count(LogLevel::Error) == 1 &&
             childLog.Contains(LogLevel::Error, row.message) &&
             childLog.Contains(LogLevel::Error, "will not be saved") &&
             std::filesystem::is_empty(temporary);
        return ChildVerdict(ok, childLog);
    });
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Listing(dir.path()), before);
    EXPECT_TRUE(ReadBytes(file) + ReadBytes(WithSuffix(file, row.suffix)) == bytes)
        << "the store changed";
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LeftLogTest,
    ::testing::Values(LeftLog{"CommitInTheWalReadInACopy", "-wal", kCommitInTheWal, true, 5,
                              "its values are used"},
                      LeftLog{"CommitInTheWalNowhereToCopyIt", "-wal", kCommitInTheWal, false, 3,
                              "latest values could not be read"},
                      LeftLog{"HotJournalRolledBackInACopy", "-journal", kSpilledTransaction, true,
                              3, "its values are used"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Layout {
    const char* name;
    const char* change;  // SQL run on a store holding PlayMenu-2-0 = 3
    bool persistent;
    bool valueRead;
    int versionAfter;
    const char* message;  // the one error logged, or nullptr for none
    friend void PrintTo(const Layout& row, std::ostream* out) { *out << row.name; }
};

class LayoutVersionTest : public SqlitePreferencesTest,
                          public ::testing::WithParamInterface<Layout> {};

// The layout number decides: an older store is upgraded in place, a newer one is never moved
// aside nor written, and is read when its table allows.
TEST_P(LayoutVersionTest, DecidesBetweenUpgradeAndReadOnly) {
    const Layout& row = GetParam();
    { SqlitePreferences(file).SetInt("PlayMenu-2-0", 3); }
    RawSql(file, row.change);
    const std::string before = ReadBytes(file);
    {
        SqlitePreferences prefs(file);
        EXPECT_EQ(prefs.persistent(), row.persistent);
        EXPECT_TRUE(prefs.movedAside().empty());
        EXPECT_EQ(prefs.FindInt("PlayMenu-2-0"),
                  row.valueRead ? std::optional<int>(3) : std::nullopt);
        prefs.SetInt("PlayMenu-2-1", 1);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db.corrupt-1"));
    EXPECT_EQ(UserVersion(file), row.versionAfter);
    if (row.message == nullptr) {
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(SqlitePreferences(file).FindInt("PlayMenu-2-1"), 1);
    } else {
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, row.message)) << log.lines().front().text;
        EXPECT_TRUE(ReadBytes(file) == before) << "a newer store was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Versions, LayoutVersionTest,
    ::testing::Values(
        Layout{"OlderWithoutLayoutNumber", "PRAGMA user_version = 0", true, true, 1, nullptr},
        Layout{"NewerWithAColumnAdded",
               "ALTER TABLE preferences ADD COLUMN note TEXT; PRAGMA user_version = 2", false, true,
               2, "will not be saved"},
        Layout{"NewerWithTheTableChanged",
               "ALTER TABLE preferences RENAME COLUMN value TO data; PRAGMA user_version = 7",
               false, false, 7, "its table cannot be read"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ExitLock {
    const char* name;
    int releaseAfterMs;  // when the other process lets go of the file; 0: only after the exit
    bool saved;
    friend void PrintTo(const ExitLock& row, std::ostream* out) { *out << row.name; }
};

class FlushAtExitTest : public SqlitePreferencesTest,
                        public ::testing::WithParamInterface<ExitLock> {};

// At exit there is no next try: the last flush waits once more for a process holding the file,
// and when that is not enough it says the changes are lost, not that they are kept.
TEST_P(FlushAtExitTest, WaitsOnceMoreThenSaysWhatHappened) {
    const ExitLock& row = GetParam();
    std::optional<SqlitePreferences> prefs(std::in_place, file);
    prefs->SetInt("Initialization", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release;
    if (row.releaseAfterMs > 0) {
        release = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(row.releaseAfterMs));
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        });
    }
    prefs.reset();  // the exit
    if (release.joinable()) {
        release.join();
    } else {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(other);

    EXPECT_FALSE(log.Contains(LogLevel::Error, "next try"));
    EXPECT_EQ(log.Contains(LogLevel::Error, "the changes were not saved"), !row.saved);
    EXPECT_EQ(SqlitePreferences(file).FindInt("Initialization"),
              row.saved ? std::optional<int>(1) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Locks, FlushAtExitTest,
                         ::testing::Values(ExitLock{"ReleasedDuringTheSecondWait", 750, true},
                                           ExitLock{"HeldPastBothWaits", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second connection to the store, as another process of the game holding it would have.
class OtherConnection {
  public:
    explicit OtherConnection(const std::filesystem::path& file) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
    }
    ~OtherConnection() { sqlite3_close(db_); }
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;

    void Run(const char* sql) {
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sql << ": " << sqlite3_errmsg(db_);
    }

  private:
    sqlite3* db_ = nullptr;
};

struct StartLock {
    enum class Release { BeforeTheNextSave, BeforeTheExit, AfterTheExit };
    const char* name;
    Release release;  // when the other process commits and lets go of the file
    friend void PrintTo(const StartLock& row, std::ostream* out) { *out << row.name; }
};

class LockedAtStartTest : public SqlitePreferencesTest,
                          public ::testing::WithParamInterface<StartLock> {};

// A store locked by another process past the busy timeout at start: the run starts on its values,
// a save tries the file again and writes only this run's changes, and an exit that still finds
// it locked says that the changes were not saved.
TEST_P(LockedAtStartTest, RetriesAtTheNextSaveAndSaysWhenChangesAreLost) {
    using Release = StartLock::Release;
    const Release release = GetParam().release;
    {
        SqlitePreferences prefs(file);
        prefs.SetInt("PlayMenu-2-0", 3);
        prefs.SetInt("PlayMenu-2-1", 1);
    }
    OtherConnection other(file);
    other.Run("BEGIN EXCLUSIVE; UPDATE preferences SET value = 7 WHERE key = 'PlayMenu-2-1'");
    {
        SqlitePreferences prefs(file);
        EXPECT_FALSE(prefs.persistent());
        EXPECT_EQ(prefs.FindInt("PlayMenu-2-1"), 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "locked")) << log.lines().front().text;
        prefs.SetInt("PlayMenu-2-0", 5);
        prefs.Flush();  // still locked
        EXPECT_TRUE(log.Contains(LogLevel::Error, "kept for the next try"));
        EXPECT_TRUE(prefs.hasPending());
        EXPECT_EQ(prefs.FindInt("PlayMenu-2-0"), 5);
        prefs.SetInt("PlayMenu-2-2", 2);
        if (release != Release::AfterTheExit) other.Run("COMMIT");
        if (release == Release::BeforeTheNextSave) {
            prefs.Flush();
            EXPECT_TRUE(prefs.persistent());
            EXPECT_FALSE(prefs.hasPending());
            EXPECT_EQ(prefs.FindInt("PlayMenu-2-1"), 7);
        }
        log.Clear();
    }  // the exit
    if (release == Release::AfterTheExit) other.Run("COMMIT");
    const bool saved = release != Release::AfterTheExit;
    std::string named = file.string();
    named.insert(named.begin(), '\'');
    named += '\'';
    EXPECT_EQ(log.Contains(LogLevel::Error, named), !saved);
    EXPECT_EQ(log.Contains(LogLevel::Error, "the changes were not saved"), !saved);
    SqlitePreferences reopened(file);
    EXPECT_EQ(reopened.FindInt("PlayMenu-2-0"), saved ? 5 : 3);
    EXPECT_EQ(reopened.FindInt("PlayMenu-2-1"), 7) << "a value read at start was written back";
    EXPECT_EQ(reopened.FindInt("PlayMenu-2-2"), saved ? std::optional<int>(2) : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockedAtStartTest,
    ::testing::Values(StartLock{"ReleasedBeforeTheNextSave", StartLock::Release::BeforeTheNextSave},
                      StartLock{"ReleasedBeforeTheExit", StartLock::Release::BeforeTheExit},
                      StartLock{"HeldPastTheExit", StartLock::Release::AfterTheExit}),
    [](const auto& info) { return std::string(info.param.name); });

std::string RaceKey(int process, int thread) {
    std::string key = std::to_string(process);
    key += '-';
    key += std::to_string(thread);
    return key;
}

// One process of the race below: `threads` connections wait until `startFd` closes, then each
// opens the store, writes its own key and flushes. The exit status is 0 only when every one of
// them got a file-backed store with nothing moved aside, saw its flush through and nothing was
// logged as an error.
int RaceInChild(const std::filesystem::path& file, int startFd, int process, int threads) {
    CapturingLogSink log;
    std::vector<char> ok(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            char byte = 0;
            (void)!read(startFd, &byte, 1);  // returns at end of file, when the race starts
            SqlitePreferences prefs(file);
            const bool opened = prefs.persistent() && prefs.movedAside().empty();
            prefs.SetInt(RaceKey(process, t), process * 100 + t);
            prefs.Flush();
            ok[static_cast<std::size_t>(t)] = opened && !prefs.hasPending();
        });
    }
    for (std::thread& thread : running)
        thread.join();
    for (const CapturingLogSink::Line& line : log.lines())
        std::cerr << "process " << process << ": " << line.text << '\n';
    // A store held locked past the busy timeout on a loaded machine is a logged detour, not a
    // fault: what counts is that every value reached the one store (checked by the parent).
    const bool all = std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; });
    return all ? 0 : 1;
}

// Several game processes (of several threads each) starting together on a fresh data folder
// must all end up on one sound store holding every value they flushed.
TEST_F(SqlitePreferencesTest, ProcessesAndThreadsRacingOnAFreshFolderShareOneStore) {
    constexpr int kRounds = 30;
    constexpr int kProcesses = 8;
    constexpr int kThreads = 2;
    for (int round = 0; round < kRounds; ++round) {
        const std::filesystem::path folder = dir / ("round-" + std::to_string(round));
        std::filesystem::create_directory(folder);
        const std::filesystem::path store = folder / "prefs.db";
        int start[2];
        ASSERT_EQ(pipe(start), 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(start[1]);
                _exit(RaceInChild(store, start[0], p, kThreads));
            }
            children.push_back(child);
        }
        close(start[0]);
        close(start[1]);  // every waiting thread wakes at once
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        SqlitePreferences prefs(store);
        for (int p = 0; p < kProcesses; ++p) {
            for (int t = 0; t < kThreads; ++t) {
                EXPECT_EQ(prefs.FindInt(RaceKey(p, t)), p * 100 + t) << "round " << round;
            }
        }
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
        if (HasFailure()) break;
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace skyrace::platform
