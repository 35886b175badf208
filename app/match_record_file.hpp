#pragma once
// Match records on disk: a recorder that writes a running match's record to a file, flushed at
// the end of every turn (with fsync when asked, so a power loss loses at most the turn in
// progress), reading a record file with faults named by file and line, and moving a damaged
// file aside.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "core/game_controller.hpp"
#include "core/match_options.hpp"
#include "core/match_record.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::app {

/// Writes the record of one match as its orders pass the door (set it as the turn engine's
/// recorder). `choice` is the match's choice stream, whose draws each turn line keeps.
class RecordFile final : public core::OrderRecorder {
  public:
    /// A new record of a match about to begin; null (and `error` set) when the file cannot be
    /// made.
    [[nodiscard]] static std::unique_ptr<RecordFile> Create(
        const std::string& path, const core::GameRule& config, std::uint64_t seed,
        const core::RollDice& dice, const platform::SeededRandom& choice, bool durable,
        std::string& error, core::RecordSource source = core::RecordSource::Local);
    /// The record of one device of a network match: the file is made with the first order,
    /// when `setup`'s configuration is the host's (a joined device learns it from the rule set);
    /// the head says `source network`. The seed is the host's on the host and 0 on a joined
    /// device, which never knows it. A file that cannot be made is its error().
    [[nodiscard]] static std::unique_ptr<RecordFile> AtFirstOrder(std::string path,
                                                                  const core::MatchSetup& setup,
                                                                  std::uint64_t seed, bool durable);
    /// Goes on writing a record read from `path` with `text` (a resumed match): what follows its
    /// last whole turn is cut off first.
    [[nodiscard]] static std::unique_ptr<RecordFile> Continue(const std::string& path,
                                                              const core::MatchRecord& record,
                                                              const std::string& text,
                                                              const platform::SeededRandom& choice,
                                                              bool durable, std::string& error);
    ~RecordFile() override;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    void Passed(const core::Order& order, const core::MatchState& after) override;
    /// Writes the end line (once; the order that ends the match writes it too).
    void Finish() { writer_->Finish(); }
    /// The first write that failed, or "".
    [[nodiscard]] const std::string& error() const { return error_; }

  private:
    /// What an AtFirstOrder record makes its file of.
    struct Pending {
        std::string path;
        const core::MatchSetup& setup;
        std::uint64_t seed;
    };

    RecordFile(std::FILE* file, const platform::SeededRandom& choice, bool durable);
    /// Makes the file and writes the head; false (error_ set) when it cannot be made.
    bool Open(const std::string& path, const core::GameRule& config, std::uint64_t seed,
              const core::RollDice& dice, core::RecordSource source);
    void Store(std::string_view chunk);

    std::FILE* file_;
    const platform::SeededRandom& choice_;
    bool durable_;
    std::optional<Pending> pending_;
    std::optional<core::RecordWriter> writer_;
    std::string error_;
};

/// The whole text of a file; nullopt (and `error` set) when it cannot be read.
[[nodiscard]] std::optional<std::string> ReadTextFile(const std::string& path, std::string& error);

/// "<file>:<line>: <reason>".
[[nodiscard]] std::string RecordErrorText(const std::string& path, const core::RecordError& error);

/// Reads and checks the record file `path`; on a fault `error` holds "<file>:<line>: <reason>"
/// (or the reason the file cannot be read). `text` (when given) gets the file's text.
[[nodiscard]] std::optional<core::MatchRecord> ReadRecordFile(const std::string& path,
                                                              core::RecordRead mode,
                                                              std::string& error,
                                                              core::MatchState* state = nullptr,
                                                              std::string* text = nullptr);

/// Renames `path` to the first free `<path>.damaged-N` (N from 1) and returns the new name, or
/// "" when it cannot be moved. Never deletes anything.
[[nodiscard]] std::string MoveAside(const std::string& path);

}  // namespace skyrace::app
