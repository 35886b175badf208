// What the host refuses from a device: a hostile client that speaks the wire format itself on a
// raw in-process transport sends each kind of message a device may not send, and the host drops
// and counts each by its reason. The layer's bookkeeping decoder refuses malformed messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/game_network_control.hpp"
#include "tests/support/net_devices.hpp"

namespace skyrace::net {
namespace {

using test_support::NetDevices;
using Bytes = std::vector<std::uint8_t>;

/// A device that speaks the wire format by hand: joins the host's room, loads the match scene
/// and learns the network ids of the objects it was sent.
struct HostileClient {
    // The port is read from the host's layer here, so the host must have opened its room before a
    // client is constructed. EXPECT is used because GoogleTest's ASSERT macros return from the
    // function and do not compile in a constructor.
    explicit HostileClient(NetDevices& net) : transport(net.network.MakeTransport()) {
        std::string error;
        EXPECT_TRUE(transport->Connect("127.0.0.1", net.controls[0]->layer().port(), error));
    }

    /// Reads what arrived: remembers spawns, answers a scene change with "loaded".
    void Receive() {
        std::vector<platform::NetEvent> events;
        transport->Service(events, 0);
        for (const auto& e : events) {
            // The peer id comes only from this event, and both send helpers need it, so Receive
            // has to see the connection before anything is sent.
            if (e.kind == platform::NetEvent::Kind::Connected) peer = e.peer;
            // Only channel 1 carries the layer's bookkeeping. Game messages on channel 0 use
            // another format and would fail the decoding below.
            if (e.kind != platform::NetEvent::Kind::Received || e.channel != 1) continue;
            auto m = DecodeLayerMessage(e.bytes);
            ASSERT_TRUE(m.ok());
            // Ids are sorted by class and by the yours flag. With two devices in the room, a
            // GameRoomData object that is not ours is the host's, which gives the ownership case
            // its target. An id still 0 means that no such spawn has arrived.
            if (m.value().type == LayerMessageType::Spawn) {
                const auto& s = m.value();
                if (s.targetClass == TargetClass::GameRoomData)
                    (s.yours ? myRoomPlayer : hostRoomPlayer) = s.netId;
                if (s.targetClass == TargetClass::NetPlayerData && s.yours) myPlayer = s.netId;
                if (s.targetClass == TargetClass::NetPlayerManager) hub = s.netId;
            }
            // The reply repeats the scene name it was sent, so the client follows whichever scene
            // the host chooses.
            if (m.value().type == LayerMessageType::Scene) {
                LayerMessage loaded;
                loaded.type = LayerMessageType::SceneLoaded;
                loaded.scene = m.value().scene;
                SendLayer(loaded);
            }
        }
    }

    // Goes through the real encoder, so it can only send bookkeeping that encodes. Send below
    // takes raw bytes and any channel, which the malformed cases need.
    void SendLayer(const LayerMessage& m) {
        ASSERT_TRUE(transport->Send(peer, 1, EncodeLayerMessage(m).value()));
    }
    void Send(int channel, const Bytes& bytes) {
        ASSERT_TRUE(transport->Send(peer, channel, bytes));
    }

