#include "platform/sqlite/sqlite_preferences.hpp"

#include <sqlite3.h>
#include <stdlib.h>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/log.hpp"

namespace skyrace::platform {

namespace {

// Marks a file as ours in its header ("SkyR"), so a foreign SQLite file is told apart from ours.
constexpr int kApplicationId = 0x536B7952;
constexpr int kSchemaVersion = 1;
// Another process of the game (a second player on this machine) may hold the write lock briefly.
constexpr int kBusyTimeoutMs = 500;

// The logs sqlite3 may leave beside a store: a WAL with commits not yet in the file, or the
// journal of a transaction to roll back.
constexpr std::string_view kLogSuffixes[] = {"-wal", "-journal"};

constexpr std::string_view kTypeInt = "int";
constexpr std::string_view kTypeFloat = "float";
constexpr std::string_view kTypeString = "string";

// Run inside the transaction that checked the file was empty.
constexpr const char* kCreateSchema =
    "PRAGMA application_id = 1399552338;"
    "PRAGMA user_version = 1;"
    "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value);";
static_assert(kApplicationId == 1399552338 && kSchemaVersion == 1, "keep kCreateSchema in step");

// Runs `sql` and collects the first column of every row as text.
int QueryColumn(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    rows.clear();
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        rows.emplace_back(text ? text : "");
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The busy handler. sqlite3's own timeout sleeps up to 100 ms between tries, so among several
// processes starting at once a waiter can miss every free moment until it gives up; trying
// every millisecond within the same timeout gives each its turn. `since` is the connection's.
int WaitBriefly(void* since, int tries) {
    auto& start = *static_cast<std::chrono::steady_clock::time_point*>(since);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) start = now;
    if (now - start >= std::chrono::milliseconds(kBusyTimeoutMs)) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 1;
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Ends a transaction that was not committed on every way out, leaving the file as it was.
struct RollbackOnExit {
    sqlite3* db;
    ~RollbackOnExit() {
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    }
};

// What a file holds, read inside one transaction so that no other process changes it between
// the reads.
struct Contents {
    bool ours = false;   // marked with our application id
    bool empty = false;  // no table at all: a new file
    int version = 0;     // user_version: the layout of our table
};

// Fills `contents`; returns SQLITE_OK or the failing code with `why` set. A failed integrity
// check counts as SQLITE_CORRUPT. Damage shows only when the file is first read, so this comes
// before anything writes to it.
int Inspect(sqlite3* db, Contents& contents, std::string& why) {
    std::vector<std::string> rows;
    const auto query = [&](const char* sql) {
        const int rc = QueryColumn(db, sql, rows);
        if (rc != SQLITE_OK) {
            why = sqlite3_errmsg(db);
        } else if (rows.empty()) {
            why = std::string("no answer to ") + sql;
            return SQLITE_CORRUPT;
        }
        return rc;
    };
    if (const int rc = query("PRAGMA quick_check"); rc != SQLITE_OK) return rc;
    if (rows.size() != 1 || rows[0] != "ok") {
        why = "integrity check failed: " + rows[0];
        return SQLITE_CORRUPT;
    }
    if (const int rc = query("PRAGMA application_id"); rc != SQLITE_OK) return rc;
    contents.ours = rows[0] == std::to_string(kApplicationId);
    if (const int rc = query("PRAGMA user_version"); rc != SQLITE_OK) return rc;
    contents.version = std::atoi(rows[0].c_str());
    if (const int rc = query("SELECT count(*) FROM sqlite_master"); rc != SQLITE_OK) return rc;
    contents.empty = rows[0] == "0";
    return SQLITE_OK;
}

// Switches the file to WAL mode and returns the journal mode in use. While another connection
// holds the write lock, sqlite3 answers the switch busy at once without calling the busy handler
// (it is already reading, and waiting there could deadlock), so it is retried here within the
// same timeout.
std::string SwitchToWal(sqlite3* db) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    std::vector<std::string> rows;
    int rc = SQLITE_OK;
    while ((rc = QueryColumn(db, "PRAGMA journal_mode = WAL", rows)) != SQLITE_OK &&
           (rc & 0xff) == SQLITE_BUSY && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (rc != SQLITE_OK) return sqlite3_errmsg(db);
    return rows.empty() ? std::string() : rows[0];
}

// The form of `file` that sqlite3 opens without locks, WAL index or journal: the only way to
// read a file in a folder where none of those can be made.
std::string ImmutableUri(const std::filesystem::path& file) {
    std::string uri = "file:";
    for (const char c : file.string()) {
        if (c == '%' || c == '?' || c == '#') {
            constexpr const char* kHex = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[static_cast<unsigned char>(c) >> 4];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + "?immutable=1";
}

void BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Resets a shared statement on every way out, so it never holds a read lock between calls.
struct ResetOnExit {
    sqlite3_stmt* statement;
    ~ResetOnExit() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
};

}  // namespace

// Any form of the file that sqlite3 itself calls damaged counts as damaged, and a lock held past
// the busy timeout as busy; everything else (permissions, a full disk) is a failure that must not
// cost the user the file.
SqlitePreferences::OpenOutcome SqlitePreferences::OutcomeOf(int rc) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return OpenOutcome::Damaged;
    return primary == SQLITE_BUSY ? OpenOutcome::Busy : OpenOutcome::Failed;
}

namespace {

// The value of a row whose type and value are columns `column` and `column + 1`; absent, with a
// logged error, when the row holds no valid value of its type.
std::optional<PreferenceValue> DecodeValue(sqlite3_stmt* statement, int column,
                                           std::string_view key) {
    const std::string_view type(
        reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
        static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
    const int storage = sqlite3_column_type(statement, column + 1);
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(statement, column + 1);
        if (value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
    } else if (type == kTypeFloat && storage == SQLITE_FLOAT) {
        const double value = sqlite3_column_double(statement, column + 1);
        if (!std::isfinite(value) || std::fabs(value) <= FLT_MAX) return static_cast<float>(value);
    } else if (type == kTypeString && storage == SQLITE_TEXT) {
        const auto* text =
            reinterpret_cast<const char*>(sqlite3_column_text(statement, column + 1));
        return std::string(text,
                           static_cast<std::size_t>(sqlite3_column_bytes(statement, column + 1)));
    }
    LogError("stored preference '{}' holds no valid {} value; it reads as absent", key,
             type.empty() ? std::string_view("typed") : type);
    return std::nullopt;
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path result = file;
    result += std::string(suffix);
    return result;
}

}  // namespace

void SqlitePreferences::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void SqlitePreferences::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

SqlitePreferences::SqlitePreferences(std::filesystem::path file) : file_(std::move(file)) {
    Open();
}

SqlitePreferences::~SqlitePreferences() {
    if (!hasPending()) return;
    // There is no later Flush: a process holding the file gets one more busy timeout.
    std::string why;
    if (Save(why) || Save(why)) return;
    LogError("cannot write preferences to '{}' ({}); the changes were not saved", file_.string(),
             why);
}

void SqlitePreferences::Open() {
    if (file_.empty()) {
        LogError("no preferences file given; preferences are kept in memory for this run only");
        return;
    }
    std::string why;
    OpenOutcome outcome = TryOpen(why);
    if (outcome == OpenOutcome::Damaged) {
        const std::string damage = why;
        if (MoveAside(why)) {
            LogError(
                "preferences file '{}' is damaged or not ours ({}); moved it to '{}' and "
                "started a fresh one",
                file_.string(), damage, movedAside_.string());
            outcome = TryOpen(why);
        } else {
            why = damage + "; " + why;
        }
    }
    if (outcome == OpenOutcome::Ready) return;
    Close();
    // A sound file that must stay as it is still gives its values.
    std::string readWhy;
    std::string stale;
    const bool read = outcome != OpenOutcome::Damaged && LoadReadOnly(readWhy, stale);
    const std::string values =
        stale.empty() ? std::string("its values are used") : stale + ", so older values are used";
    if (outcome == OpenOutcome::Busy) {
        reopenAtSave_ = true;
        LogError(read ? "preferences file '{}' is locked by another process ({}); {}, and changes "
                        "are kept in memory until a save finds it free: each save tries again"
                      : "preferences file '{}' is locked by another process ({}) and cannot be "
                        "read ({}); preferences start empty, and each save tries the file again",
                 file_.string(), why, read ? values : readWhy);
        return;
    }
    if (read) {
        LogError(outcome == OpenOutcome::Newer
                     ? "preferences file '{}' {}; it is left as it is and {}, but changes are "
                       "kept in memory for this run only and will not be saved"
                     : "cannot write preferences file '{}' ({}); {}, but changes are kept in "
                       "memory for this run only and will not be saved",
                 file_.string(), why, values);
        return;
    }
    if (outcome == OpenOutcome::Newer) why += ", and its table cannot be read: " + readWhy;
    LogError(
        "cannot use preferences file '{}' ({}); preferences are kept in memory for this "
        "run only",
        file_.string(), why);
}

void SqlitePreferences::Close() {
    select_.reset();
    upsert_.reset();
    delete_.reset();
    db_.reset();
}

SqlitePreferences::OpenOutcome SqlitePreferences::TryOpen(std::string& why) {
    Close();
    sqlite3* raw = nullptr;
    const int openRc =
        sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db_.reset(raw);  // a handle comes back even on failure and must be closed
    if (openRc != SQLITE_OK) {
        why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(openRc);
        return OutcomeOf(openRc);
    }
    sqlite3* db = db_.get();
    sqlite3_busy_handler(db, WaitBriefly, &busySince_);
    const auto fail = [&](int rc) {
        why = sqlite3_errmsg(db);
        return OutcomeOf(rc);
    };
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file is write-protected";
        return OpenOutcome::Failed;
    }
    // A commit reported as done is on the disk, whatever the library was built with.
    if (const int rc = Exec(db, "PRAGMA synchronous = FULL"); rc != SQLITE_OK) return fail(rc);

    // From the first read to the finished table in one exclusive transaction: a process starting
    // at the same moment sees either a new file or a finished store, never a half-made one.
    if (const int rc = Exec(db, "BEGIN EXCLUSIVE"); rc != SQLITE_OK) return fail(rc);
    const RollbackOnExit rollback{db};
    Contents contents;
    if (const int rc = Inspect(db, contents, why); rc != SQLITE_OK) {
        return OutcomeOf(rc);
    }
    if (!contents.ours && !contents.empty) {
        why = "a database of another program";
        return OpenOutcome::Damaged;
    }
    if (contents.ours && contents.version > kSchemaVersion) {
        why = "was made by a newer version of the game (layout " +
              std::to_string(contents.version) + ")";
        return OpenOutcome::Newer;
    }
    if (contents.empty) {
        if (const int rc = Exec(db, kCreateSchema); rc != SQLITE_OK) return fail(rc);
    } else {
        // Layout 1 is the first; a store marked ours without a layout number has its table
        // checked and is numbered. A later layout adds its upgrade from the one before here.
        std::vector<std::string> rows;
        const int rc = QueryColumn(db, "SELECT name FROM pragma_table_info('preferences')", rows);
        if (rc != SQLITE_OK) return fail(rc);
        if (rows != std::vector<std::string>{"key", "type", "value"}) {
            why = "unexpected table layout";
            return OpenOutcome::Damaged;
        }
        if (contents.version < kSchemaVersion) {
            if (const int upgrade = Exec(db, "PRAGMA user_version = 1"); upgrade != SQLITE_OK) {
                return fail(upgrade);
            }
        }
    }
    if (const int rc = Exec(db, "COMMIT"); rc != SQLITE_OK) return fail(rc);

    // Only now that the file is known to be ours may its header change.
    if (const std::string mode = SwitchToWal(db); mode != "wal") {
        // Some file systems cannot share the WAL index; the rollback journal is as safe, slower.
        LogError("preferences file '{}' cannot use WAL mode; using journal mode '{}'",
                 file_.string(), mode);
    }

    const auto prepare = [&](const char* sql, Statement& statement) {
        sqlite3_stmt* prepared = nullptr;
        const int rc =
            sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        statement.reset(prepared);
        return rc;
    };
    for (const auto& [sql, statement] :
         {std::pair<const char*, Statement*>{"SELECT type, value FROM preferences WHERE key = ?1",
                                             &select_},
          {"INSERT OR REPLACE INTO preferences (key, type, value) VALUES (?1, ?2, ?3)", &upsert_},
          {"DELETE FROM preferences WHERE key = ?1", &delete_}}) {
        if (const int rc = prepare(sql, *statement); rc != SQLITE_OK) return fail(rc);
    }
    return OpenOutcome::Ready;
}

bool SqlitePreferences::LoadReadOnly(std::string& why, std::string& stale) {
    stale.clear();
    if (LoadFrom(file_.string(), SQLITE_OPEN_READONLY, why)) return true;
    // The plain read-only form needs a WAL index beside the file, which a read-only folder or a
    // full disk cannot give; then only the immutable form reads the file in place. It ignores a
    // log left beside the file, so with one the store is read through a private copy.
    std::vector<std::filesystem::path> logs;
    for (const std::string_view suffix : kLogSuffixes) {
        std::error_code error;
        const std::filesystem::path log = WithSuffix(file_, suffix);
        if (std::filesystem::file_size(log, error) > 0 && !error) logs.push_back(log);
    }
    if (!logs.empty()) {
        std::string copyWhy;
        if (LoadCopy(copyWhy)) return true;
        stale = "its latest values could not be read (its log '" + logs.front().string() +
                "' needs a private copy: " + copyWhy + ")";
    }
    std::string immutableWhy;
    return LoadFrom(ImmutableUri(file_), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, immutableWhy);
}

bool SqlitePreferences::LoadCopy(std::string& why) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        why = "no temporary folder: " + error.message();
        return false;
    }
    // mkdtemp makes the folder with mode 0700: no other user sees the copy.
    std::string folder = (base / "skyrace-preferences-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        why = "cannot make a folder in '" + base.string() + "': " + std::strerror(errno);
        return false;
    }
    const struct RemoveOnExit {
        std::filesystem::path folder;
        ~RemoveOnExit() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remove{folder};
    const std::filesystem::path copy = remove.folder / file_.filename();
    const auto copyFile = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::copy_file(from, to, error);
        // The copy is written by sqlite3 when it replays the log, whatever the original's mode.
        if (!error) {
            std::filesystem::permissions(
                to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                error);
        }
        if (error) why = "cannot copy '" + from.string() + "': " + error.message();
        return !error;
    };
    if (!copyFile(file_, copy)) return false;
    for (const std::string_view suffix : kLogSuffixes) {
        const std::filesystem::path log = WithSuffix(file_, suffix);
        std::error_code absent;
        if (std::filesystem::exists(log, absent) && !copyFile(log, WithSuffix(copy, suffix))) {
            return false;
        }
    }
    return LoadFrom(copy.string(), SQLITE_OPEN_READWRITE, why);
}

bool SqlitePreferences::LoadFrom(const std::string& name, int flags, std::string& why) {
    sqlite3* raw = nullptr;
    const int openRc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    const std::unique_ptr<sqlite3, DbCloser> db(raw);  // closed before a copy is removed
    if (openRc != SQLITE_OK) {
        why = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(openRc);
        return false;
    }
    sqlite3_busy_handler(raw, WaitBriefly, &busySince_);
    const auto failed = [&](int rc) {
        if (why.empty()) why = sqlite3_errmsg(raw);
        return rc;
    };
    why.clear();
    MemoryPreferences values;
    // One read transaction, so the values are those of one moment.
    const auto load = [&]() -> int {
        if (const int rc = Exec(raw, "BEGIN"); rc != SQLITE_OK) return failed(rc);
        const RollbackOnExit rollback{raw};
        Contents contents;
        if (const int rc = Inspect(raw, contents, why); rc != SQLITE_OK) return rc;
        if (!contents.ours) {
            why = contents.empty ? "it holds no preferences" : "not a store of ours";
            return SQLITE_ERROR;
        }
        sqlite3_stmt* rows = nullptr;
        if (const int rc = sqlite3_prepare_v2(raw, "SELECT key, type, value FROM preferences", -1,
                                              &rows, nullptr);
            rc != SQLITE_OK) {
            return failed(rc);
        }
        const Statement finalize(rows);
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
            const std::string_view key(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)),
                                       static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
            if (auto value = DecodeValue(rows, 1, key)) values.Write(key, *value);
        }
        return rc == SQLITE_DONE ? SQLITE_OK : failed(rc);
    };
    if (load() != SQLITE_OK) return false;
    stored_ = std::move(values);
    return true;
}

