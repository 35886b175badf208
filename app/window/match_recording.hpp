#pragma once
// The records a window's matches write, and resuming one. A local match records itself as it
// goes (into the resume record in the data folder, or into the file `--match --record` names),
// one turn at a time, and a network match into the file `--record` names without `--match`; when a
// match on the resume record ends, the record goes, since nothing is left to continue. The main
// menu asks CheckResume whether an unfinished match can go on: a damaged record is moved aside
// (never deleted) and the menu shows a notice instead.
//
// Event lines (window only): `record turn N HASH` when turn N ends (HASH: the state's hash, 16
// hex digits, as the record's turn line has it), `resume turn N HASH` when a resumed match starts
// after its N whole turns, `resume damaged FILE` when a damaged record was moved to FILE.
#include <memory>
#include <string>

#include "app/match_record_file.hpp"
#include "core/match_record.hpp"
#include "presentation/match_scene.hpp"

namespace skyrace::app {

/// The recorder of one window match: writes its record file and reports each turn's end.
class LiveRecord final : public core::OrderRecorder {
  public:
    /// Records the match of `scene` (about to start, its dice seeded with `seed`) into a new
    /// file `path`; `clearWhenOver` removes the file once the match ends (the resume record,
    /// which is also synced to disk at every turn). Null when the file cannot be made (logged;
    /// the match plays unrecorded).
    [[nodiscard]] static std::unique_ptr<LiveRecord> Create(const std::string& path,
                                                            presentation::MatchScene& scene,
                                                            std::uint64_t seed, bool clearWhenOver);
    /// Records the network match of `scene` (about to start) into `path`, made with its first
    /// order (RecordFile::AtFirstOrder; `seed` 0 on a joined device).
    [[nodiscard]] static std::unique_ptr<LiveRecord> CreateNetwork(const std::string& path,
                                                                   presentation::MatchScene& scene,
                                                                   std::uint64_t seed);
    /// Makes the match of `scene` (about to start) go on after the whole turns of `record`,
    /// read from `path` with `text`, and goes on writing the file. Null when the record's
    /// sources cannot be restored or the file cannot be written (logged).
    [[nodiscard]] static std::unique_ptr<LiveRecord> Resume(const std::string& path,
                                                            const core::MatchRecord& record,
                                                            const std::string& text,
                                                            presentation::MatchScene& scene);

    void Passed(const core::Order& order, const core::MatchState& after) override;

  private:
    LiveRecord(std::unique_ptr<RecordFile> file, std::string path, bool clearWhenOver,
               presentation::EventSink events, int turns);

    std::unique_ptr<RecordFile> file_;
    std::string path_;
    bool clearWhenOver_;
    presentation::EventSink events_;
    int turns_;
    bool errorLogged_ = false;
};

/// What the main menu may offer of the resume record.
struct ResumeOffer {
    bool ready = false;    // an unfinished match can go on
    bool damaged = false;  // the record was damaged and moved aside
    std::string movedTo;   // where it went ("" when it could not be moved)
};

/// Looks at the resume record `path` ("": none): an unfinished match is ready; a damaged record
/// is moved aside to `<path>.damaged-N` (its fault logged with file and line); a finished one is
/// removed.
[[nodiscard]] ResumeOffer CheckResume(const std::string& path);

/// The resume record's file name in the data folder.
inline constexpr const char* kResumeRecordName = "current-match.record";

}  // namespace skyrace::app
