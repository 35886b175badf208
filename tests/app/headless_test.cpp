// Whole matches without a display: every seat mix and rule slot ends, outputs are reproducible,
// and 2-4 devices on an in-process network play the same match.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/bench_signature.hpp"
#include "app/headless_match.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"
#include "tests/support/network_match.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::app {
namespace {

using core::PlayerType;

std::vector<std::string> Play(const HeadlessOptions& options, std::uint64_t maxFrames = 50'000'000,
                              bool* ended = nullptr) {
    platform::MemoryPreferences prefs;
    std::vector<std::string> lines;
    HeadlessMatch match(options, prefs, [&](std::string_view l) { lines.emplace_back(l); });
    const bool done = match.Run(maxFrames);
    if (ended != nullptr) *ended = done;
    if (done) {
        std::string over = "gameover";
        for (int c : match.finishingOrder()) {
            over += ' ';
            over += core::kColorLabel[c];
        }
        lines.push_back(over);
        lines.push_back("hash " + HashText(match.hash()));
    }
    return lines;
}

TEST(Headless, EveryMixOfSeatsAndEveryRuleSlotEnds) {
    const std::array<PlayerType, 3> kinds = {PlayerType::Human, PlayerType::AI, PlayerType::None};
    int played = 0;
    for (int mix = 0; mix < 81; ++mix) {
        HeadlessOptions o;
        int taking = 0, humans = 0;
        for (int c = 0, m = mix; c < 4; ++c, m /= 3) {
            o.players[c] = kinds[m % 3];
            taking += o.players[c] != PlayerType::None;
            humans += o.players[c] == PlayerType::Human;
        }
        if (taking < 2) continue;
        o.rule = mix % 4;
        o.seed = static_cast<std::uint64_t>(mix);
        o.autoRoll = mix % 2 == 0;
        bool ended = false;
        const auto lines = Play(o, 50'000'000, &ended);
        ASSERT_TRUE(ended) << "mix " << mix;
        int wins = 0;
        for (const auto& l : lines)
            wins += l.rfind("win ", 0) == 0;
        // Over when every person has finished, or when one colour is left.
        if (humans == 0) {
            EXPECT_EQ(wins, taking - 1) << "mix " << mix;
        } else {
            EXPECT_GE(wins, 1) << "mix " << mix;
            EXPECT_LE(wins, taking - 1) << "mix " << mix;
        }
        ++played;
    }
    EXPECT_EQ(played, 72);
}

TEST(Headless, OnePersonEndsTheMatchWhenItFinishes) {
    HeadlessOptions o;  // person Red against three computers
    o.seed = 21;
    const auto lines = Play(o);
    std::string lastWin;
    for (const auto& l : lines) {
        if (l.rfind("win ", 0) == 0) lastWin = l;
    }
    EXPECT_EQ(lastWin.rfind("win Red ", 0), 0u) << lastWin;
}

TEST(Headless, SameSeedSameOutputDifferentSeedDifferentMatch) {
    HeadlessOptions o;
    o.seed = 1234;
    const auto a = Play(o);
    const auto b = Play(o);
    EXPECT_EQ(a, b);
    o.seed = 1235;
    EXPECT_NE(Play(o), a);
}

TEST(Headless, RealTimeGivesTheSameEventsAsTurbo) {
    HeadlessOptions o;
    o.seed = 5;
    o.players = {PlayerType::AI, PlayerType::AI, PlayerType::None, PlayerType::None};
    const std::uint64_t frames = 130;  // four seconds of match: the opening and the first rolls
    const auto turbo = Play(o, frames);
    o.speed = 1;
    const auto paced = Play(o, frames);
    EXPECT_EQ(turbo, paced);
    EXPECT_GE(turbo.size(), 4u);
}

TEST(Headless, ScriptedDiceComeFirst) {
    HeadlessOptions o;
    o.seed = 9;
    o.dice = {4, 6, 6, 2};
    const auto lines = Play(o);
    const std::vector<std::string> order = {"roll Red 4", "roll Green 6", "roll Blue 6",
                                            "roll Yellow 2"};
    std::vector<std::string> rolls;
    for (const auto& l : lines) {
        if (l.rfind("roll ", 0) == 0) rolls.push_back(l);
    }
    ASSERT_GE(rolls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(rolls.begin(), rolls.begin() + 4), order);
}

// ---- Several devices on one in-process network. ----

using test_support::NetworkMatch;

struct NetworkCase {
    const char* name;
    int devices;
    std::array<PlayerType, 4> players;
    int leaver;  // -1: nobody leaves
};

class Network : public ::testing::TestWithParam<NetworkCase> {};

TEST_P(Network, EveryDeviceSeesTheSameMatch) {
    const NetworkCase& t = GetParam();
    NetworkMatch m(t.devices, 77, t.players);
    ASSERT_TRUE(m.Run(2'000'000, t.leaver, 6000)) << "the match did not end";
    const auto& host = m.logs[0];
    EXPECT_GT(host.size(), 100u);
    for (const auto& device : m.matches) {  // built once the host's settings had arrived
        EXPECT_NE(device->match().board.board.roads[83].node, nullptr);
    }
    for (int d = 1; d < t.devices; ++d) {
        const auto& log = m.logs[static_cast<std::size_t>(d)];
        if (d == t.leaver) {
            // What it saw before it left is the start of the host's log.
            ASSERT_LE(log.size(), host.size());
            EXPECT_TRUE(std::equal(log.begin(), log.end(), host.begin())) << "device " << d;
            continue;
        }
        EXPECT_EQ(log, host) << "device " << d;
        EXPECT_EQ(m.matches[static_cast<std::size_t>(d)]->hash(), m.matches[0]->hash());
    }
}

constexpr PlayerType H = PlayerType::Human;
constexpr PlayerType A = PlayerType::AI;
constexpr PlayerType N = PlayerType::None;

INSTANTIATE_TEST_SUITE_P(Devices, Network,
                         ::testing::Values(NetworkCase{"TwoDevices", 2, {H, A, H, N}, -1},
                                           NetworkCase{"ThreeDevices", 3, {H, H, A, H}, -1},
                                           NetworkCase{"FourDevices", 4, {H, H, H, H}, -1},
                                           NetworkCase{"TwoDevicesOneLeaves", 2, {H, A, H, N}, 1},
                                           NetworkCase{"ThreeDevicesOneLeaves", 3, {H, H, A, H}, 2},
                                           NetworkCase{"FourDevicesOneLeaves", 4, {H, H, H, H}, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The command line. ----

using test_support::RunCommand;

TEST(HeadlessCommand, PrintsSeedFirstAndGameOverAndHashLast) {
    int status = 0;
    const std::string out = RunCommand("--headless --seed 3 --players ai,none,ai,none", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("seed 3\n", 0), 0u);
    const std::size_t over = out.rfind("\ngameover ");
    ASSERT_NE(over, std::string::npos);
    const std::string tail = out.substr(over + 1);
    EXPECT_NE(tail.find("\nhash "), std::string::npos);
    EXPECT_EQ(tail.size(), std::string("gameover Red Blue\nhash 0123456789abcdef\n").size());
}

// `--board` adds the final board, as the console's `board` command prints it, just before the
// hash line and changes nothing else. In this match Yellow's extra roll after its last piece is
// its third six (rule set A): Yellow keeps its place and every finished piece.
TEST(HeadlessCommand, BoardPrintsTheFinalPositionBeforeTheHash) {
    const std::string match =
        "--headless --seed 583 --players ai,ai,ai,ai --levels low,mid,high,mid";
    int status = 1;
    const std::string plain = RunCommand(match, &status);
    ASSERT_EQ(status, 0);
    const std::string out = RunCommand(match + " --board", &status);
    ASSERT_EQ(status, 0);
    const std::size_t over = out.rfind("\ngameover ");
    const std::size_t hash = out.rfind("\nhash ");
    ASSERT_NE(over, std::string::npos);
    ASSERT_NE(hash, std::string::npos);
    const std::size_t boardAt = out.find('\n', over + 1) + 1;
    const std::string board = out.substr(boardAt, hash + 1 - boardAt);
    EXPECT_EQ(out.substr(0, boardAt) + out.substr(hash + 1), plain);
    EXPECT_EQ(out.substr(over + 1, boardAt - over - 1), "gameover Green Yellow Red Blue\n");
    std::string yellow;
    for (int k = 0; k < 4; ++k)
        yellow += "piece Yellow " + std::to_string(k) + " 83 1\n";
    EXPECT_NE(board.find("piece Red 0 80 1\n"), std::string::npos) << board;
    EXPECT_NE(board.find(yellow + "end\n"), std::string::npos) << board;
    int lines = 0;
    for (char ch : board)
        lines += ch == '\n';
    EXPECT_EQ(lines, 4 * 4 + 1);
}

TEST(HeadlessCommand, RepeatedSetsAllApply) {
    int status = 0;
    // Three settings on one command line: each of them takes effect.
    const std::string out = RunCommand(
        "--headless --seed 4 --players ai,ai,none,none --set canPassThrough=0 "
        "--set startNumber=2 --set isOnePlayerFinishEngGame=1",
        &status);
    EXPECT_EQ(status, 0) << out;
    int wins = 0;
    for (std::size_t at = out.find("\nwin "); at != std::string::npos;
         at = out.find("\nwin ", at + 1)) {
        ++wins;
    }
    EXPECT_EQ(wins, 1);  // the first colour to finish ends the match
    EXPECT_EQ(out.find("roll Red 5\ntouch Red 80"), std::string::npos);  // only a 6 takes off
}

TEST(HeadlessCommand, BadOptionsFailWithAClearMessage) {
    struct Case {
        const char* args;
        const char* message;
    };
    for (const Case& c :
         {Case{"--headless --players ai,ai", "four entries"},
          Case{"--headless --players ai,none,none,none", "two colours"},
          Case{"--headless --levels low,mid,high,best", "unknown level"},
          Case{"--headless --rule 7", "--rule"},
          Case{"--headless --set canFlyThrough=2", "canFlyThrough"},
          Case{"--headless --set bogus=1", "unknown field"},
          Case{"--headless --dice 6,7", "--dice"}, Case{"--headless --seed -4", "--seed"}}) {
        int status = 0;
        const std::string out = RunCommand(c.args, &status);
        EXPECT_NE(status, 0) << c.args;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << ": " << out;
    }
}

// A paced match prints the lines of the unpaced one, and a reader of a pipe gets each line as it
// happens: the seed line at once, the last one when the match has run its time on the wall clock.
TEST(HeadlessCommand, PacedMatchStreamsTheSameLines) {
    HeadlessOptions o;
    o.seed = 7;
    o.players = {PlayerType::AI, PlayerType::None, PlayerType::AI, PlayerType::None};
    platform::MemoryPreferences prefs;
    HeadlessMatch probe(o, prefs, nullptr);
    ASSERT_TRUE(probe.Run());
    constexpr double kSpeed = 400;
    const double pacedSeconds = static_cast<double>(probe.frames()) / 30 / kSpeed;
    ASSERT_GT(pacedSeconds, 0.5);  // long enough to tell streamed lines from buffered ones
    ASSERT_LT(pacedSeconds, 5.0);

    const std::string match = "--headless --seed 7 --players ai,none,ai,none";
    int status = 1;
    const std::string unpaced = RunCommand(match, &status);
    ASSERT_EQ(status, 0);
    FILE* pipe = popen(("timeout 30 '" SKYRACE_BINARY "' " + match + " --speed 400").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[4096];
    std::string out;
    ASSERT_NE(fgets(buffer, sizeof buffer, pipe), nullptr);
    const auto first = std::chrono::steady_clock::now();
    out += buffer;
    while (fgets(buffer, sizeof buffer, pipe) != nullptr)
        out += buffer;
    const std::chrono::duration<double> after = std::chrono::steady_clock::now() - first;
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out, unpaced);
    EXPECT_GT(after.count(), pacedSeconds / 2) << "the first line came only at the end";
}

struct NoDataFolder {
    const char* name;
    const char* environment;  // "{}" stands for the test's own folder
    friend void PrintTo(const NoDataFolder& row, std::ostream* out) { *out << row.name; }
};

class NoDataFolderTest : public ::testing::TestWithParam<NoDataFolder> {};

// Without a data folder the stored preferences live in memory: nothing is written into the
// folder the program happens to be started from.
TEST_P(NoDataFolderTest, KeepsPreferencesInMemory) {
    const test_support::ScratchDir dir;
    std::ofstream(dir / "file") << "x";
    std::string environment = GetParam().environment;
    if (const std::size_t at = environment.find("{}"); at != std::string::npos)
        environment.replace(at, 2, dir.path().string());
    int status = 0;
    const std::string out =
        RunCommand("--headless --rule 2 --seed 1 --players ai,ai,none,none", &status,
                   "cd '" + dir.path().string() + "' && env " + environment + " ");
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("kept in memory"), std::string::npos) << out;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"file"});
}

INSTANTIATE_TEST_SUITE_P(
    Environments, NoDataFolderTest,
    ::testing::Values(NoDataFolder{"HomeUnset", "-u HOME -u XDG_DATA_HOME"},
                      NoDataFolder{"HomeRelative", "-u XDG_DATA_HOME HOME=home"},
                      NoDataFolder{"XdgDataHomeIsAFile", "XDG_DATA_HOME={}/file"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BenchCommand, PrintsTheFiguresAndAStableSignature) {
    int status = 0;
    const std::string a = RunCommand("bench --matches 3 --seed 10", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(a.rfind("matches 3 seconds ", 0), 0u) << a;
    const std::size_t sig = a.find("signature ");
    ASSERT_NE(sig, std::string::npos);
    const std::string b = RunCommand("bench --matches 3 --seed 10", &status);
    EXPECT_EQ(a.substr(sig, 26), b.substr(b.find("signature "), 26));
    // The signature the pinned values are checked against is the one the command prints.
    EXPECT_EQ(a.substr(sig, 27), "signature " + HashText(PlayBench(3, 10).signature) + "\n");
}

}  // namespace
}  // namespace skyrace::app