bool SqlitePreferences::MoveAside(std::string& why) {
    Close();
    std::error_code error;
    std::filesystem::path target;
    for (int n = 1;; ++n) {
        target = WithSuffix(file_, ".corrupt-" + std::to_string(n));
        if (!std::filesystem::exists(target, error) && !error) break;
        if (error) {
            why = "cannot look at '" + target.string() + "': " + error.message();
            return false;
        }
    }
    std::filesystem::rename(file_, target, error);
    if (error) {
        why = "cannot move it aside: " + error.message();
        return false;
    }
    movedAside_ = target;
    return true;
}

std::optional<PreferenceValue> SqlitePreferences::ReadStored(std::string_view key) const {
    if (!db_) return stored_.Read(key);
    sqlite3_stmt* statement = select_.get();
    const ResetOnExit reset{statement};
    BindText(statement, 1, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        LogError("cannot read preference '{}' ({})", key, sqlite3_errmsg(db_.get()));
        return std::nullopt;
    }
    return DecodeValue(statement, 0, key);
}

std::optional<PreferenceValue> SqlitePreferences::Read(std::string_view key) const {
    const auto& pending = pending_.entries();
    if (const auto it = pending.find(key); it != pending.end()) return it->second;
    if (pendingDeletes_.contains(key)) return std::nullopt;
    return ReadStored(key);
}

