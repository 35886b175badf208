// The desktop network on loopback: ENet connections between transports of this process (and a
// raw ENet peer that misbehaves), and discovery sockets sharing one port.
#include <enet/enet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <set>
#include <thread>

#include "platform/enet/desktop_network.hpp"
#include "tests/support/raw_enet_peer.hpp"

namespace skyrace::platform {
namespace {

using Kind = NetEvent::Kind;
using Bytes = std::vector<std::uint8_t>;

// Loopback needs milliseconds; this only bounds a failing test.
constexpr auto kPatience = std::chrono::seconds(2);
// Short time-outs, so that a vanished peer is noticed quickly.
constexpr EnetTimeouts kQuickTimeouts{20, 200, 50};

// Bytes that show when parts of a message were lost, swapped or mixed with another's.
Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return bytes;
}

// Repeats `step` until `done` holds or patience runs out; true when it held.
bool Within(const std::function<void()>& step, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
    }
    return true;
}

std::vector<NetEvent> OfKind(const std::vector<NetEvent>& events, Kind kind) {
    std::vector<NetEvent> found;
    std::copy_if(events.begin(), events.end(), std::back_inserter(found),
                 [kind](const NetEvent& event) { return event.kind == kind; });
    return found;
}

// One transport and everything it reported.
struct End {
    std::unique_ptr<NetTransport> transport = MakeEnetTransport(kQuickTimeouts);
    std::vector<NetEvent> events;

    void Service() { transport->Service(events, 1); }
    [[nodiscard]] std::size_t Count(Kind kind) const { return OfKind(events, kind).size(); }
};

// A server on a free loopback port and the clients connecting to it.
class EnetTransportTest : public ::testing::Test {
  protected:
    void StartServer(int maxPeers) {
        std::string error;
        ASSERT_TRUE(server.transport->Listen(0, maxPeers, error)) << error;
        ASSERT_NE(server.transport->BoundPort(), 0);
    }

    End& AddClient() {
        End& client = clients.emplace_back();
        std::string error;
        EXPECT_TRUE(client.transport->Connect("127.0.0.1", server.transport->BoundPort(), error))
            << error;
        return client;
    }

    void ServiceAll() {
        server.Service();
        for (End& client : clients)
            client.Service();
    }

    bool Until(const std::function<bool()>& done) {
        return Within([this] { ServiceAll(); }, done);
    }

    // Connects a client; `atServer` and `atClient` are the ids the two ends give the connection.
    End& ConnectClient(PeerId& atServer, PeerId& atClient) {
        const std::size_t before = server.Count(Kind::Connected);
        End& client = AddClient();
        EXPECT_TRUE(Until([&] {
            return client.Count(Kind::Connected) == 1 && server.Count(Kind::Connected) > before;
        }));
        atServer = OfKind(server.events, Kind::Connected).back().peer;
        atClient = OfKind(client.events, Kind::Connected).back().peer;
        return client;
    }

    End server;
    std::deque<End> clients;
};

// What one end received on one channel, in order.
std::vector<Bytes> ReceivedOn(const End& end, int channel) {
    std::vector<Bytes> messages;
    for (const NetEvent& event : OfKind(end.events, Kind::Received)) {
        if (event.channel == channel) messages.push_back(event.bytes);
    }
    return messages;
}

