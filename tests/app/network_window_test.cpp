// Network play between two copies of the real program's window, each played by its own script on
// its own stored preferences, on loopback only (announcements go to 127.255.255.255): the host
// opens a room for two from the network setup menu, the other device finds it in the list of
// found matches and joins, and both play the same match. A device that leaves is replaced by the
// computer on the host; a host that vanishes sends the joined device back to the main menu with
// the lost-connection popup.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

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

/// From the main menu to the first match heard (its entry is listed with the `net found` line),
/// joined.
constexpr const char* kJoinRoom =
    "click MultiplayerButton\nawait panel MultiMenu up\nclick NetJoinButton\n"
    "await panel FindBattleMenu up\nawait net found\nclick GameRoom0\n"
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
    Device(const ScratchDir& dir, const std::string& name, const std::string& script, int port)
        : process("/usr/bin/env",
                  {"SKYRACE_DEVICE=recording", SKYRACE_BINARY, "--events", "--size", "160x90",
                   "--data-dir", (dir / (name + "-data")).string(), "--port", std::to_string(port),
                   "--broadcast", "127.255.255.255", "--name", name, "--script",
                   Write(dir, name, script)},
                  (dir / (name + ".out")).string()) {}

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

TEST(NetworkWindow, TwoWindowsPlayOneMatchAndTheHostPlaysOnWhenTheJoinedOneLeaves) {
    const ScratchDir dir;
    const int port = PortOfThisRun(0);
    Device host(dir, "HostBox",
                std::string(kHostRoom) + Play(40) + "await net left Green\n" + Play(10) + "quit\n",
                port);
    // The HUD's way out: the option menu, its Quit, then Exit.
    Device joined(
        dir, "JoinBox",
        std::string(kJoinRoom) + Play(30) +
            "key Escape\nwait 500\nclick Quit\nwait 500\nclick Exit\nawait scene MainMenu\nquit\n",
        port);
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
