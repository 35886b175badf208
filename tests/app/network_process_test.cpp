// Network matches between copies of the program on loopback: `--headless --host` and
// `--headless --join` play one match to its end with the same lines on every device, a device
// or the host that dies mid-match, a full room, a room found by its announcement, a device
// that sends what no device may send, and the records each device writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/network_layer.hpp"
#include "net/wire_messages.hpp"
#include "platform/enet/desktop_network.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/process_match.hpp"
#include "tests/support/raw_enet_peer.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::app {
namespace {

using test_support::ChildProcess;
using test_support::HasLine;
using test_support::kMatchSeconds;
using test_support::MatchLines;
using test_support::ProcessMatch;
using test_support::ScratchDir;

/// What every device of a whole match shows: exit status 0, a game over and a hash, the same
/// match lines as the host, and nothing dropped.
void ExpectAgreeingEnd(ProcessMatch& m, const std::set<std::size_t>& devices) {
    for (const std::size_t d : devices)
        EXPECT_EQ(m[d].Wait(kMatchSeconds), 0) << "device " << d << ": " << m[d].errors();
    const std::vector<std::string> host = MatchLines(m[0].output());
    ASSERT_GE(host.size(), 3u);
    EXPECT_EQ(host.back().rfind("hash ", 0), 0u) << host.back();
    for (const std::size_t d : devices) {
        const std::string out = m[d].output();
        EXPECT_EQ(MatchLines(out), host) << "device " << d;
        EXPECT_EQ(out.find("net dropped"), std::string::npos) << "device " << d;
    }
}

struct MatchCase {
    const char* name;
    int devices;
    const char* players;
    const char* rule;
    const char* seed;
};

class NetworkProcessMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NetworkProcessMatches, PlayToGameOverWithTheSameLinesOnEveryDevice) {
    const MatchCase& t = GetParam();
    ScratchDir dir;
    ProcessMatch m(dir, t.devices, {"--players", t.players, "--rule", t.rule, "--seed", t.seed});
    ASSERT_FALSE(m.port.empty()) << m[0].errors();
    std::set<std::size_t> all;
    for (std::size_t d = 0; d < m.size(); ++d)
        all.insert(d);
    ExpectAgreeingEnd(m, all);
    const std::string host = m[0].output();
    EXPECT_TRUE(HasLine(host, std::string("net seed ") + t.seed));
    EXPECT_TRUE(HasLine(host, "net start"));
    for (std::size_t d = 0; d < m.size(); ++d) {
        const std::string out = m[d].output();
        EXPECT_TRUE(HasLine(out, "net seat " + std::to_string(d))) << "device " << d;
        const std::vector<std::string> lines = MatchLines(out);
        ASSERT_FALSE(lines.empty()) << "device " << d;
        EXPECT_EQ(lines.front().rfind("roll ", 0), 0u)
            << "no seed line but the host's net seed: " << lines.front();
        if (d > 0) {
            EXPECT_TRUE(HasLine(out, "net joined 127.0.0.1")) << "device " << d;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, NetworkProcessMatches,
    ::testing::Values(MatchCase{"TwoDevicesRuleA", 2, "human,ai,human,none", "0", "5"},
                      MatchCase{"TwoDevicesRuleB", 2, "human,none,none,human", "1", "11"},
                      MatchCase{"ThreeDevicesRuleA", 3, "human,human,ai,human", "0", "8"},
                      MatchCase{"ThreeDevicesRuleB", 3, "human,human,human,none", "1", "3"},
                      MatchCase{"FourDevicesRuleA", 4, "human,human,human,human", "0", "21"},
                      MatchCase{"FourDevicesRuleB", 4, "human,human,human,human", "1", "34"}),
    [](const auto& info) { return std::string(info.param.name); });

/// The lines of a text file that start with `prefix`.
std::vector<std::string> FileLines(const std::string& path, const std::string& prefix) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    }
    return lines;
}

