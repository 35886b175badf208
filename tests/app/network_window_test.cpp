// Network play between two copies of the real program's window, each played by its own script on
// its own stored preferences, on loopback only (announcements go to 127.255.255.255): the host
// opens a room for two from the network setup menu, the other device finds it in the list of
// found matches and joins, and both play the same match. A device that leaves is replaced by the
// computer on the host; a host that vanishes sends the joined device back to the main menu with
// the lost-connection popup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/match_record_file.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/script_run.hpp"

namespace skyrace::app {
namespace {

using test_support::ChildProcess;
using test_support::Decisions;
using test_support::kPickEnglish;
using test_support::Lines;
using test_support::ScratchDir;

/// From the main menu to the network setup menu, Red and Green played by people, Blue and
/// Yellow by nobody, the dice rolling by themselves; Start opens the room for two.
constexpr const char* kHostRoom =
    "click MultiplayerButton\nawait panel MultiMenu up\nclick NetHostButton\n"
    "await panel NetPlayMenu up\nclick NetRedHuman\nclick NetGreenHuman\nclick NetBlueNone\n"
    "click NetYellowNone\nclick NetAutoRollOn\nclick NetStart\nawait panel GameRoomMenu up\n"
    "await net start\nawait scene NetworkGame\n";

/// From the main menu to the first match heard, joined. Its entry is listed with the `net found`
/// line, which may come while the list's panel is still opening (before `panel FindBattleMenu
/// up`): a second later it can be pressed.
constexpr const char* kJoinRoom =
    "click MultiplayerButton\nawait panel MultiMenu up\nclick NetJoinButton\n"
    "await net found\nwait 1000\nclick GameRoom0\n"
    "await net joined\nawait scene NetworkGame\n";

/// The person's part of `seconds` of virtual time: Return every quarter second takes the
/// marked stack whenever this device's person may choose (and does nothing otherwise).
std::string Play(int seconds) {
    std::string script;
    for (int i = 0; i < seconds * 4; ++i)
        script += "key Return\nwait 250\n";
    return script;
}

/// A copy of the program on the scratch folder `dir` playing `script`, on the game port `port`.
struct Device {
    /// With `record` it records its network matches into that file of `dir`.
    Device(const ScratchDir& dir, const std::string& name, const std::string& script, int port,
           const std::string& record = {})
        : process("/usr/bin/env", Args(dir, name, script, port, record),
                  (dir / (name + ".out")).string()) {}

    static std::vector<std::string> Args(const ScratchDir& dir, const std::string& name,
                                         const std::string& script, int port,
                                         const std::string& record) {
        std::vector<std::string> args{"SKYRACE_DEVICE=recording",
                                      SKYRACE_BINARY,
                                      "--events",
                                      "--size",
                                      "160x90",
                                      "--data-dir",
                                      (dir / (name + "-data")).string(),
                                      "--port",
                                      std::to_string(port),
                                      "--broadcast",
                                      "127.255.255.255",
                                      "--name",
                                      name,
                                      "--script",
                                      Write(dir, name, script)};
        if (!record.empty()) args.insert(args.end(), {"--record", (dir / record).string()});
        return args;
    }

    static std::string Write(const ScratchDir& dir, const std::string& name,
                             const std::string& script) {
        const std::string file = (dir / (name + ".txt")).string();
        std::ofstream(file) << kPickEnglish << script;
        return file;
    }

    /// Waits for the end of its script; its exit status.
    int Finish() { return process.Wait(300.0); }
    [[nodiscard]] std::vector<std::string> lines() const { return Lines(process.output()); }