void SqlitePreferences::Write(std::string_view key, PreferenceValue value) {
    pending_.Write(key, std::move(value));
    if (const auto it = pendingDeletes_.find(key); it != pendingDeletes_.end()) {
        pendingDeletes_.erase(it);
    }
}

void SqlitePreferences::DeleteKey(std::string_view key) {
    pending_.DeleteKey(key);
    pendingDeletes_.emplace(key);
}

bool SqlitePreferences::hasPending() const {
    return (db_ || reopenAtSave_) && (!pending_.entries().empty() || !pendingDeletes_.empty());
}

void SqlitePreferences::Flush() {
    if (!hasPending()) return;
    std::string why;
    if (!Save(why)) {
        LogError("cannot write preferences to '{}' ({}); the changes are kept for the next try",
                 file_.string(), why);
    }
}

bool SqlitePreferences::Save(std::string& why) {
    if (!db_) {
        if (TryOpen(why) != OpenOutcome::Ready) {
            Close();
            return false;
        }
        reopenAtSave_ = false;
        stored_ = MemoryPreferences();  // from now on the file's rows are read
        LogInfo("preferences file '{}' can be written again; changes are saved to it",
                file_.string());
    }
    if (!Commit(why)) return false;
    pending_ = MemoryPreferences();
    pendingDeletes_.clear();
    return true;
}

