// Network matches over the in-process network and the real networking layer: seeded matches end
// alike on every device, devices and the host leave, the host refuses what a device may not
// send, a full room turns the next device away, and discovery hears only its own game.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/board.hpp"
#include "net/discovery_payload.hpp"
#include "net/game_network_control.hpp"
#include "net/network_address_control.hpp"
#include "tests/support/net_devices.hpp"
#include "tests/support/network_match.hpp"

namespace skyrace::net {
namespace {

using core::PlayerType;
using test_support::NetDevices;
using test_support::NetworkMatch;

constexpr PlayerType H = PlayerType::Human;
constexpr PlayerType A = PlayerType::AI;
constexpr PlayerType N = PlayerType::None;
constexpr std::uint64_t kMaxFrames = 2'000'000;

/// The lines of device `d` that start with `prefix` ("desync ", "dice ").
std::vector<std::string> Lines(const NetDevices& net, int d, std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& line : net.events[static_cast<std::size_t>(d)]) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
}

const std::vector<std::string> kVerified{"dice verified"};

struct MatchCase {
    const char* name;
    int devices;
    std::array<PlayerType, 4> players;
    int ruleSlot;
    std::uint64_t seed;
};

class NetworkMatches : public ::testing::TestWithParam<MatchCase> {};

TEST_P(NetworkMatches, EndWithTheSameStateOnEveryDevice) {
    const MatchCase& t = GetParam();
    NetworkMatch m(t.devices, t.seed, t.players, t.ruleSlot);
    ASSERT_TRUE(m.Run(kMaxFrames)) << "the match did not end";
    for (int d = 1; d < t.devices; ++d) {
        const auto i = static_cast<std::size_t>(d);
        EXPECT_EQ(m.matches[i]->match().control.state().Hash(),
                  m.matches[0]->match().control.state().Hash())
            << "device " << d;
        EXPECT_EQ(m.logs[i], m.logs[0]) << "device " << d;
    }
    for (int d = 0; d < t.devices; ++d) {
        EXPECT_TRUE(m.net.controls[static_cast<std::size_t>(d)]->layer().drops().empty())
            << "device " << d << " dropped a message";
        EXPECT_TRUE(m.net.Saw(d, "seat " + std::to_string(d))) << "lobby seats in join order";
        EXPECT_EQ(Lines(m.net, d, "desync "), std::vector<std::string>{}) << "device " << d;
        EXPECT_EQ(Lines(m.net, d, "dice "), kVerified) << "device " << d;
    }
    EXPECT_TRUE(m.net.Saw(0, "listening " + std::to_string(m.net.controls[0]->layer().port())));
    EXPECT_TRUE(m.net.Saw(0, "start"));
    for (int d = 1; d < t.devices; ++d) {
        EXPECT_TRUE(m.net.Saw(0, "ready " + std::to_string(d)));
        EXPECT_TRUE(m.net.Saw(d, "joined 127.0.0.1"));
        EXPECT_TRUE(m.net.Saw(d, "ready " + std::to_string(d)));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, NetworkMatches,
                         ::testing::Values(MatchCase{"TwoDevicesRuleA", 2, {H, A, H, N}, 0, 3},
                                           MatchCase{"TwoDevicesRuleB", 2, {H, N, N, H}, 1, 11},
                                           MatchCase{"ThreeDevicesRuleA", 3, {H, H, A, H}, 0, 5},
                                           MatchCase{"ThreeDevicesRuleB", 3, {H, H, H, N}, 1, 8},
                                           MatchCase{"FourDevicesRuleA", 4, {H, H, H, H}, 0, 21},
                                           MatchCase{"FourDevicesRuleB", 4, {H, H, H, H}, 1, 34}),
                         [](const auto& info) { return std::string(info.param.name); });

// Crashes device 2 at the first frame where `when` holds, before the match is over, and plays
// on: devices 0 and 1 finish with the same state and log, each having seen `colour` leave.
void LeaveAndPlayOn(NetworkMatch& m, const std::function<bool()>& when, const std::string& colour) {
    bool left = false;
    for (std::uint64_t f = 0; f < kMaxFrames && !left; ++f) {
        if (when()) {
            m.net.Crash(2);
            left = true;
        }
        ASSERT_FALSE(m.Run(1)) << "ended before anyone left";
    }
    ASSERT_TRUE(left);
    ASSERT_TRUE(m.Run(kMaxFrames)) << "the others did not finish";
    EXPECT_EQ(m.matches[1]->match().control.state().Hash(),
              m.matches[0]->match().control.state().Hash());
    EXPECT_EQ(m.logs[1], m.logs[0]);
    for (int d : {0, 1})
        EXPECT_TRUE(m.net.Saw(d, "left " + colour)) << "device " << d;
}

TEST(NetworkLeaving, TheOthersPlayOnWithTheComputerForALeaverAndAgree) {
    NetworkMatch m(3, 9, {H, H, A, H}, 0);
    // Mid-match: the host's log has a good few rolls and moves in it.
    ASSERT_NO_FATAL_FAILURE(LeaveAndPlayOn(
        m, [&] { return m.logs[0].size() >= 40; }, "Yellow"));
    for (int d : {0, 1}) {
        // The leaving message pair: the colour's name with "disconnected", 2 s later the
        // computer taking over.
        const std::vector<std::string>& shown = m.messages[static_cast<std::size_t>(d)];
        const auto gone = std::find(shown.begin(), shown.end(), "Yellowdisconnected");
        EXPECT_NE(gone, shown.end()) << "device " << d;
        EXPECT_NE(std::find(gone, shown.end(), "changeToAI"), shown.end()) << "device " << d;
        // Each device learns of the departure at its own moment: no false alarm.
        EXPECT_EQ(Lines(m.net, d, "desync "), std::vector<std::string>{}) << "device " << d;
        EXPECT_EQ(Lines(m.net, d, "dice "), kVerified) << "device " << d;
    }
}

// A device that leaves after the host sent the rules and the first dice numbers, before any
// match began: every match begins with the computer playing its colour.
TEST(NetworkLeaving, ADeviceLeavingBeforeTheMatchBeginsIsPlayedByTheComputer) {
    NetworkMatch m(3, 6, {H, H, H, N}, 0);
    const auto rulesArrived = [&] {
        if (!m.matches[2] || m.matches[2]->match().centre.diceWritePointer == 0) return false;
        EXPECT_EQ(m.matches[0]->match().control.rule, nullptr) << "the host's match began";
        return true;
    };
    ASSERT_NO_FATAL_FAILURE(LeaveAndPlayOn(m, rulesArrived, "Blue"));
    for (int d : {0, 1}) {
        EXPECT_FALSE(m.matches[static_cast<std::size_t>(d)]->match().control.state().IsHuman(2))
            << "device " << d;
    }
}

TEST(NetworkLeaving, ClientsReportTheLostHost) {
    NetworkMatch m(3, 4, {H, H, H, N}, 0);
    for (int f = 0; f < 300; ++f)
        (void)m.Run(1);
    m.net.Crash(0);
    (void)m.Run(5);
    for (int d : {1, 2}) {
        EXPECT_TRUE(m.net.Saw(d, "lost-host")) << "device " << d;
        EXPECT_EQ(Lines(m.net, d, "dice "), std::vector<std::string>{"dice unverified no-reveal"});
        EXPECT_TRUE(m.net.controls[static_cast<std::size_t>(d)]->isDisconnected());
        EXPECT_FALSE(m.net.controls[static_cast<std::size_t>(d)]->layer().running());
    }
}

// A device that takes its messages late gets a barrier's release and the decision after it in
// one batch: the decision waits for its own engine to pass the barrier, so the match goes on.
TEST(NetworkLockStep, AReleaseAndTheNextDecisionInOneBatchAreTakenInTurn) {
    NetworkMatch m(2, 3, {H, A, H, N}, 0);
    // Longer than the host's wait between its roll and its dice stop, so that both fall in one
    // of device 1's updates now and then.
    constexpr int kBatch = 60;
    const auto ended = [&m] {
        return m.matches[0] && m.matches[1] && m.matches[0]->done() && m.matches[1]->done();
    };
    for (std::uint64_t f = 0; f < 400'000 && !ended(); ++f) {
        for (const auto& match : m.matches) {
            if (match) match->Frame();
        }
        m.net.controls[0]->Update(platform::Clock::kDefaultFrameStep);
        if (f % kBatch == 0) m.net.controls[1]->Update(platform::Clock::kDefaultFrameStep * kBatch);
    }
    ASSERT_TRUE(ended()) << "the match did not end";
    EXPECT_EQ(m.matches[1]->match().control.state().Hash(),
              m.matches[0]->match().control.state().Hash());
    EXPECT_EQ(m.logs[1], m.logs[0]);
    EXPECT_EQ(Lines(m.net, 1, "desync "), std::vector<std::string>{});
}

// ---- The checks between devices. ----

TEST(NetworkChecks, ADeviceWhoseStateGoesApartIsReportedOnEveryDevice) {
    NetworkMatch m(3, 5, {H, H, H, N}, 0);
    constexpr std::size_t kApart = 2;
    std::string expected;
    for (std::uint64_t f = 0; f < kMaxFrames && expected.empty(); ++f) {
        ASSERT_FALSE(m.Run(1)) << "ended before the state went apart";
        NetPlayerManager* hub = m.net.controls[kApart]->matchHub();
        if (hub == nullptr || hub->localPlayer == nullptr || !m.matches[kApart]) continue;
        core::GameController& control = m.matches[kApart]->match().control;
        // Between two turns, well past the play-order rolls: a piece of a colour not on turn
        // jumps between its airport and its take-off cell on this device only.
        if (hub->checks().turnsBegun() < 12 || control.stage != core::GameStage::STAGE_ROLL ||
            control.state().stage != core::GameStage::STAGE_ROLL)
            continue;
        const int c = (control.state().Current() + 1) % 3;
        const auto& route = core::movingOrder[static_cast<std::size_t>(c)];
        const int airport = route[core::kRouteAirport];
        const int cell =
            control.state().Cell(c, 0) == airport ? route[core::kRouteTakeOff] : airport;
        ASSERT_EQ(control.Place(c, 0, cell), "");
        expected = "desync turn " + std::to_string(hub->checks().turnsBegun()) + " seat " +
                   std::to_string(hub->localPlayer->playerIndex()) + " piece " +
                   std::to_string(4 * c);
    }
    ASSERT_FALSE(expected.empty());
    const auto reported = [&] {
        for (int d = 0; d < 3; ++d) {
            if (Lines(m.net, d, "desync ").empty()) return false;
        }
        return true;
    };
    for (int f = 0; f < 30 * 60 && !reported(); ++f)
        (void)m.Run(1);
    for (int d = 0; d < 3; ++d)
        EXPECT_EQ(Lines(m.net, d, "desync "), std::vector<std::string>{expected}) << "device " << d;
}

struct DiceCase {
    const char* name;
    std::vector<int> scripted;         // the host's scripted dice numbers
    int tampered;                      // the host's number sent outside the stream, -1: none
    std::array<std::string, 2> lines;  // host, client
};

class NetworkDice : public ::testing::TestWithParam<DiceCase> {};

TEST_P(NetworkDice, EveryDeviceJudgesTheHostsNumbers) {
    const DiceCase& t = GetParam();
    NetworkMatch m(2, 3, {H, A, H, N}, 0);
    m.options.dice = t.scripted;
    while (m.net.controls[0]->matchHub() == nullptr)
        ASSERT_FALSE(m.Run(1));
    m.net.controls[0]->matchHub()->checks().tamperDice = [&t](int index, int n) {
        return index == t.tampered ? n % 6 + 1 : n;
    };
    ASSERT_TRUE(m.Run(kMaxFrames)) << "the match did not end";
    for (int d = 0; d < 2; ++d) {
        EXPECT_EQ(Lines(m.net, d, "dice "), std::vector<std::string>{t.lines[d]}) << "device " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, NetworkDice,
    ::testing::Values(
        DiceCase{"OneNumberOutsideTheStream", {}, 10, {"dice mismatch 10", "dice mismatch 10"}},
        DiceCase{"FirstNumberOutsideTheStream", {}, 0, {"dice mismatch 0", "dice mismatch 0"}},
        DiceCase{"Scripted",
                 {6, 6, 2, 5},
                 -1,
                 {"dice unverified scripted", "dice unverified no-commitment"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- The seats and colours of a room. ----

TEST(NetworkRoom, SeatsAreNumberedInLoadOrderAndPlayTheHumanColoursInOrder) {
    // Green and Yellow are the persons' colours: seat 0 plays Green, seat 1 Yellow.
    NetworkMatch m(2, 6, {A, H, A, H}, 0);
    for (int f = 0; f < 30 * 30; ++f) {
        (void)m.Run(1);
        if (m.matches[0] && m.matches[1] &&
            m.matches[0]->match().centre.hub()->allPlayersInitialized() &&
            m.matches[1]->match().centre.hub()->allPlayersInitialized())
            break;
    }
    std::array<int, 2> seats{};
    for (std::size_t d = 0; d < 2; ++d) {
        auto* hub = m.net.controls[d]->matchHub();
        ASSERT_NE(hub, nullptr);
        ASSERT_NE(hub->localPlayer, nullptr);
        seats[d] = hub->localPlayer->playerIndex();
        EXPECT_EQ(m.matches[d]->match().centre.localPlayerColor,
                  SeatColour(m.matches[d]->config(), seats[d]));
    }
    EXPECT_EQ(std::set<int>(seats.begin(), seats.end()), (std::set<int>{0, 1}));
    EXPECT_EQ(SeatColour(m.matches[0]->config(), 0), 1);
    EXPECT_EQ(SeatColour(m.matches[0]->config(), 1), 3);
    const std::size_t seat0 = seats[0] == 0 ? 0 : 1;
    EXPECT_EQ(m.messages[seat0].back(), "youAreUsingGreenkChess");
    EXPECT_EQ(m.messages[1 - seat0].back(), "youAreUsingYellowkChess");
}

TEST(NetworkRoom, AFullRoomTurnsTheNextDeviceAway) {
    NetDevices net(3, [](int, GameNetworkControl&) {});
    net.controls[0]->CreateBattle(2);
    for (std::size_t d : {1u, 2u}) {
        net.controls[d]->port = net.controls[0]->layer().port();
        net.controls[d]->JoinBattle("127.0.0.1");
        net.UpdateUntil([&] { return false; }, 3);
    }
    EXPECT_TRUE(net.Saw(1, "seat 1"));
    EXPECT_TRUE(net.Saw(2, "full"));
    EXPECT_FALSE(net.controls[2]->layer().running());
    EXPECT_FALSE(net.controls[2]->isDisconnected()) << "a full room is no lost connection";
    EXPECT_TRUE(net.controls[1]->layer().clientRunning());
}

// ---- Discovery. ----

TEST(NetworkDiscovery, HearsOnlyItsOwnGameAndStopsAnnouncingWhenTheRoomIsFullOrClosed) {
    NetDevices net(3, [](int, GameNetworkControl&) {});
    std::vector<std::string> heard;
    net.controls[2]->SubscribeAddBattleDetail(
        [&](const std::string& a, const std::string& n) { heard.push_back(a + " " + n); });
    net.controls[2]->FindBattle();
    // Strangers: another key, version or subversion.
    auto stranger = net.network.MakeDatagramSocket();
    std::string error;
    ASSERT_TRUE(stranger->Open(0, error));
    for (const auto& d : {EncodeAnnouncement(1, 100, 100, "Other"),
                          EncodeAnnouncement(kDiscoveryKey, 101, 100, "Other"),
                          EncodeAnnouncement(kDiscoveryKey, 100, 99, "Other")})
        ASSERT_TRUE(stranger->SendTo("127.255.255.255", kDiscoveryPort, *d));
    net.controls[0]->CreateBattle(2);
    net.UpdateUntil([&] { return false; }, 40);  // a bit over a second: 3 announcements
    EXPECT_EQ(heard, std::vector<std::string>{"127.0.0.1 Device 0"}) << "once per host";
    EXPECT_TRUE(net.discovery[0]->announcing());
    net.controls[1]->port = net.controls[0]->layer().port();
    net.controls[1]->JoinBattle("127.0.0.1");
    net.UpdateUntil([&] { return !net.discovery[0]->announcing(); }, 5);
    EXPECT_FALSE(net.discovery[0]->announcing()) << "the room is full";

    net.controls[1]->GameDisconnected();
    net.UpdateUntil([&] { return net.discovery[0]->announcing(); }, 5);
    EXPECT_TRUE(net.discovery[0]->announcing()) << "a seat came free";
    net.controls[0]->StopCreateBattle();
    EXPECT_FALSE(net.discovery[0]->announcing()) << "closed";
    net.UpdateUntil([&] { return !net.controls[0]->layer().running(); }, 5);
    EXPECT_FALSE(net.controls[0]->layer().running()) << "0.05 s later the host stops";
}

TEST(NetworkDiscovery, ListsTheFirstFiveHostsOnceAndOnlyWhileSearching) {
    NetDevices net(1, [](int, GameNetworkControl&) {});
    GameNetworkControl& c = *net.controls[0];
    int raised = 0;
    c.SubscribeAddBattleDetail([&](const std::string&, const std::string&) { ++raised; });
    c.FoundBattleDetail("10.0.0.1", "early");
    c.FindBattle();
    for (int i = 1; i <= 6; ++i)
        c.FoundBattleDetail("10.0.0." + std::to_string(i), "Host " + std::to_string(i));
    c.FoundBattleDetail("10.0.0.1", "again");
    ASSERT_TRUE(c.foundBattleAddress.has_value());
    EXPECT_EQ(c.foundBattleAddress->size(), 5u);
    EXPECT_EQ(c.foundBattleAddress->at("10.0.0.1"), "Host 1");
    EXPECT_EQ(raised, 5);
    c.StopFindingBattle();
    c.FoundBattleDetail("10.0.0.9", "late");
    EXPECT_EQ(raised, 5);
    net.discovery[0]->broadcastData = std::string(1024, 'x');
    EXPECT_FALSE(c.isNetworkPortAvailable()) << "an announced text of 1024 characters";
    net.discovery[0]->broadcastData = std::string(1023, 'x');
    EXPECT_TRUE(c.isNetworkPortAvailable());
}

}  // namespace
}  // namespace skyrace::net
