// Records in the window: a match left by a quit or killed mid-turn goes on from the main menu's
// Continue exactly as the match that was never stopped (same turn hashes, same record bytes); a
// damaged resume record gives the notice and is moved aside; a replay in the window plays the
// recorded match's lines, and its steps and seeks land where the record says and play on alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/match_record_file.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/process_match.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/script_run.hpp"

namespace skyrace::app {
namespace {

using test_support::Lines;
using test_support::RunWindowScript;
using test_support::ScratchDir;
using test_support::ScriptRun;

/// A computer-only match that plays by itself.
constexpr const char* kMatch =
    "--match --players ai,ai,none,none --levels low,high,mid,mid --seed 5";
constexpr int kLastTurn = 8;

std::string Slurp(const std::filesystem::path& path) {
    std::string error;
    return ReadTextFile(path.string(), error).value_or("");
}

/// The lines of `text` that start with `prefix`.
std::vector<std::string> Starting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> kept;
    for (const std::string& l : Lines(text)) {
        if (l.rfind(prefix, 0) == 0) kept.push_back(l);
    }
    return kept;
}

/// A record's text up to the end of its line for turn `turn`.
std::string UpToTurn(const std::string& text, int turn) {
    const std::size_t at = text.find("\nturn " + std::to_string(turn) + " ");
    return at == std::string::npos ? text : text.substr(0, text.find('\n', at + 1) + 1);
}

/// The match that was never stopped, up to kLastTurn: its output and its record.
const ScriptRun& Unstopped(std::string* record = nullptr) {
    static std::string text;
    static const ScriptRun run = [] {
        ScratchDir dir;
        ScriptRun r = RunWindowScript(
            dir, "await record turn " + std::to_string(kLastTurn) + "\nquit\n", kMatch);
        text = Slurp(dir / "data" / "current-match.record");
        return r;
    }();
    if (record != nullptr) *record = text;
    return run;
}

enum class Stop { Quit, Kill };

class WindowResume : public ::testing::TestWithParam<Stop> {};

TEST_P(WindowResume, TheMatchGoesOnFromItsLastWholeTurnAsIfNeverStopped) {
    std::string unstoppedRecord;
    const ScriptRun& unstopped = Unstopped(&unstoppedRecord);
    ASSERT_EQ(unstopped.status, 0) << unstopped.err;
    ASSERT_FALSE(unstoppedRecord.empty());

    ScratchDir dir;
    if (GetParam() == Stop::Quit) {
        const ScriptRun r = RunWindowScript(dir, "await record turn 3\nquit\n", kMatch);
        ASSERT_EQ(r.status, 0) << r.err;
    } else {
        // Killed as a crash would kill it, while the match goes on.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::ofstream(dir / "wait.txt") << "wait 600000\n";
        test_support::ChildProcess child(
            SKYRACE_BINARY,
            {"--events", "--size", "96x54", "--data-dir", (dir / "data").string(), "--match",
             "--players", "ai,ai,none,none", "--levels", "low,high,mid,mid", "--seed", "5",
             "--script", (dir / "wait.txt").string()},
            (dir / "killed.txt").string());
        ASSERT_NE(child.AwaitLine("record turn 3 ", 120), "") << child.errors();
        child.Kill();
        EXPECT_EQ(child.Wait(30), -1);
    }

    const ScriptRun resumed = RunWindowScript(
        dir,
        std::string(test_support::kPickEnglish) + "click ContinueButton\nawait resume turn\n" +
            "await record turn " + std::to_string(kLastTurn) + "\nquit\n",
        "");
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    const std::vector<std::string> from = Starting(resumed.out, "resume turn ");
    ASSERT_EQ(from.size(), 1u) << resumed.out;
    const int turn = std::stoi(from[0].substr(12));
    ASSERT_GE(turn, 3);
    ASSERT_LT(turn, kLastTurn);
    // The state it goes on from is the unstopped match's after that turn, and so is each
    // turn after it.
    const std::vector<std::string> turns = Starting(unstopped.out, "record turn ");
    EXPECT_EQ("resume" + from[0].substr(6), "resume" + turns[turn - 1].substr(6));
    const std::vector<std::string> after(turns.begin() + turn, turns.end());
    EXPECT_EQ(Starting(resumed.out, "record turn "), after);
    EXPECT_EQ(UpToTurn(Slurp(dir / "data" / "current-match.record"), kLastTurn),
              UpToTurn(unstoppedRecord, kLastTurn));
}

INSTANTIATE_TEST_SUITE_P(Stops, WindowResume, ::testing::Values(Stop::Quit, Stop::Kill),
                         [](const auto& info) {
                             return std::string(info.param == Stop::Quit ? "Quit" : "Kill");
                         });

TEST(WindowResumeRecord, AMatchRecordedIntoANamedFileLeavesNoResumeRecord) {
    std::string unstoppedRecord;
    ASSERT_EQ(Unstopped(&unstoppedRecord).status, 0);
    ScratchDir dir;
    const std::string file = (dir / "own.record").string();
    const ScriptRun r = RunWindowScript(dir, "await record turn 2\nquit\n",
                                        std::string(kMatch) + " --record '" + file + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(UpToTurn(Slurp(file), 2), UpToTurn(unstoppedRecord, 2));
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "current-match.record"));
}