bool SqlitePreferences::Commit(std::string& why) {
    sqlite3* db = db_.get();
    const auto fail = [&] {
        why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
        return false;
    };
    if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return fail();
    for (const auto& [key, value] : pending_.entries()) {
        sqlite3_stmt* statement = upsert_.get();
        const ResetOnExit reset{statement};
        BindText(statement, 1, key);
        if (const int* number = std::get_if<int>(&value)) {
            BindText(statement, 2, kTypeInt);
            sqlite3_bind_int(statement, 3, *number);
        } else if (const float* real = std::get_if<float>(&value)) {
            BindText(statement, 2, kTypeFloat);
            sqlite3_bind_double(statement, 3, static_cast<double>(*real));
        } else {
            BindText(statement, 2, kTypeString);
            BindText(statement, 3, std::get<std::string>(value));
        }
        if (sqlite3_step(statement) != SQLITE_DONE) return fail();
    }
    for (const std::string& key : pendingDeletes_) {
        sqlite3_stmt* statement = delete_.get();
        const ResetOnExit reset{statement};
        BindText(statement, 1, key);
        if (sqlite3_step(statement) != SQLITE_DONE) return fail();
    }
    if (Exec(db, "COMMIT") != SQLITE_OK) return fail();
    return true;
}

}  // namespace skyrace::platform
