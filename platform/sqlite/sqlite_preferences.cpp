#include "platform/sqlite/sqlite_preferences.hpp"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <system_error>
#include <vector>

#include "platform/log.hpp"

namespace skyrace::platform {

namespace {

// Marks a file as ours in its header ("SkyR"), so a foreign SQLite file is told apart from ours.
constexpr int kApplicationId = 0x536B7952;
constexpr int kSchemaVersion = 1;
// Another process of the game (a second player on this machine) may hold the write lock briefly.
constexpr int kBusyTimeoutMs = 500;

constexpr std::string_view kTypeInt = "int";
constexpr std::string_view kTypeFloat = "float";
constexpr std::string_view kTypeString = "string";

constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "PRAGMA application_id = 1399552338;"
    "PRAGMA user_version = 1;"
    "CREATE TABLE IF NOT EXISTS preferences (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, "
    "value);"
    "COMMIT;";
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

// Any form of the file that sqlite3 itself calls damaged counts as damaged; everything else
// (locks, permissions, a full disk) is a failure that must not cost the user the file.
bool IsDamage(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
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
    Flush();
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
            outcome = OpenOutcome::Failed;
        }
    }
    if (outcome != OpenOutcome::Ready) {
        Close();
        LogError(
            "cannot use preferences file '{}' ({}); preferences are kept in memory for this "
            "run only",
            file_.string(), why);
    }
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
        return IsDamage(openRc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    }
    sqlite3* db = db_.get();
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    const auto fail = [&](int rc) {
        why = sqlite3_errmsg(db);
        return IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };

    // Damage shows only when the file is first read, so check it before anything writes to it.
    std::vector<std::string> rows;
    if (const int rc = QueryColumn(db, "PRAGMA quick_check", rows); rc != SQLITE_OK)
        return fail(rc);
    if (rows.size() != 1 || rows[0] != "ok") {
        why = "integrity check failed: " + (rows.empty() ? std::string("no result") : rows[0]);
        return OpenOutcome::Damaged;
    }
    if (const int rc = QueryColumn(db, "PRAGMA application_id", rows); rc != SQLITE_OK) {
        return fail(rc);
    }
    const bool ours = !rows.empty() && rows[0] == std::to_string(kApplicationId);
    if (const int rc = QueryColumn(db, "SELECT count(*) FROM sqlite_master", rows);
        rc != SQLITE_OK) {
        return fail(rc);
    }
    const bool empty = !rows.empty() && rows[0] == "0";
    if (!ours && !empty) {
        why = "a database of another program";
        return OpenOutcome::Damaged;
    }

    // Checked before anything is written, so that a file of someone else stays as it was.
    const auto checkLayout = [&] {
        const int rc = QueryColumn(db, "SELECT name FROM pragma_table_info('preferences')", rows);
        if (rc != SQLITE_OK) return fail(rc);
        if (rows != std::vector<std::string>{"key", "type", "value"}) {
            why = "unexpected table layout";
            return OpenOutcome::Damaged;
        }
        return OpenOutcome::Ready;
    };
    if (ours) {
        if (const OpenOutcome layout = checkLayout(); layout != OpenOutcome::Ready) return layout;
    }

    if (const int rc = QueryColumn(db, "PRAGMA journal_mode = WAL", rows); rc != SQLITE_OK) {
        return fail(rc);
    }
    if (rows.empty() || rows[0] != "wal") {
        // Some file systems cannot share the WAL index; the rollback journal is as safe, slower.
        LogError("preferences file '{}' cannot use WAL mode; using journal mode '{}'",
                 file_.string(), rows.empty() ? std::string() : rows[0]);
    }
    if (!ours) {
        if (const int rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
            rc != SQLITE_OK) {
            const OpenOutcome outcome = fail(rc);
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return outcome;
        }
        // Confirms the table also when another process of the game made it a moment earlier.
        if (const OpenOutcome layout = checkLayout(); layout != OpenOutcome::Ready) return layout;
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
    if (!db_) return std::nullopt;
    sqlite3_stmt* statement = select_.get();
    const ResetOnExit reset{statement};
    BindText(statement, 1, key);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        LogError("cannot read preference '{}' ({})", key, sqlite3_errmsg(db_.get()));
        return std::nullopt;
    }
    const std::string_view type(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
    const int storage = sqlite3_column_type(statement, 1);
    if (type == kTypeInt && storage == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(statement, 1);
        if (value >= INT_MIN && value <= INT_MAX) return static_cast<int>(value);
    } else if (type == kTypeFloat && storage == SQLITE_FLOAT) {
        const double value = sqlite3_column_double(statement, 1);
        if (!std::isfinite(value) || std::fabs(value) <= FLT_MAX) return static_cast<float>(value);
    } else if (type == kTypeString && storage == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, 1)));
    }
    LogError("stored preference '{}' holds no valid {} value; it reads as absent", key,
             type.empty() ? std::string_view("typed") : type);
    return std::nullopt;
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
    if (db_) pendingDeletes_.emplace(key);
}

bool SqlitePreferences::hasPending() const {
    return db_ && (!pending_.entries().empty() || !pendingDeletes_.empty());
}

void SqlitePreferences::Flush() {
    if (!hasPending()) return;
    std::string why;
    if (!Commit(why)) {
        LogError("cannot write preferences to '{}' ({}); the changes are kept for the next try",
                 file_.string(), why);
        return;
    }
    pending_ = MemoryPreferences();
    pendingDeletes_.clear();
}

bool SqlitePreferences::Commit(std::string& why) {
    sqlite3* db = db_.get();
    const auto fail = [&] {
        why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    };
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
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
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
    return true;
}

}  // namespace skyrace::platform
