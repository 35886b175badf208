// The in-process network: what a server and its clients see of connections, messages, refusals
// and endings, and who hears a datagram.
#include "platform/null/loopback_network.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skyrace::platform {
namespace {

using Kind = NetEvent::Kind;

/// The events of one Service() call, as "kind:peer:channel:bytes" texts.
std::vector<std::string> Events(NetTransport& t) {
    std::vector<NetEvent> out;
    t.Service(out, 0);
    std::vector<std::string> lines;
    // Indexed by the numeric value of the event kind, so the names must stay in the order of the
    // NetEvent::Kind enumerators.
    static constexpr const char* kNames[] = {"connected", "received", "disconnected", "oversized"};
    for (const NetEvent& e : out) {
        std::string line = std::string(kNames[static_cast<int>(e.kind)]) + ":" +
                           std::to_string(e.peer) + ":" + std::to_string(e.channel) + ":";
        // Events without bytes end at the last colon, as in "connected:1:0:".
        line.append(e.bytes.begin(), e.bytes.end());
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(LoopbackNetwork, ConnectionsCarryMessagesInOrderAndEndOnEitherSide) {
    LoopbackNetwork net;
    auto server = net.MakeTransport();
    std::string error;
    // Port 0 lets the network pick a free port, which BoundPort then reports. The 2 is the number
    // of clients the server takes.
    ASSERT_TRUE(server->Listen(0, 2, error));
    const std::uint16_t port = server->BoundPort();
    EXPECT_NE(port, 0);
    auto other = net.MakeTransport();
    EXPECT_FALSE(other->Listen(port, 2, error)) << "the port is taken";

    std::vector<std::unique_ptr<NetTransport>> clients;
    // Three clients try for two places. Connect succeeds for the third as well, because the
    // refusal arrives later as a disconnected event and not as a false return.
    for (int i = 0; i < 3; ++i) {
        clients.push_back(net.MakeTransport());
        ASSERT_TRUE(clients.back()->Connect("10.1.2.3", port, error)) << "any address";
    }
    // A client knows its server as peer 1, while the server numbers its clients 1 and 2. It hears
    // nothing of the one it turned away.
    EXPECT_EQ(Events(*clients[0]), std::vector<std::string>{"connected:1:0:"});
    EXPECT_EQ(Events(*clients[2]), std::vector<std::string>{"disconnected:1:0:"}) << "full";
    EXPECT_EQ(Events(*server), (std::vector<std::string>{"connected:1:0:", "connected:2:0:"}));

    ASSERT_TRUE(clients[0]->Send(1, 0, Bytes("a")));
    ASSERT_TRUE(clients[0]->Send(1, 1, Bytes("b")));
    // Both refused sends, to an unknown peer and one byte over the limit, leave no trace in the
    // server's events below, and the connection stays up.
    EXPECT_FALSE(clients[0]->Send(7, 0, Bytes("x"))) << "unknown peer";
    EXPECT_FALSE(clients[0]->Send(1, 0, std::vector<std::uint8_t>(kMaxNetMessageBytes + 1)));
    clients[1]->Close();  // everything before the end arrives first
    EXPECT_EQ(Events(*server),
              (std::vector<std::string>{"received:1:0:a", "received:1:1:b", "disconnected:2:0:"}));
    EXPECT_TRUE(Events(*clients[1]).empty()) << "no events after Close";

    // Disconnect gives an event to both ends, the calling side included. Close, used above, gives
    // one to the other end only.
    server->Disconnect(1);
    EXPECT_EQ(Events(*server), std::vector<std::string>{"disconnected:1:0:"});
    EXPECT_EQ(Events(*clients[0]), std::vector<std::string>{"disconnected:1:0:"});
    EXPECT_FALSE(server->Send(1, 0, Bytes("late")));

    // Both earlier clients have left, so the server has room again.
    auto late = net.MakeTransport();
    ASSERT_TRUE(late->Connect("127.0.0.1", port, error));
    // The crash comes before late has fetched any event, so connection and loss wait together and
    // must arrive in that order.
    net.Crash(*server);
    EXPECT_EQ(Events(*late), (std::vector<std::string>{"connected:1:0:", "disconnected:1:0:"}));
    EXPECT_TRUE(Events(*server).empty());
    EXPECT_TRUE(other->Listen(port, 1, error)) << "the crashed server freed its port";
}

TEST(LoopbackNetwork, OversizedMessagesReachTheReceiverOnlyAsADrop) {
    LoopbackNetwork net;
    // Without this switch Send refuses such a message itself, as in the test above, and the
    // receiver's side would never be reached.
    net.AllowOversizedSends(true);
    auto server = net.MakeTransport();
    auto client = net.MakeTransport();
    std::string error;
    ASSERT_TRUE(server->Listen(0, 1, error));
    ASSERT_TRUE(client->Connect("127.0.0.1", server->BoundPort(), error));
    // One byte over the limit. The receiver gets an oversized event in its place, with none of the
    // bytes.
    ASSERT_TRUE(client->Send(1, 0, std::vector<std::uint8_t>(kMaxNetMessageBytes + 1, 'x')));
    EXPECT_EQ(Events(*server), (std::vector<std::string>{"connected:1:0:", "oversized:1:0:"}));
}

TEST(LoopbackNetwork, DatagramsReachEveryListenerOfThePortTheSenderIncluded) {
    LoopbackNetwork net;
    auto a = net.MakeDatagramSocket();
    auto b = net.MakeDatagramSocket();
    auto elsewhere = net.MakeDatagramSocket();
    auto sendOnly = net.MakeDatagramSocket();
    std::string error;
    ASSERT_TRUE(a->Open(5000, error));
    ASSERT_TRUE(b->Open(5000, error));
    ASSERT_TRUE(elsewhere->Open(5001, error));
    ASSERT_TRUE(sendOnly->Open(0, error));
    // Delivery goes by port: this listed target and the address used by sendOnly both reach a and
    // b, while the socket on 5001 hears neither.
    ASSERT_TRUE(a->SendTo(net.BroadcastTargets().at(0), 5000, Bytes("hi")));
    ASSERT_TRUE(sendOnly->SendTo("192.168.1.255", 5000, Bytes("yo")));
    for (auto* s : {a.get(), b.get()}) {
        std::vector<Datagram> got;
        s->Receive(got);
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].address, "127.0.0.1");
        EXPECT_EQ(got[0].bytes, Bytes("hi"));
        EXPECT_EQ(got[1].bytes, Bytes("yo"));
    }
    std::vector<Datagram> none;
    elsewhere->Receive(none);
    // A closed socket no longer hears its port, yet sending to that port still succeeds.
    b->Close();
    EXPECT_TRUE(a->SendTo("127.255.255.255", 5000, Bytes("again")));
    b->Receive(none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace skyrace::platform