/// The record replays on its own (`--headless --replay`) to the lines `device` printed but its
/// `net` lines.
void ExpectReplaysTo(const ScratchDir& dir, const std::string& record, ChildProcess& device) {
    ChildProcess replay(
        SKYRACE_BINARY, {"--headless", "--replay", record},
        (dir / (std::filesystem::path(record).filename().string() + ".out")).string());
    ASSERT_EQ(replay.Wait(kMatchSeconds), 0) << record << ": " << replay.errors();
    EXPECT_EQ(replay.output().find("net "), std::string::npos);
    EXPECT_EQ(MatchLines(replay.output()), MatchLines(device.output())) << record;
}

// Every device records its own copy: the host's configuration and dice, the computer's Green
// decided on the host and relayed to the joined device. Each record replays to the lines its
// device printed (but the `net` lines), and the two records hold the same orders.
TEST(NetworkProcessRecords, EachDeviceRecordsAMatchThatReplaysToItsOwnLines) {
    ScratchDir dir;
    const std::string records[2] = {(dir / "host.rec").string(), (dir / "join.rec").string()};
    ProcessMatch m(dir, 1,
                   {"--players", "human,ai,human,none", "--seed", "7", "--record", records[0]});
    ASSERT_FALSE(m.port.empty()) << m[0].errors();
    m.Join({"--record", records[1]});
    ExpectAgreeingEnd(m, {0, 1});
    for (std::size_t d = 0; d < 2; ++d) {
        EXPECT_EQ(FileLines(records[d], "source "), std::vector<std::string>{"source network"});
        EXPECT_EQ(FileLines(records[d], "end ").size(), 1u) << "device " << d;
        ExpectReplaysTo(dir, records[d], m[d]);
    }
    const std::vector<std::string> orders = FileLines(records[0], "o ");
    EXPECT_GT(orders.size(), 20u);
    EXPECT_EQ(FileLines(records[1], "o "), orders);
}

// ---- Devices that go. ----

// The host's record holds the leave where it came and replays with the computer playing the
// colour from there on.
TEST(NetworkProcessLeaving, TheOthersPlayOnWithTheComputerForAKilledDeviceAndAgree) {
    ScratchDir dir;
    const std::string record = (dir / "host.rec").string();
    // The persons play Red, Green and Yellow, the computer Blue; the colours go to the devices
    // in the order they load the match.
    ProcessMatch m(dir, 3,
                   {"--players", "human,human,ai,human", "--seed", "9", "--record", record});
    ASSERT_FALSE(m.port.empty());
    ASSERT_TRUE(m.AwaitMatchLines(40)) << "the match ended before anyone left";
    m[2].Kill();
    const std::string mine = m[2].AwaitLine("net message youAreUsing", 0);
    const std::string colour =
        mine.substr(mine.find("Using") + 5, mine.find("kChess") - mine.find("Using") - 5);
    ASSERT_FALSE(colour.empty()) << m[2].output();
    ExpectAgreeingEnd(m, {0, 1});
    for (const std::size_t d : {0u, 1u}) {
        const std::string out = m[d].output();
        EXPECT_TRUE(HasLine(out, "net left " + colour)) << "device " << d;
        // The pair's second message ("changeToAI") follows 2 s of real time later, which a
        // headless match on virtual time may end before; the first one shows at once.
        EXPECT_TRUE(HasLine(out, "net message " + colour + "disconnected")) << "device " << d;
    }
    const std::vector<std::string> orders = FileLines(record, "o ");
    EXPECT_EQ(
        std::ranges::count_if(
            orders, [&](const std::string& o) { return o.ends_with(" " + colour + " leave"); }),
        1);
    ExpectReplaysTo(dir, record, m[0]);
}

TEST(NetworkProcessLeaving, EveryJoinedDeviceReportsTheLostHostAndExitsWithFour) {
    ScratchDir dir;
    ProcessMatch m(dir, 3, {"--players", "human,human,human,none", "--seed", "4"});
    ASSERT_FALSE(m.port.empty());
    ASSERT_TRUE(m.AwaitMatchLines(20)) << "the match ended before the host went";
    m[0].Kill();
    for (const std::size_t d : {1u, 2u}) {
        EXPECT_EQ(m[d].Wait(20), 4) << "device " << d;
        EXPECT_TRUE(HasLine(m[d].output(), "net lost-host")) << "device " << d;
        EXPECT_FALSE(HasLine(m[d].output(), "gameover")) << "device " << d;
    }
}

