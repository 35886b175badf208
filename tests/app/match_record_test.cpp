// Match records: a recorded match replays to the same event lines under every rule mix, every
// class of bad record is refused with its line and reason, a record cut off mid-match (a kill)
// goes on to the same end as the match that was never stopped, and a damaged file is moved aside.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/headless_match.hpp"
#include "app/match_record_file.hpp"
#include "app/match_replay.hpp"
#include "core/match_record.hpp"
#include "platform/memory_preferences.hpp"
#include "tests/core/rule_mixes.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::app {
namespace {

using core::PlayerType;
using core::testing::RuleMix;

// Each test sets one run of a match against another. PlayRecorded plays a match with a recorder
// attached, and Finish drives that match, its replay and its resumed copies in the same way, so
// that their printed lines and end hashes can be compared. SoundRecord keeps the text of one good
// record, from which the broken ones for the reader and the command line are derived. Files live
// in scratch directories, and a recorder has to be finished before its file is read back.
struct Played {
    std::vector<std::string> lines;
    std::uint64_t hash = 0;
};

/// Plays a match to its end, printing its end lines as the headless mode does.
Played Finish(HeadlessMatch& match, std::uint64_t seed, std::vector<std::string>& lines) {
    // `lines` must be the vector that the match's print callback appends to, since the result is a
    // copy of it taken after the game over and hash lines.
    match.lines().Seed(seed);
    EXPECT_TRUE(match.Run());
    match.lines().GameOver(match.match().control.state());
    match.lines().Hash(match.match().control.state());
    return {lines, match.hash()};
}

/// A seeded match with persons' seats and mixed levels under `mix`, recorded to `path`.
Played PlayRecorded(const RuleMix& mix, std::uint64_t seed, const std::string& path) {
    HeadlessOptions o;
    o.players = {PlayerType::Human, PlayerType::AI, PlayerType::Human, PlayerType::AI};
    o.levels = {core::AILevelType::Low, core::AILevelType::High, core::AILevelType::Mid,
                core::AILevelType::Low};
    o.rule = mix.setB ? 1 : 0;
    for (const auto& [field, value] : mix.sets)
        o.sets.emplace_back(field, value);
    // Even seeds turn confirm on. The seeds used here, 11 and 5, are odd, so it stays off for
    // both.
    o.confirm = seed % 2 == 0;
    o.seed = seed;
    // The dice appear in the record's head as `scripted 6 6 6`, the exact text that the
    // HeadLineMissing case removes.
    o.dice = {6, 6, 6};
    platform::MemoryPreferences prefs;
    std::vector<std::string> lines;
    HeadlessMatch match(o, prefs, [&](std::string_view l) { lines.emplace_back(l); });
    std::string error;
    // The file takes its configuration and random sources from the match about to run, so it is
    // created after the match and before Finish.
    auto file = RecordFile::Create(path, match.setup().config, seed, match.setup().rollDice,
                                   match.setup().choiceRandom, false, error);
    EXPECT_NE(file, nullptr) << error;
    // The match holds a plain pointer while `file` keeps ownership, so `file` has to outlive the
    // run.
    match.match().control.recorder = file.get();
    Played played = Finish(match, seed, lines);
    file->Finish();
    return played;
}

// An unreadable file comes back as an empty string and its error text is dropped, so a failed read
// surfaces as a failed comparison in the caller.
std::string Slurp(const std::string& path) {
    std::string error;
    return ReadTextFile(path, error).value_or("");
}

class RecordMix : public ::testing::TestWithParam<RuleMix> {};

TEST_P(RecordMix, ReplayPrintsTheOriginalLinesAndAResumedMatchEndsAlike) {
    test_support::ScratchDir dir;
    const std::string path = dir.path() / "match.record";
    const Played original = PlayRecorded(GetParam(), 11, path);
    const std::string text = Slurp(path);

    std::string error;
    const auto record = ReadRecordFile(path, core::RecordRead::Whole, error);
    ASSERT_TRUE(record) << error;
    std::vector<std::string> lines;
    // The configuration and seed come from the record, not from GetParam(), so a setting lost in
    // recording can show up as differing lines.
    HeadlessMatch replay(record->config, record->seed,
                         [&](std::string_view l) { lines.emplace_back(l); });
    ReplayCheck check(*record);
    PrepareReplay(replay, *record, check);
    EXPECT_EQ(Finish(replay, record->seed, lines).lines, original.lines);
    // The streamed message is evaluated only when the expectation fails, so Fault() is
    // dereferenced only when there is a fault.
    EXPECT_FALSE(check.Fault()) << check.Fault()->reason;

    // Cut off mid-turn (a kill between flushes can leave no less), then continued: the record
    // grows back to the same bytes and the match ends in the same position.
    for (const double share : {0.1, 0.5, 0.9}) {
        const std::string cut = dir.path() / "cut.record";
        // The product is truncated to whole bytes: 1001 bytes at 0.5 keep the first 500, wherever
        // in a line that falls. The temporary stream closes at the end of the statement, so the
        // file is complete before it is read.
        std::ofstream(cut, std::ios::binary) << text.substr(0, text.size() * share);
        core::MatchState state;
        std::string cutText;
        // WholeTurns accepts a record without its end. The state it fills becomes the starting
        // position below, and `cutText` is what Continue carries on from.
        const auto partial =
            ReadRecordFile(cut, core::RecordRead::WholeTurns, error, &state, &cutText);
        ASSERT_TRUE(partial) << error;
        ASSERT_FALSE(partial->finished);
        std::vector<std::string> ignored;
        HeadlessMatch resumed(partial->config, partial->seed,
                              [&](std::string_view l) { ignored.emplace_back(l); });
        // The sources are restored before Continue, which is handed choiceRandom from this same
        // setup.
        ASSERT_TRUE(RestoreSources(*partial, resumed.setup()));
        resumed.match().control.startFrom = state;
        auto file =
            RecordFile::Continue(cut, *partial, cutText, resumed.setup().choiceRandom, true, error);
        ASSERT_NE(file, nullptr) << error;
        resumed.match().control.recorder = file.get();
        // Only the hash is compared, because a match started from a later state does not print the
        // lines of the turns before it.
        EXPECT_EQ(Finish(resumed, partial->seed, ignored).hash, original.hash) << share;
        file->Finish();
        // The file is released before it is read back, and the next round writes to the same path.
        file.reset();
        EXPECT_EQ(Slurp(cut), text) << share;
    }
}

INSTANTIATE_TEST_SUITE_P(Mixes, RecordMix, ::testing::ValuesIn(core::testing::RuleMixes()),
                         [](const auto& info) { return core::testing::MixName(info.param); });

/// One way to damage a record: the text it makes of a sound one, and the line and the reason
/// the reader must name.
struct Damage {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    std::string (*change)(std::string);
    const char* lineOf;  // the first line of the damaged text holding this; null: after the last
    // A part of the reader's message is enough; it is searched for, not compared whole.
    const char* reason;
};

// Without a match the text comes back unchanged, which the test below rejects, so a case that no
// longer fits the record format cannot pass unnoticed.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

/// The 1-based line of the first occurrence of `what`.
int LineOf(const std::string& text, const std::string& what) {
    const std::size_t at = text.find(what);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + at, '\n'));
}

