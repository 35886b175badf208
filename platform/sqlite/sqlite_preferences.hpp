#pragma once
// Stored preferences in one SQLite file (WAL mode), one row per key with its type, so an int stays
// an int across runs. Writes wait in memory until Flush, which commits them in one transaction;
// reads see them at once. The game must start whatever the file holds:
// - a damaged or foreign file is moved aside (kept, never deleted) and replaced by a fresh store;
// - a store locked by another process past the busy timeout is read once, and each Flush (and
//   the destructor) tries to open it again; until one does, changes wait in memory, and when
//   none does, the destructor logs that they were not saved;
// - a sound store that cannot be written (read-only folder, full disk) or that a newer version
//   of the game made is left as it is: its values are read once, and changes are kept in memory
//   for the run. Nothing beside it is written either: a log with commits not yet in the file
//   (or a transaction to roll back) is read through a private copy, and when none can be made
//   the error says that the latest values could not be read;
// - when nothing can be read either, the preferences live in memory for the run.
// Each case is logged once as an error at opening. Several processes of the game may open one file
// at once: creating and checking it is one exclusive transaction.
#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "platform/memory_preferences.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace skyrace::platform {

class SqlitePreferences final : public TypedPreferences {
  public:
    /// The file name the app uses inside its data folder.
    static constexpr const char* kFileName = "preferences.sqlite3";

    /// Opens or creates `file`; never fails (see above), check persistent() to know the outcome.
    explicit SqlitePreferences(std::filesystem::path file);
    /// Commits what is pending (opening the file first when it was locked at start), giving a
    /// process that holds the file one more busy timeout, since there is no later Flush; logs
    /// when the changes are lost.
    ~SqlitePreferences() override;
    SqlitePreferences(const SqlitePreferences&) = delete;
    SqlitePreferences& operator=(const SqlitePreferences&) = delete;

    /// A pending write or delete first, else the committed row.
    [[nodiscard]] std::optional<PreferenceValue> Read(std::string_view key) const override;
    void Write(std::string_view key, PreferenceValue value) override;
    void DeleteKey(std::string_view key) override;
    /// Commits every pending change in one transaction, first opening the file when it was
    /// locked at start. When that fails (the file is locked by another process for too long,
    /// the disk is full) nothing is lost: the changes stay pending, readable, and go out with
    /// the next Flush.
    void Flush() override;

    /// True when values reach the file; false when they live in memory (seeded with the file's
    /// values when it could only be read): for this run, or until a Flush finds a file that was
    /// locked at start free.
    [[nodiscard]] bool persistent() const { return db_ != nullptr; }
    /// Where a damaged file found at opening was moved to; empty when none was.
    [[nodiscard]] const std::filesystem::path& movedAside() const { return movedAside_; }
    /// Changes not yet committed that a Flush will try to commit.
    [[nodiscard]] bool hasPending() const;

  private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    // Newer: a sound store of ours from a newer version, which this one must not write.
    // Busy: another process held the file past the busy timeout.
    enum class OpenOutcome { Ready, Newer, Damaged, Busy, Failed };

    static OpenOutcome OutcomeOf(int rc);

    void Open();
    /// Opens the file for writing and checks that it is a sound store of ours, creating the
    /// table in an empty file and upgrading an older layout; `why` tells what went wrong
    /// otherwise.
    OpenOutcome TryOpen(std::string& why);
    /// Reads every value of a sound store of ours into `stored_` without writing anything beside
    /// it, for a file that cannot or must not be written; `why` tells what went wrong otherwise.
    /// When its latest commits are in a log that could not be read, older values are read and
    /// `stale` says so.
    bool LoadReadOnly(std::string& why, std::string& stale);
    /// Reads the store through a copy of the file and its logs in a private temporary folder,
    /// where sqlite3 may make the WAL index and replay the logs; the copy is removed after.
    bool LoadCopy(std::string& why);
    /// Reads the values of the store that sqlite3 opens as `name` with `flags` into `stored_`.
    bool LoadFrom(const std::string& name, int flags, std::string& why);
    /// Renames the file to the first free `<file>.corrupt-<n>`. Its journal is gone by then:
    /// sqlite3 folds a valid one into the file, or deletes one that is not, when the checking
    /// connection closes, so none is left to be replayed into the fresh store.
    bool MoveAside(std::string& why);
    void Close();
    /// The committed value of `key`, absent when there is none or the row is not valid.
    [[nodiscard]] std::optional<PreferenceValue> ReadStored(std::string_view key) const;
    bool Commit(std::string& why);
    /// Commits the pending changes, opening the file first when it was locked at start.
    bool Save(std::string& why);

    std::filesystem::path file_;
    std::filesystem::path movedAside_;
    // When the connection began waiting for a lock (see the busy handler).
    std::chrono::steady_clock::time_point busySince_;
    // Declared before the statements so that they are finalised before the database closes.
    std::unique_ptr<sqlite3, DbCloser> db_;
    Statement select_;
    Statement upsert_;
    Statement delete_;
    // Without a connection: the values read from the file at opening, under the changes.
    MemoryPreferences stored_;
    // Changes not yet committed; in memory mode they are never flushed.
    MemoryPreferences pending_;
    std::set<std::string, std::less<>> pendingDeletes_;
    // The file was locked at opening: a save tries to open it again.
    bool reopenAtSave_ = false;
};

}  // namespace skyrace::platform