    std::unique_ptr<platform::NetTransport> transport;
    platform::PeerId peer = 0;
    std::uint32_t myRoomPlayer = 0, hostRoomPlayer = 0, myPlayer = 0, hub = 0;
};

// Uses the game's own encoder, so the frame is well formed and the host has to refuse it for its
// target, sender or values. The encoder accepts an out-of-range colour such as 7, which leaves
// that check to the receiving side.
Bytes Frame(std::uint32_t netId, const WireCall& call) {
    return EncodeMessage(GameMessage{netId, call}).value();
}

// Sets nothing but the type; the other fields keep their defaults, as these cases are refused for
// who sent them.
Bytes Layer(LayerMessageType type) {
    LayerMessage m;
    m.type = type;
    return EncodeLayerMessage(m).value();
}

CmdPlayerTouched Touch(int colour, int cell) {
    CmdPlayerTouched t;
    t.playerColor = colour;
    t.touchedNumber = cell;
    return t;
}

// The bytes are built by a function because the network ids are known only once the client has
// joined. The reason is both the expected key in the host's drop counts and the end of its
// "dropped ..." message.
struct HostileCase {
    const char* name;
    int channel;
    std::function<Bytes(const HostileClient&)> bytes;
    std::string reason;
};

class NetworkAuthority : public ::testing::TestWithParam<HostileCase> {};

// The host runs a two-seat room with a match scene whose hub has no match behind it: no colour
// is on turn, so no decision may pass.
TEST_P(NetworkAuthority, TheHostDropsAndCountsIt) {
    const HostileCase& t = GetParam();
    // The callback reports the scene as loaded at once, so the host's scene change completes
    // without a real scene.
    NetDevices net(1, [](int, GameNetworkControl& control) { control.layer().SceneLoaded(); });
    // Lets the oversized case leave the sender, so that it is the host that refuses it.
    net.network.AllowOversizedSends(true);
    net.controls[0]->CreateBattle(2);
    HostileClient hostile(net);
    // A fixed number of rounds instead of a wait for a condition; the assertions after the loop
    // show whether the join got far enough. In each round the network moves first and the client
    // then reads and answers.
    for (int f = 0; f < 40; ++f) {  // seat, ready, scene change, spawns
        net.Update();
        hostile.Receive();
        // Ready goes out once, after two rounds of Update and Receive (f is 0, then 1), because it
        // needs the peer id from the connection event.
        if (f == 1)
            hostile.SendLayer([] {
                LayerMessage m;
                m.type = LayerMessageType::Ready;
                return m;
            }());
    }
    ASSERT_NE(hostile.myPlayer, 0u) << "the hostile device got its match player";
    ASSERT_NE(hostile.hub, 0u);
    // Joining must not have caused a drop. Otherwise the counts below could not be put down to the
    // one hostile message.
    const auto before = net.controls[0]->layer().drops();
    ASSERT_TRUE(before.empty());
    hostile.Send(t.channel, t.bytes(hostile));
    net.Update();
    const auto& drops = net.controls[0]->layer().drops();
    // Exactly one reason with a count of one: a message counted under two reasons, or twice under
    // one, fails the test.
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops.begin()->first, t.reason);
    EXPECT_EQ(drops.begin()->second, 1);
    EXPECT_TRUE(net.Saw(0, "dropped " + t.reason));
}

// Each message should break just the rule it names, since the host reports a single reason. The
// turn cases therefore use the client's own player and colour 1; with another object or colour the
// answer would be "not-owner" or "wrong-colour". Keep this in mind when adding a case.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkAuthority,
    ::testing::Values(
        HostileCase{"CommandOnAnotherDevicesObject", 0,
                    [](const HostileClient& h) {
                        return Frame(h.hostRoomPlayer, CmdUpdatePlayerName{.nameOfPlayer = "x"});
                    },
                    "not-owner"},
        HostileCase{"CommandOnTheHub", 0,
                    [](const HostileClient& h) { return Frame(h.hub, Touch(0, 80)); }, "not-owner"},
        HostileCase{"TouchWhenNotOnTurn", 0,
                    [](const HostileClient& h) { return Frame(h.myPlayer, Touch(1, 81)); },
                    "not-on-turn"},
        HostileCase{"HowManyWhenNotOnTurn", 0,
                    [](const HostileClient& h) {
                        // Colour 1 is the client's own, so the turn is what remains to refuse.
                        CmdPlayerSelectHowManyChess c;
                        c.playerColor = 1;
                        c.numberOfChess = 2;
                        return Frame(h.myPlayer, c);
                    },
                    "not-on-turn"},
        HostileCase{
            "ConfirmWhenNotOnTurn", 0,
            [](const HostileClient& h) { return Frame(h.myPlayer, CmdPlayerConfirmMovement{}); },
            "not-on-turn"},
        HostileCase{"DiceStopWhenNotOnTurn", 0,
                    [](const HostileClient& h) { return Frame(h.myPlayer, CmdStopRollingDice{}); },
                    "not-on-turn"},
        HostileCase{
            "AColourNotItsSeats", 0,
            [](const HostileClient& h) { return Frame(h.myPlayer, CmdPlayerColor{.myColor = 3}); },
            "wrong-colour"},
        HostileCase{
            "ARemoteCall", 0,
            [](const HostileClient& h) { return Frame(h.hub, RpcUpdateDiceNumber{.number = 6}); },
            "rpc-from-client"},
        HostileCase{"ATruncatedFrame", 0,
                    [](const HostileClient& h) {
                        // Starts from a valid frame and loses its last byte, so the length is the
                        // only thing wrong.
                        Bytes b = Frame(h.myPlayer, Touch(0, 80));
                        b.pop_back();
                        return b;
                    },
                    "bad-frame"},
        HostileCase{"AnUnknownCall", 0,
                    [](const HostileClient& h) {
                        // Built with EncodeFrame because EncodeMessage takes only calls that
                        // exist; this one carries an id that belongs to none.
                        return EncodeFrame(MessageKind::Command, 0x12345678, h.myPlayer, {});
                    },
                    "bad-frame"},
        HostileCase{"AValueOutOfRange", 0,
                    [](const HostileClient& h) { return Frame(h.myPlayer, Touch(7, 80)); },
                    "bad-value"},
        HostileCase{"AnUnknownObject", 0,
                    [](const HostileClient&) { return Frame(999, Touch(0, 80)); },
                    "unknown-object"},
        HostileCase{"AnOversizedMessage", 0,
                    [](const HostileClient&) { return Bytes(platform::kMaxNetMessageBytes + 1); },
                    "oversized"},
        HostileCase{"AStateBlock", 1,
                    [](const HostileClient& h) {
                        // Names the client's own player on purpose: owning an object gives a
                        // device no right to send its state.
                        LayerMessage m;
                        m.type = LayerMessageType::State;
                        m.netId = h.myPlayer;
                        m.block = {0};
                        return EncodeLayerMessage(m).value();
                    },
                    "state-from-client"},
        HostileCase{"ASpawn", 1,
                    [](const HostileClient&) { return Layer(LayerMessageType::Spawn); },
                    "spawn-from-client"},
        HostileCase{"ADestroy", 1,
                    [](const HostileClient&) { return Layer(LayerMessageType::Destroy); },
                    "destroy-from-client"},
        HostileCase{"ASceneChange", 1,
                    [](const HostileClient&) { return Layer(LayerMessageType::Scene); },
                    "scene-from-client"},
        HostileCase{"ARoomFull", 1,
                    [](const HostileClient&) { return Layer(LayerMessageType::RoomFull); },
                    "full-from-client"},
        HostileCase{"ASeat", 1, [](const HostileClient&) { return Layer(LayerMessageType::Seat); },
                    "seat-from-client"},
        HostileCase{"BadBookkeeping", 1,
                    [](const HostileClient&) {
                        // The first byte is not the 1 that the decoder's table below uses for its
                        // current version, so decoding fails before the type can matter.
                        return Bytes{9, 1};
                    },
                    "bad-bookkeeping"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayerBytesCase {
    const char* name;
    Bytes bytes;
};

class LayerMessageDecoder : public ::testing::TestWithParam<LayerBytesCase> {};

// Only the refusal is checked, not which error the decoder gives.
TEST_P(LayerMessageDecoder, RefusesMalformedMessages) {
    EXPECT_FALSE(DecodeLayerMessage(GetParam().bytes).ok());
}

// Most rows stray from a valid message in one place. SpawnWithoutFlags and SpawnWithUnknownFlag
// share their first four bytes: the first ends there, the second adds a 4. ReadyWithTrailingBytes
// shows that leftover bytes are refused rather than ignored.
INSTANTIATE_TEST_SUITE_P(Refused, LayerMessageDecoder,
                         ::testing::Values(LayerBytesCase{"Empty", {}},
                                           LayerBytesCase{"NoType", {1}},
                                           LayerBytesCase{"OtherVersion", {2, 16}},
                                           LayerBytesCase{"UnknownType", {1, 7}},
                                           LayerBytesCase{"ReadyWithTrailingBytes", {1, 16, 0}},
                                           LayerBytesCase{"SpawnWithoutFlags", {1, 1, 5, 0}},
                                           LayerBytesCase{"SpawnOfUnknownClass", {1, 1, 5, 3, 0}},
                                           LayerBytesCase{"SpawnWithUnknownFlag", {1, 1, 5, 0, 4}},
                                           LayerBytesCase{"DestroyCut", {1, 2, 0xFB, 1}},
                                           LayerBytesCase{"SceneNameCut", {1, 4, 3, 0, 'a'}},
                                           LayerBytesCase{"SeatWithoutSeat", {1, 6}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every field set here differs from its default, so one lost in encoding or decoding shows up in
// the comparison. The id 300 does not fit in one byte, which exercises the longer form of an id,
// and both flags are set together.
TEST(LayerMessageDecoder, ReadsBackWhatItWrites) {
    LayerMessage spawn;
    spawn.type = LayerMessageType::Spawn;
    spawn.netId = 300;
    spawn.targetClass = TargetClass::NetPlayerManager;
    spawn.yours = true;
    spawn.sceneObject = true;
    spawn.block = {1, 2, 3};
    LayerMessage scene;
    scene.type = LayerMessageType::SceneLoaded;
    scene.scene = "NetworkGame";
    for (const LayerMessage& m : {spawn, scene}) {
        auto back = DecodeLayerMessage(EncodeLayerMessage(m).value());
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(back.value(), m);
    }
}

}  // namespace
}  // namespace skyrace::net