    ChildProcess process;
};

bool Has(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

/// A game port of this run, away from other runs' (and other tests') ports.
int PortOfThisRun(int offset) {
    return 30000 + static_cast<int>(getpid() % 10000) * 2 + offset;
}

/// The orders of a record file (its `o` lines), which must read as the first whole turns of a
/// network device's record.
std::vector<std::string> RecordedOrders(const std::filesystem::path& path) {
    std::string error;
    const auto record = ReadRecordFile(path.string(), core::RecordRead::WholeTurns, error);
    EXPECT_TRUE(record) << error;
    EXPECT_TRUE(record && record->source == core::RecordSource::Network) << path;
    std::vector<std::string> orders;
    for (const std::string& line : Lines(ReadTextFile(path.string(), error).value_or("")))
        if (line.starts_with("o ")) orders.push_back(line);
    return orders;
}

// Both record their copies: the host's has the orders the joined device saw before it went, its
// leave, and the computer's play for it after.
TEST(NetworkWindow, TwoWindowsPlayOneMatchAndTheHostPlaysOnWhenTheJoinedOneLeaves) {
    const ScratchDir dir;
    const int port = PortOfThisRun(0);
    Device host(dir, "HostBox",
                std::string(kHostRoom) + Play(40) + "await net left Green\n" + Play(10) + "quit\n",
                port, "host.rec");
    // The HUD's way out: the option menu, its Quit, then Exit.
    Device joined(
        dir, "JoinBox",
        std::string(kJoinRoom) + Play(30) +
            "key Escape\nwait 500\nclick Quit\nwait 500\nclick Exit\nawait scene MainMenu\nquit\n",
        port, "join.rec");
    ASSERT_TRUE(host.process.started() && joined.process.started());
    EXPECT_EQ(joined.Finish(), 0) << joined.process.errors();
    EXPECT_EQ(host.Finish(), 0) << host.process.errors();

    const std::vector<std::string> h = host.lines(), j = joined.lines();
    EXPECT_TRUE(Has(h, "net message You are playing Red"));
    EXPECT_TRUE(Has(j, "net message You are playing Green"));
    // The same match on both: the joined device's decisions are the first of the host's, and
    // the host played on after it left.
    const std::vector<std::string> hd = Decisions(host.process.output());
    const std::vector<std::string> jd = Decisions(joined.process.output());
    ASSERT_GE(jd.size(), 6u) << joined.process.output();
    ASSERT_GT(hd.size(), jd.size() + 2);
    EXPECT_TRUE(std::equal(jd.begin(), jd.end(), hd.begin()));
    EXPECT_TRUE(Has(h, "net left Green"));
    EXPECT_TRUE(Has(h, "net message Green has left")) << host.process.output();

    const std::vector<std::string> ho = RecordedOrders(dir / "host.rec");
    const std::vector<std::string> jo = RecordedOrders(dir / "join.rec");
    ASSERT_GE(jo.size(), 6u);
    ASSERT_GT(ho.size(), jo.size());
    EXPECT_TRUE(std::equal(jo.begin(), jo.end(), ho.begin()));
    EXPECT_EQ(
        std::ranges::count_if(ho, [](const std::string& o) { return o.ends_with(" Green leave"); }),
        1);
    // Each turn's state hash, as both wrote it.
    std::vector<std::string> hr, jr;
    std::ranges::copy_if(h, std::back_inserter(hr),
                         [](const std::string& l) { return l.starts_with("record turn "); });
    std::ranges::copy_if(j, std::back_inserter(jr),
                         [](const std::string& l) { return l.starts_with("record turn "); });
    ASSERT_FALSE(jr.empty());
    ASSERT_GE(hr.size(), jr.size());
    EXPECT_TRUE(std::equal(jr.begin(), jr.end(), hr.begin()));
}

TEST(NetworkWindow, AJoinedWindowReturnsToTheMainMenuWithThePopupWhenTheHostIsKilled) {
    const ScratchDir dir;
    const int port = PortOfThisRun(1);
    Device host(dir, "HostBox", std::string(kHostRoom) + Play(200) + "quit\n", port);
    Device joined(dir, "JoinBox",
                  std::string(kJoinRoom) +
                      "await net lost-host\nawait scene MainMenu\n"
                      "await panel DisconnectedMenu up\nclick DisconnectedOkay\n"
                      "await panel MainMenu up\nquit\n",
                  port);
    ASSERT_TRUE(host.process.started() && joined.process.started());
    ASSERT_NE(joined.process.AwaitLine("roll ", 120.0), "") << joined.process.errors();
    host.process.Kill();
    EXPECT_EQ(joined.Finish(), 0) << joined.process.errors();
}

}  // namespace
}  // namespace skyrace::app