// ---- Rooms. ----

TEST(NetworkProcessRoom, AFullRoomTurnsTheNextDeviceAwayAndPlaysOn) {
    ScratchDir dir;
    ProcessMatch m(dir, 2, {"--players", "human,ai,human,none", "--seed", "6"});
    ASSERT_FALSE(m.port.empty());
    ChildProcess& third = m.Join();
    EXPECT_EQ(third.Wait(20), 5);
    EXPECT_TRUE(HasLine(third.output(), "net full")) << third.output();
    EXPECT_TRUE(MatchLines(third.output()).empty());
    ExpectAgreeingEnd(m, {0, 1});
}

// Runs alone (ctest RESOURCE_LOCK): every copy of the game on this machine listens on the
// discovery port.
TEST(NetworkAutoJoin, AJoiningDeviceFindsTheRoomByItsAnnouncementOnLoopback) {
    ScratchDir dir;
    // A name of this run alone, so that no other room on the machine is taken for it.
    const std::string name = "room-" + dir.path().filename().string();
    ProcessMatch m(dir, 1,
                   {"--players", "human,none,human,none", "--seed", "12", "--broadcast",
                    "127.255.255.255", "--name", name});
    ASSERT_FALSE(m.port.empty());
    ChildProcess& joiner =
        m.Start({"--headless", "--join", "auto", "--name", name, "--port", m.port});
    ExpectAgreeingEnd(m, {0, 1});
    EXPECT_TRUE(HasLine(joiner.output(), "net found 127.0.0.1 " + name)) << joiner.output();
}

// ---- Hostile input. ----

using Bytes = std::vector<std::uint8_t>;

/// A device written for the test that speaks the wire format itself on the desktop transport:
/// takes a seat, loads the match scene, logs its match player in and learns the network ids.
struct HostileDevice {
    explicit HostileDevice(const std::string& port) : transport(platform::MakeEnetTransport()) {
        std::string error;
        EXPECT_TRUE(
            transport->Connect("127.0.0.1", static_cast<std::uint16_t>(std::stoi(port)), error))
            << error;
    }

    void Receive() {
        std::vector<platform::NetEvent> events;
        transport->Service(events, 1);
        for (const auto& e : events) {
            if (e.kind == platform::NetEvent::Kind::Connected) {
                peer = e.peer;
                SendLayer(net::LayerMessageType::Ready);
            }
            if (e.kind != platform::NetEvent::Kind::Received) continue;
            if (e.channel == 0) {
                ++gameMessages;
                continue;
            }
            auto m = net::DecodeLayerMessage(e.bytes);
            ASSERT_TRUE(m.ok());
            const net::LayerMessage& l = m.value();
            if (l.type == net::LayerMessageType::Spawn) {
                if (l.targetClass == net::TargetClass::NetPlayerManager) hub = l.netId;
                if (l.targetClass == net::TargetClass::NetPlayerData && l.yours) {
                    myPlayer = l.netId;
                    Send(0, Frame(myPlayer, net::CmdAllClientReady{}));
                }
            }
            if (l.type == net::LayerMessageType::Scene) {
                net::LayerMessage loaded;
                loaded.type = net::LayerMessageType::SceneLoaded;
                loaded.scene = l.scene;
                Send(1, net::EncodeLayerMessage(loaded).value());
            }
        }
    }

    void SendLayer(net::LayerMessageType type) {
        net::LayerMessage m;
        m.type = type;
        Send(1, net::EncodeLayerMessage(m).value());
    }
    void Send(int channel, const Bytes& bytes) {
        EXPECT_TRUE(transport->Send(peer, channel, bytes));
    }
    static Bytes Frame(std::uint32_t netId, const net::WireCall& call) {
        return net::EncodeMessage(net::GameMessage{netId, call}).value();
    }