const std::string& SoundRecord() {
    // The match is played once per process and its text shared by the cases. The text is read
    // before the scratch directory goes.
    static const std::string text = [] {
        test_support::ScratchDir dir;
        const std::string path = dir.path() / "sound.record";
        (void)PlayRecorded(core::testing::RuleMixes()[0], 5, path);
        return Slurp(path);
    }();
    return text;
}

class BadRecord : public ::testing::TestWithParam<Damage> {};

TEST_P(BadRecord, IsRefusedWithItsLineAndReason) {
    const std::string text = GetParam().change(SoundRecord());
    ASSERT_NE(text, SoundRecord());
    core::RecordError error;
    EXPECT_FALSE(core::ReadRecord(text, core::RecordRead::Whole, error));
    // With a null lineOf the count covers both kinds of cut: "a\nb\n" gives 3, the line that
    // should have followed, and "a\nb" gives 2, the torn line itself.
    const int line = GetParam().lineOf != nullptr
                         ? LineOf(text, GetParam().lineOf)
                         : 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(error.line, line) << error.reason;
    EXPECT_NE(error.reason.find(GetParam().reason), std::string::npos) << error.reason;
}

// The expected line is where the reader notices the damage, not always where it was done: an
// edited seed is reported at the `turn 1 ` line, where the text hash fails. The space after the
// number keeps `turn 1 ` from matching turn 10.
INSTANTIATE_TEST_SUITE_P(
    Classes, BadRecord,
    ::testing::Values(
        Damage{"CutBeforeTheEnd", [](std::string t) { return t.substr(0, t.rfind("end ")); },
               nullptr, "ends before the match does"},
        Damage{"CutInALine", [](std::string t) { return t.substr(0, t.size() - 3); }, nullptr,
               "cut short"},
        Damage{
            "AnotherVersion",
            [](std::string t) { return ReplaceFirst(t, "skyrace-record 1", "skyrace-record 2"); },
            "skyrace-record", "record version 2"},
        Damage{"NotARecord", [](std::string t) { return "hello\n" + t; }, "hello",
               "not a match record"},
        Damage{"EditedSeed", [](std::string t) { return ReplaceFirst(t, "seed 5\n", "seed 6\n"); },
               "turn 1 ", "text hash mismatch"},
        Damage{"RefusedOrder",
               [](std::string t) { return ReplaceFirst(t, "o 0 Red roll", "o 0 Green roll"); },
               "o 0 Green", "the rules refuse roll"},
        Damage{"StateHashMismatch",
               [](std::string t) {
                   // "turn 3 " is 7 characters long, so this is the first character after it.
                   // Swapping 0 for 1, and anything else for 0, is certain to change it.
                   const std::size_t at = t.find("turn 3 ") + 7;
                   t[at] = t[at] == '0' ? '1' : '0';
                   return t;
               },
               "turn 3 ", "state hash mismatch at the end of turn 3"},
        Damage{"OrderOfAnotherTurn",
               [](std::string t) { return ReplaceFirst(t, "o 0 Red", "o 1 Red"); }, "o 1 Red",
               "order of turn 1 in turn 0"},
        Damage{"HeadLineMissing",
               [](std::string t) { return ReplaceFirst(t, "scripted 6 6 6\n", ""); }, "o 0",
               "expected the scripted line"},
        // The source line belongs to the head and to its text hash.
        Damage{"SourceLineAdded",
               [](std::string t) { return ReplaceFirst(t, "\no 0 ", "\nsource network\no 0 "); },
               "turn 1 ", "text hash mismatch"},
        Damage{
            "SourceLineInTheBody",
            [](std::string t) { return ReplaceFirst(t, "\nturn 1 ", "\nsource network\nturn 1 "); },
            "source network", "unknown line 'source'"}),
    [](const auto& info) { return std::string(info.param.name); });