TEST(WindowResumeRecord, ADamagedRecordGivesTheNoticeAndIsMovedAsideNeverDeleted) {
    ScratchDir dir;
    std::filesystem::create_directories(dir / "data");
    const std::filesystem::path record = dir / "data" / "current-match.record";
    const std::string damaged = "skyrace-record 1\nsomething else\n";
    std::ofstream(record, std::ios::binary) << damaged;
    const ScriptRun r =
        RunWindowScript(dir,
                        "await panel LanguageMenu up\nclick EnglishButton\n"
                        "await panel ResumeDamagedMenu up\ntree\nclick ResumeDamagedOk\n"
                        "await panel MainMenu up\ntree\n",
                        "");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("resume damaged " + record.string() + ".damaged-1\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Its record is damaged"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(record.string() + ":2:"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(record));
    EXPECT_EQ(Slurp(record.string() + ".damaged-1"), damaged);
    EXPECT_EQ(r.out.find("ContinueButton"), std::string::npos) << r.out;
}

/// A match with a person's seat, recorded by the headless mode: its lines and its record.
struct Recorded {
    std::string lines;
    std::string path;
};

const Recorded& HeadlessRecord() {
    static ScratchDir dir;
    static const Recorded recorded = [] {
        Recorded r;
        r.path = (dir / "match.record").string();
        int status = 0;
        r.lines = test_support::RunCommand(
            "--headless --seed 3 --players ai,none,human,none --dice 6,6,6 --record '" + r.path +
                "'",
            &status);
        EXPECT_EQ(status, 0) << r.lines;
        return r;
    }();
    return recorded;
}

TEST(WindowReplay, PlaysTheRecordedMatchsLinesAndItsStepsAndSeeksPlayOnAlike) {
    const Recorded& recorded = HeadlessRecord();
    ScratchDir dir;
    // Straight through at x8; then again with steps back and forth and a seek before playing on.
    const ScriptRun straight =
        RunWindowScript(dir, "key 4\nawait replay end\nawait hash\n", "--replay " + recorded.path);
    ASSERT_EQ(straight.status, 0) << straight.err;
    EXPECT_EQ(test_support::Decisions(straight.out), test_support::Decisions(recorded.lines));
    EXPECT_EQ(straight.out.find("replay differs"), std::string::npos) << straight.out;

    const ScriptRun stepped = RunWindowScript(
        dir,
        "key 4\nawait replay turn 6\nkey Space\nkey Left\nkey Left\nkey Right\nwait 100\ntree\n"
        "key Home\nkey Up\nkey Down\nkey Right\nkey Right\nkey Space\nawait replay end\n"
        "await hash\n",
        "--replay " + recorded.path);
    ASSERT_EQ(stepped.status, 0) << stepped.err;
    const std::vector<std::string> replay = Starting(stepped.out, "replay ");
    const std::vector<std::string> controls(replay.begin() + 8, replay.begin() + 16);
    EXPECT_EQ(controls, (std::vector<std::string>{
                            "replay paused", "replay turn 5", "replay turn 4", "replay turn 5",
                            "replay turn 0", "replay turn 10", "replay turn 0", "replay turn 1"}))
        << stepped.out;
    EXPECT_NE(stepped.out.find("ui ReplayBar/ReplaySlider "), std::string::npos);
    EXPECT_NE(stepped.out.find("Space: pause"), std::string::npos) << "the keys are shown";
    EXPECT_NE(stepped.out.find("turn 5 / 59   x8   paused"), std::string::npos) << stepped.out;
    EXPECT_EQ(stepped.out.find("replay differs"), std::string::npos) << stepped.out;
    EXPECT_EQ(Starting(stepped.out, "hash "), Starting(recorded.lines, "hash "));
}

// A network device's record: the host's dice and the computer's decisions as recorded, and the
// colour of a device that was killed played by the computer from its leave on, both when the
// replay plays through the leave and when a seek rebuilds a turn after it.
TEST(WindowReplay, ANetworkRecordWithADeviceThatLeftPlaysLikeTheHost) {
    ScratchDir dir;
    const std::string record = (dir / "host.rec").string();
    test_support::ProcessMatch m(
        dir, 2, {"--players", "human,ai,human,none", "--seed", "9", "--record", record});
    ASSERT_FALSE(m.port.empty()) << m[0].errors();
    ASSERT_TRUE(m.AwaitMatchLines(30)) << "the match ended before the device went";
    m[1].Kill();
    ASSERT_EQ(m[0].Wait(test_support::kMatchSeconds), 0) << m[0].errors();
    const std::vector<std::string> orders = Starting(Slurp(record), "o ");
    const auto left = std::ranges::find_if(
        orders, [](const std::string& o) { return o.ends_with(" Blue leave"); });
    ASSERT_NE(left, orders.end()) << Slurp(record);
    const int turn = std::stoi(left->substr(2));
    const std::string after = std::to_string(turn + 3);

    const ScriptRun run = RunWindowScript(dir,
                                          "key 4\nawait replay turn " + after +
                                              "\nkey Space\nkey Down\nkey Up\nawait replay turn " +
                                              after + "\nkey Space\nawait replay end\nawait hash\n",
                                          "--replay " + record);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("replay differs"), std::string::npos) << run.out;
    EXPECT_EQ(Starting(run.out, "hash "), Starting(m[0].output(), "hash "));
}

TEST(WindowReplayCommand, ABadRecordOrAMatchBesideIsAUsageError) {
    const Recorded& recorded = HeadlessRecord();
    ScratchDir dir;
    const std::string cut = (dir / "cut.record").string();
    const std::string text = Slurp(recorded.path);
    std::ofstream(cut, std::ios::binary) << text.substr(0, text.rfind("end "));
    int status = 0;
    std::string out = test_support::RunCommand("--replay '" + cut + "'", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find(cut + ":"), std::string::npos) << out;
    EXPECT_NE(out.find("ends before the match does"), std::string::npos) << out;
    out = test_support::RunCommand("--match --replay '" + recorded.path + "'", &status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(out.find("without --match"), std::string::npos) << out;
}

}  // namespace
}  // namespace skyrace::app