    std::unique_ptr<platform::NetTransport> transport;
    platform::PeerId peer = 0;
    std::uint32_t myPlayer = 0, hub = 0;
    int gameMessages = 0;
};

/// Steps `step` until `done` holds, for at most `seconds`.
template <class Step, class Done>
bool Within(double seconds, const Step& step, const Done& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The last seat of a three-seat room goes to hostile devices. In the lobby one sends a message
// over the limit and leaves; the next one, in the match, sends a decision for a colour that is
// not on turn, a command on the hub, a remote call, a state block and a frame that does not
// decode; a flood of connections beyond the room follows. The host drops each, the flood is
// turned away, the hostile device's colour goes to the computer when it leaves, and the two
// honest devices play on to game over.
TEST(NetworkProcessHostile, TheHostDropsWhatNoDeviceMaySendAndTheMatchGoesOn) {
    ScratchDir dir;
    ProcessMatch m(dir, 2, {"--players", "human,human,human,none", "--seed", "13"});
    ASSERT_FALSE(m.port.empty());
    const auto port = static_cast<std::uint16_t>(std::stoi(m.port));
    {
        test_support::RawPeer oversized(port);
        ASSERT_TRUE(Within(
            10, [&] { oversized.Service(); }, [&] { return oversized.connected(); }));
        oversized.Send(Bytes(platform::kMaxNetMessageBytes + 1));
        EXPECT_TRUE(Within(
            10, [&] { oversized.Service(); },
            [&] { return HasLine(m[0].output(), "net dropped oversized"); }));
        oversized.Disconnect();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its seat comes free
    HostileDevice hostile(m.port);
    const auto receive = [&] { hostile.Receive(); };
    ASSERT_TRUE(Within(20, receive, [&] { return hostile.gameMessages >= 30; }))
        << "the match did not start: " << m[0].output();
    ASSERT_NE(hostile.myPlayer, 0u);
    ASSERT_NE(hostile.hub, 0u);

    // Red is the host's colour: whoever is on turn, a touch for Red is never the hostile's.
    net::CmdPlayerTouched touch;
    touch.playerColor = 0;
    touch.touchedNumber = 80;
    hostile.Send(0, HostileDevice::Frame(hostile.myPlayer, touch));
    hostile.Send(0, HostileDevice::Frame(hostile.hub, touch));
    hostile.Send(0, HostileDevice::Frame(hostile.hub, net::RpcUpdateDiceNumber{.number = 6}));
    net::LayerMessage state;
    state.type = net::LayerMessageType::State;
    state.netId = hostile.myPlayer;
    state.block = {0};
    hostile.Send(1, net::EncodeLayerMessage(state).value());
    Bytes truncated = HostileDevice::Frame(hostile.myPlayer, touch);
    truncated.pop_back();
    hostile.Send(0, truncated);

    std::vector<std::unique_ptr<test_support::RawPeer>> flood;
    for (int i = 0; i < 8; ++i)
        flood.push_back(std::make_unique<test_support::RawPeer>(port));
    const auto serviceAll = [&] {
        hostile.Receive();
        for (auto& p : flood)
            p->Service();
    };
    EXPECT_TRUE(Within(15, serviceAll, [&] {
        return std::all_of(flood.begin(), flood.end(), [](auto& p) { return p->disconnected(); });
    })) << "every connection beyond the room is turned away";
    hostile.transport->Close();

    EXPECT_EQ(m[0].Wait(kMatchSeconds), 0) << m[0].errors();
    ExpectAgreeingEnd(m, {1});
    const std::string host = m[0].output();
    for (const char* reason : {"not-on-turn", "not-owner", "rpc-from-client", "state-from-client",
                               "bad-frame", "oversized"})
        EXPECT_TRUE(HasLine(host, std::string("net dropped ") + reason)) << reason << "\n" << host;
    EXPECT_NE(host.find("net left "), std::string::npos) << "the hostile device's colour";
}

}  // namespace
}  // namespace skyrace::app