TEST_F(EnetTransportTest, MessagesArriveWholeAndInOrderOnEachChannelBothWays) {
    StartServer(4);
    PeerId atServer = 0, atClient = 0;
    End& client = ConnectClient(atServer, atClient);
    EXPECT_EQ(server.transport->PeerAddress(atServer), "127.0.0.1");
    EXPECT_EQ(client.transport->PeerAddress(atClient), "127.0.0.1");

    // Small ones, ones ENet splits into fragments, the largest allowed, and an empty one.
    const std::vector<Bytes> messages[kNetChannels] = {
        {Pattern(1, 1), Pattern(kMaxNetMessageBytes, 2), Pattern(0, 3), Pattern(3000, 4)},
        {Pattern(5000, 5), Pattern(2, 6), Pattern(kMaxNetMessageBytes, 7)}};
    std::size_t total = 0;
    for (int channel = 0; channel < kNetChannels; ++channel) {
        for (const Bytes& message : messages[channel]) {
            EXPECT_TRUE(server.transport->Send(atServer, channel, message));
            EXPECT_TRUE(client.transport->Send(atClient, channel, message));
            ++total;
        }
    }
    const Bytes tooLong(kMaxNetMessageBytes + 1);
    EXPECT_FALSE(client.transport->Send(atClient, 0, tooLong));
    EXPECT_FALSE(server.transport->Send(atServer, 1, tooLong));
    EXPECT_FALSE(server.transport->Send(atServer, kNetChannels, Pattern(1, 0)));
    EXPECT_FALSE(server.transport->Send(atServer + 100, 0, Pattern(1, 0)));

    ASSERT_TRUE(Until([&] {
        return server.Count(Kind::Received) == total && client.Count(Kind::Received) == total;
    }));
    for (int channel = 0; channel < kNetChannels; ++channel) {
        EXPECT_EQ(ReceivedOn(server, channel), messages[channel]) << "channel " << channel;
        EXPECT_EQ(ReceivedOn(client, channel), messages[channel]) << "channel " << channel;
    }
    EXPECT_EQ(server.Count(Kind::Oversized) + client.Count(Kind::Oversized), 0u);
}

TEST_F(EnetTransportTest, AFullServerTurnsTheNextClientAwayUntilASeatIsFree) {
    StartServer(1);
    PeerId first = 0, firstAtClient = 0;
    End& seated = ConnectClient(first, firstAtClient);

    End& turnedAway = AddClient();
    ASSERT_TRUE(Until([&] { return turnedAway.Count(Kind::Disconnected) == 1; }));
    EXPECT_EQ(turnedAway.Count(Kind::Connected), 0u);
    EXPECT_EQ(server.Count(Kind::Connected), 1u);
    EXPECT_EQ(server.Count(Kind::Disconnected), 0u);

    // The seated client still talks; once it leaves, the seat takes a new client.
    ASSERT_TRUE(seated.transport->Send(firstAtClient, 0, Pattern(4, 9)));
    ASSERT_TRUE(Until([&] { return server.Count(Kind::Received) == 1; }));
    seated.transport->Disconnect(firstAtClient);
    ASSERT_TRUE(Until([&] { return server.Count(Kind::Disconnected) == 1; }));
    PeerId second = 0, secondAtClient = 0;
    ConnectClient(second, secondAtClient);
    EXPECT_NE(second, first) << "ids are never reused";
}