// gtest finds this by the type's namespace and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.name;
}

TEST(RecordCommand, ABadRecordNamesFileLineAndReasonAndExitsTwo) {
    test_support::ScratchDir dir;
    const std::string path = dir.path() / "bad.record";
    std::ofstream(path) << SoundRecord().substr(0, SoundRecord().rfind("end "));
    int status = 0;
    const std::string out = test_support::RunCommand("--headless --replay '" + path + "'", &status);
    EXPECT_EQ(status, 2);
    // Only the path and its colon are checked here; the exact line numbers are covered by
    // BadRecord.
    EXPECT_NE(out.find(path + ":"), std::string::npos) << out;
    EXPECT_NE(out.find("ends before the match does"), std::string::npos) << out;
}

TEST(RecordFiles, ADamagedFileIsMovedAsideNeverOverwritten) {
    test_support::ScratchDir dir;
    const std::string path = dir.path() / "resume.record";
    // The second round finds `.damaged-1` taken by the first, so it has to move on to
    // `.damaged-2`.
    for (int n = 1; n <= 2; ++n) {
        std::ofstream(path) << "damaged " << n;
        EXPECT_EQ(MoveAside(path), path + ".damaged-" + std::to_string(n));
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(Slurp(path + ".damaged-" + std::to_string(n)), "damaged " + std::to_string(n));
    }
}

}  // namespace
}  // namespace skyrace::app
