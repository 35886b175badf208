/*
 * Ties a match's controller to its record file. Create, CreateNetwork or Resume makes a LiveRecord
 * and sets it as the controller's recorder before the match starts; from then on Passed writes the
 * orders and reports the turns. The controller gets only a plain pointer, so the caller must keep
 * the returned object while orders can still pass. CheckResume comes earlier and tells whether a
 * record is there to go on with.
 */
#include "app/window/match_recording.hpp"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/match_replay.hpp"
#include "platform/log.hpp"

namespace skyrace::app {

std::unique_ptr<LiveRecord> LiveRecord::Create(const std::string& path,
                                               presentation::MatchScene& scene, std::uint64_t seed,
                                               bool clearWhenOver) {
    std::string error;
    const core::MatchSetup& setup = scene.setup;
    auto file = RecordFile::Create(path, setup.config, seed, setup.rollDice, setup.choiceRandom,
                                   clearWhenOver, error);
    if (file == nullptr) {
        platform::LogError("the match is not recorded: {}", error);
        return nullptr;
    }
    std::unique_ptr<LiveRecord> live(
        new LiveRecord(std::move(file), path, clearWhenOver, scene.events, 0));
    scene.match().control.recorder = live.get();
    return live;
}

std::unique_ptr<LiveRecord> LiveRecord::CreateNetwork(const std::string& path,
                                                      presentation::MatchScene& scene,
                                                      std::uint64_t seed) {
    // The file is made only with the first order, so there is no failure to test here as in
    // Create. The false keeps the record after the match ends.
    std::unique_ptr<LiveRecord> live(new LiveRecord(
        RecordFile::AtFirstOrder(path, scene.setup, seed, true), path, false, scene.events, 0));
    scene.match().control.recorder = live.get();
    return live;
}

std::unique_ptr<LiveRecord> LiveRecord::Resume(const std::string& path,
                                               const core::MatchRecord& record,
                                               const std::string& text,
                                               presentation::MatchScene& scene) {
    std::string error;
    core::GameController& control = scene.match().control;
    // Done before the file is continued, so a record whose rolls do not fit its seed is turned
    // down with its file untouched.
    if (!StartAfterTurns(record, record.turns.size(), scene.setup, control)) {
        platform::LogError("{}: the recorded rolls do not follow from its seed", path);
        return nullptr;
    }
    auto file = RecordFile::Continue(path, record, text, scene.setup.choiceRandom, true, error);
    if (file == nullptr) {
        platform::LogError("the match is not recorded: {}", error);
        return nullptr;
    }
    // The count goes on from the record: after 12 recorded turns this reports "resume turn 12",
    // and the next turn to end is "record turn 13".
    const int turns = static_cast<int>(record.turns.size());
    const std::uint64_t hash =
        control.startFrom ? control.startFrom->Hash() : record.StartState().Hash();
    presentation::Report(scene.events,
                         "resume turn " + std::to_string(turns) + " " + core::HashHex(hash));
    std::unique_ptr<LiveRecord> live(
        new LiveRecord(std::move(file), path, true, scene.events, turns));
    control.recorder = live.get();
    return live;
}

LiveRecord::LiveRecord(std::unique_ptr<RecordFile> file, std::string path, bool clearWhenOver,
                       presentation::EventSink events, int turns)
    : file_(std::move(file)),
      path_(std::move(path)),
      clearWhenOver_(clearWhenOver),
      events_(std::move(events)),
      turns_(turns) {}

void LiveRecord::Passed(const core::Order& order, const core::MatchState& after) {
    file_->Passed(order, after);
    if (core::EndsTurn(order, after)) {
        ++turns_;
        presentation::Report(
            events_, "record turn " + std::to_string(turns_) + " " + core::HashHex(after.Hash()));
    }
    // The exchange runs only once there is an error, so the first failure is logged and later
    // orders stay quiet.
    if (!file_->error().empty() && !std::exchange(errorLogged_, true))
        platform::LogError("the match is not recorded: {}", file_->error());
    // Comes after the last order is written. A failed removal is ignored here, since CheckResume
    // removes a finished record it finds.
    if (after.over != 0 && clearWhenOver_) {
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
}

ResumeOffer CheckResume(const std::string& path) {
    ResumeOffer offer;
    std::error_code ec;
    // A failing exists check also gives false and so counts as no record.
    if (path.empty() || !std::filesystem::exists(path, ec)) return offer;
    std::string error;
    const auto record = ReadRecordFile(path, core::RecordRead::WholeTurns, error);
    if (!record) {
        offer.damaged = true;
        // Once moved, the record is gone from `path`, so the next check offers nothing; if the
        // move fails, movedTo stays empty and the next check meets the same record.
        offer.movedTo = MoveAside(path);
        platform::LogError("the unfinished match cannot go on: {}; the record was moved to {}",
                           error, offer.movedTo.empty() ? "nowhere" : offer.movedTo);
        return offer;
    }
    if (record->finished) {
        std::filesystem::remove(path, ec);
        return offer;
    }
    offer.ready = true;
    return offer;
}

}  // namespace skyrace::app