TEST_F(EnetTransportTest, ATakenPortIsRefused) {
    StartServer(2);
    End other;
    std::string error;
    EXPECT_FALSE(other.transport->Listen(server.transport->BoundPort(), 2, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(other.transport->BoundPort(), 0);
}

// Who ends the connection, and how.
struct Ending {
    const char* name;
    bool serverEnds;
    bool byClose;
};

class EnetEndingTest : public EnetTransportTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(EnetEndingTest, TheOtherEndReceivesWhatWasQueuedThenSeesTheEnd) {
    StartServer(2);
    PeerId atServer = 0, atClient = 0;
    End& client = ConnectClient(atServer, atClient);
    End& ender = GetParam().serverEnds ? server : client;
    End& other = GetParam().serverEnds ? client : server;
    const PeerId enderId = GetParam().serverEnds ? atServer : atClient;
    const PeerId otherId = GetParam().serverEnds ? atClient : atServer;

    const Bytes last = Pattern(20000, 8);
    ASSERT_TRUE(ender.transport->Send(enderId, 1, last));
    if (GetParam().byClose) {
        // Close waits for the goodbye's acknowledgement, so the other end runs meanwhile, as
        // another device would.
        std::atomic<bool> closed = false;
        std::thread otherDevice([&] {
            while (!closed)
                other.Service();
        });
        ender.transport->Close();
        closed = true;
        otherDevice.join();
    } else {
        ender.transport->Disconnect(enderId);
        EXPECT_FALSE(ender.transport->Send(enderId, 0, Pattern(1, 0)));
    }
    ASSERT_TRUE(Until([&] {
        return other.Count(Kind::Disconnected) == 1 &&
               (GetParam().byClose || ender.Count(Kind::Disconnected) == 1);
    }));
    ASSERT_EQ(other.events.size(), 3u);  // Connected, the last message, Disconnected
    EXPECT_EQ(other.events[1].bytes, last);
    EXPECT_EQ(other.events[2].peer, otherId);
    EXPECT_FALSE(other.transport->Send(otherId, 0, Pattern(1, 0)));
    if (GetParam().byClose) {
        EXPECT_EQ(ender.events.size(), 1u) << "nothing is reported after Close";
    } else {
        EXPECT_EQ(OfKind(ender.events, Kind::Disconnected).at(0).peer, enderId);
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, EnetEndingTest,
                         ::testing::Values(Ending{"ServerDisconnects", true, false},
                                           Ending{"ClientDisconnects", false, false},
                                           Ending{"ServerCloses", true, true},
                                           Ending{"ClientCloses", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

using test_support::RawPeer;

TEST_F(EnetTransportTest, AMessageTooLongIsDroppedAndReportedAndTheConnectionLives) {
    StartServer(2);
    RawPeer raw(server.transport->BoundPort());
    const auto step = [&] {
        raw.Service();
        server.Service();
    };
    ASSERT_TRUE(Within(step, [&] { return server.Count(Kind::Connected) == 1; }));
    raw.Send(Bytes(kMaxNetMessageBytes + 1));
    raw.Send(Pattern(10, 1));
    ASSERT_TRUE(Within(step, [&] { return server.Count(Kind::Received) == 1; }));
    ASSERT_EQ(server.events.size(), 3u);
    EXPECT_EQ(server.events[1].kind, Kind::Oversized);
    EXPECT_EQ(server.events[1].peer, server.events[0].peer);
    EXPECT_EQ(server.events[2].bytes, Pattern(10, 1));
}

TEST_F(EnetTransportTest, APeerThatVanishesIsDroppedAfterTheTimeOut) {
    StartServer(2);
    RawPeer raw(server.transport->BoundPort());
    ASSERT_TRUE(Within(
        [&] {
            raw.Service();
            server.Service();
        },
        [&] { return server.Count(Kind::Connected) == 1; }));
    raw.Vanish();
    const auto vanished = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        Within([&] { server.Service(); }, [&] { return server.Count(Kind::Disconnected) == 1; }));
    const auto noticed = std::chrono::steady_clock::now() - vanished;
    EXPECT_GE(noticed, std::chrono::milliseconds(kQuickTimeouts.silenceLimitMs -
                                                 2 * kQuickTimeouts.pingIntervalMs));
}

sockaddr_in LoopbackAddress(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A UDP socket on a free loopback port that reads nothing by itself: whatever is sent there goes
// unanswered.
class LoopbackPort {
  public:
    LoopbackPort() : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address = LoopbackAddress(0);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPort() { close(fd_); }
    LoopbackPort(const LoopbackPort&) = delete;
    LoopbackPort& operator=(const LoopbackPort&) = delete;
    [[nodiscard]] int fd() const { return fd_; }
    [[nodiscard]] std::uint16_t port() const { return port_; }

  private:
    int fd_;
    std::uint16_t port_ = 0;
};

// A loopback UDP port between a client and a server that passes datagrams on, each way, unless
// `dropFromClient` says to lose one the client sent.
class LossyRelay {
  public:
    explicit LossyRelay(std::uint16_t serverPort) : server_(LoopbackAddress(serverPort)) {}
    [[nodiscard]] std::uint16_t port() const { return socket_.port(); }

    // Passes on every datagram waiting.
    void Pump() {
        std::uint8_t bytes[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t size = 0;
        while ((size = recvfrom(socket_.fd(), bytes, sizeof bytes, MSG_DONTWAIT,
                                reinterpret_cast<sockaddr*>(&from), &length)) >= 0) {
            const bool fromServer = from.sin_port == server_.sin_port;
            if (!fromServer) client_ = from;
            const auto count = static_cast<std::size_t>(size);
            if (fromServer || !dropFromClient(count)) {
                const sockaddr_in& to = fromServer ? client_ : server_;
                sendto(socket_.fd(), bytes, count, 0, reinterpret_cast<const sockaddr*>(&to),
                       sizeof to);
            }
            length = sizeof from;
        }
    }

    std::function<bool(std::size_t size)> dropFromClient = [](std::size_t) { return false; };

  private:
    LoopbackPort socket_;
    sockaddr_in server_;
    sockaddr_in client_{};
};

// A device that sent one message and waits for the answer hears only the other end's pings
// while its message is being resent: it must not take that for silence, and it keeps trying at
// least as often as the cap however many tries were lost.
TEST_F(EnetTransportTest, AConnectionResendingAMessageLivesAndKeepsTryingWhileItHearsTheOtherEnd) {
    StartServer(1);
    LossyRelay relay(server.transport->BoundPort());
    End& client = clients.emplace_back();
    std::string error;
    ASSERT_TRUE(client.transport->Connect("127.0.0.1", relay.port(), error)) << error;
    const auto step = [&] {
        relay.Pump();
        ServiceAll();
    };
    ASSERT_TRUE(Within(step, [&] {
        return client.Count(Kind::Connected) == 1 && server.Count(Kind::Connected) == 1;
    }));
    // The client's acknowledgements are a few bytes; every try of its message is lost. Uncapped,
    // the waits between tries would double past a second within this time.
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> tries;
    relay.dropFromClient = [&](std::size_t size) {
        if (size <= 64) return false;
        tries.push_back(Clock::now());
        return true;
    };
    ASSERT_TRUE(client.transport->Send(client.events[0].peer, 0, Pattern(200, 3)));
    const auto lossEnds = Clock::now() + std::chrono::milliseconds(2500);
    while (Clock::now() < lossEnds)
        step();
    EXPECT_EQ(client.Count(Kind::Disconnected), 0u);
    EXPECT_EQ(server.Count(Kind::Disconnected), 0u);
    ASSERT_GE(tries.size(), 2u);
    Clock::duration longestWait{};
    for (std::size_t i = 1; i < tries.size(); ++i)
        longestWait = std::max(longestWait, tries[i] - tries[i - 1]);
    // Generous beside the 50 ms cap: a slow machine stalls the loop now and then.
    EXPECT_LT(longestWait, std::chrono::milliseconds(400));
    relay.dropFromClient = [](std::size_t) { return false; };
    ASSERT_TRUE(Within(step, [&] { return server.Count(Kind::Received) == 1; }));
    EXPECT_EQ(ReceivedOn(server, 0), std::vector<Bytes>{Pattern(200, 3)});
}

TEST(EnetConnectTest, AnAttemptNobodyAnswersEndsAfterTheTimeOut) {
    const LoopbackPort deaf;
    End client;
    std::string error;
    ASSERT_TRUE(client.transport->Connect("127.0.0.1", deaf.port(), error)) << error;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(
        Within([&] { client.Service(); }, [&] { return client.Count(Kind::Disconnected) == 1; }));
    // ENet's clock counts whole milliseconds.
    EXPECT_GE(std::chrono::steady_clock::now() - started,
              std::chrono::milliseconds(kQuickTimeouts.silenceLimitMs - 2));
    EXPECT_EQ(client.events.size(), 1u);
}

TEST(UdpDatagramSocketTest, EverySocketOnTheBroadcastPortHearsABroadcastTheSendersOwnIncluded) {
    const std::uint16_t port = LoopbackPort().port();  // free once the socket is gone
    auto network = MakeDesktopNetwork();
    std::unique_ptr<DatagramSocket> sockets[2] = {network->MakeDatagramSocket(),
                                                  network->MakeDatagramSocket()};
    for (auto& socket : sockets) {
        std::string error;
        ASSERT_TRUE(socket->Open(port, error)) << error;
    }
    const Bytes payload = Pattern(300, 3);
    ASSERT_TRUE(sockets[0]->SendTo("127.255.255.255", port, payload));

    std::vector<Datagram> heard[2];
    ASSERT_TRUE(Within(
        [&] {
            for (int i = 0; i < 2; ++i)
                sockets[i]->Receive(heard[i]);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        [&] { return !heard[0].empty() && !heard[1].empty(); }));
    for (const auto& datagrams : heard) {
        ASSERT_EQ(datagrams.size(), 1u);
        EXPECT_EQ(datagrams[0].address, "127.0.0.1");
        EXPECT_EQ(datagrams[0].bytes, payload);
    }
}

TEST(UdpDatagramSocketTest, BroadcastTargetsLeaveOutLoopbackAndRepeats) {
    const std::vector<std::string> targets = MakeDesktopNetwork()->BroadcastTargets();
    const std::set<std::string> distinct(targets.begin(), targets.end());
    EXPECT_EQ(distinct.size(), targets.size());
    for (const std::string& target : targets)
        EXPECT_NE(target.rfind("127.", 0), 0u) << target;
}

}  // namespace
}  // namespace skyrace::platform
