// The connection transport on ENet. One ENet host per transport: a server host with room for the
// allowed connections (and a few more, so that one too many is turned away at once rather than
// left to time out), or a client host with one connection.
//
// A server turns away a connection only after ENet's handshake, which the client already sees as
// established. So the server confirms each connection it keeps with one message on a channel of
// its own (after the game's channels), and the client reports Connected only when that arrives:
// a refused client sees only Disconnected. What the server sends before its confirmation is
// seen is held and reported after Connected.
#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/enet/desktop_network.hpp"

namespace skyrace::platform {
namespace {

// The transport's own channel: the server's confirmation of a connection it keeps.
constexpr enet_uint8 kConfirmChannel = kNetChannels;
constexpr std::size_t kHostChannels = kNetChannels + 1;
// ENet refuses a packet above the host's limit outright (and the sender resends it until the
// connection times out), so the limit leaves room to notice and drop messages a little too long.
constexpr std::size_t kMaxPacketBytes = kMaxNetMessageBytes + 1024;
// Connections a server host holds beyond the allowed ones, for turning clients away.
constexpr int kSparePeers = 2;
// How long ENet resends one message before it gives the connection up: a backstop only, far
// beyond the silence limit, which decides (see DropSilent).
constexpr enet_uint32 kResendLimitMs = 30000;
// How long Close waits for its goodbyes to be acknowledged.
constexpr auto kCloseFlushTime = std::chrono::milliseconds(100);

// ENet is set up once per process and shut down at its exit.
bool InitialiseEnet() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] {
        ready = enet_initialize() == 0;
        if (ready) std::atexit(enet_deinitialize);
    });
    return ready;
}

// A connection's id travels in its ENet peer's user data.
void* DataOf(PeerId id) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}
PeerId IdOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

class EnetTransport;
// The transport whose host this thread is servicing, for the datagram intercept, which ENet gives
// only the host.
thread_local EnetTransport* servicing = nullptr;
int ENET_CALLBACK StampDatagram(ENetHost* host, ENetEvent* event);

// See NetTransport and the top of this file.
class EnetTransport final : public NetTransport {
  public:
    explicit EnetTransport(const EnetTimeouts& timeouts) : timeouts_(timeouts) {}
    ~EnetTransport() override { Close(); }
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    bool Listen(std::uint16_t port, int maxPeers, std::string& error) override {
        if (!CanStart(error)) return false;
        if (maxPeers < 1 || maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID - kSparePeers) {
            error = "cannot accept " + std::to_string(maxPeers) + " connections";
            return false;
        }
        DestroyHost();  // what is left of an earlier connection
        ENetAddress address{};
        address.host = ENET_HOST_ANY;
        address.port = port;
        if (!CreateHost(&address, static_cast<std::size_t>(maxPeers + kSparePeers))) {
            error = "cannot listen on UDP port " + std::to_string(port) + " (is it taken?)";
            return false;
        }
        ENetAddress bound{};
        boundPort_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : port;
        server_ = true;
        maxPeers_ = maxPeers;
        return true;
    }

    bool Connect(const std::string& address, std::uint16_t port, std::string& error) override {
        if (!CanStart(error)) return false;
        ENetAddress target{};
        if (enet_address_set_host(&target, address.c_str()) != 0) {
            error = "cannot find the address " + address;
            return false;
        }
        target.port = port;
        DestroyHost();  // what is left of an earlier connection
        ENetPeer* peer = nullptr;
        if (CreateHost(nullptr, 1)) peer = enet_host_connect(host_, &target, kHostChannels, 0);
        if (peer == nullptr) {
            DestroyHost();
            error = "cannot start a connection";
            return false;
        }
        Track(peer);
        return true;
    }

    bool Send(PeerId id, int channel, std::span<const std::uint8_t> bytes) override {
        if (channel < 0 || channel >= kNetChannels || bytes.size() > kMaxNetMessageBytes) {
            return false;
        }
        ENetPeer* peer = OpenPeer(id);
        if (peer == nullptr || peer->state != ENET_PEER_STATE_CONNECTED) return false;
        return SendPacket(peer, static_cast<enet_uint8>(channel), bytes);
    }

    void Service(std::vector<NetEvent>& out, int waitMs) override {
        if (host_ == nullptr) return;
        CapResendWaits();
        const Servicing guard(this);
        ENetEvent event;
        int result =
            enet_host_service(host_, &event, static_cast<enet_uint32>(std::max(waitMs, 0)));
        while (result > 0) {
            Handle(event, out);
            result = enet_host_service(host_, &event, 0);
        }
        DropSilent(out);
    }

    void Disconnect(PeerId id) override {
        if (ENetPeer* peer = OpenPeer(id)) enet_peer_disconnect_later(peer, 0);
    }

    void Close() override {
        if (host_ == nullptr) return;
        for (auto& [id, connection] : connections_)
            enet_peer_disconnect_later(connection.peer, 0);
        enet_host_flush(host_);
        const Servicing guard(this);
        const auto deadline = std::chrono::steady_clock::now() + kCloseFlushTime;
        while (AnyPeerLinked() && std::chrono::steady_clock::now() < deadline) {
            ENetEvent event;
            const int result = enet_host_service(host_, &event, 5);
            if (result < 0) break;
            if (result > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(event.packet);
            }
        }
        // Whoever has not acknowledged in time still gets one goodbye, unconfirmed.
        for (std::size_t i = 0; i < host_->peerCount; ++i) {
            ENetPeer* peer = &host_->peers[i];
            if (peer->state != ENET_PEER_STATE_DISCONNECTED) enet_peer_disconnect_now(peer, 0);
        }
        DestroyHost();
    }

    [[nodiscard]] std::string PeerAddress(PeerId id) const override {
        const ENetPeer* peer = OpenPeer(id);
        char text[64] = {};
        if (peer == nullptr || enet_address_get_host_ip(&peer->address, text, sizeof text) != 0) {
            return "";
        }
        return text;
    }

    [[nodiscard]] std::uint16_t BoundPort() const override { return boundPort_; }

    // A datagram came in from `from`: the connection with that address was heard.
    void Heard(const ENetAddress& from) {
        for (auto& [id, connection] : connections_) {
            const ENetAddress& address = connection.peer->address;
            if (address.host == from.host && address.port == from.port) {
                connection.heardMs = host_->serviceTime;
            }
        }
    }

  private:
    // Marks the transport as the one being serviced for as long as it lives.
    class Servicing {
      public:
        explicit Servicing(EnetTransport* transport) : previous_(servicing) {
            servicing = transport;
        }
        ~Servicing() { servicing = previous_; }
        Servicing(const Servicing&) = delete;
        Servicing& operator=(const Servicing&) = delete;

      private:
        EnetTransport* previous_;
    };

    // One connection of ENet's that the transport knows.
    struct Connection {
        ENetPeer* peer = nullptr;
        std::uint32_t startedMs = 0;  // ENet's clock when the connection began
        std::uint32_t heardMs = 0;    // ENet's clock at its last datagram; 0: none yet
        bool open = false;            // reported Connected: the game may use it
        bool refused = false;  // a server's connection beyond the allowed ones, never reported
        std::vector<NetEvent> held;  // a client's messages that came before the confirmation
    };

    // A transport starts once: as a server, or as a client (again when its connection ended).
    bool CanStart(std::string& error) {
        if (server_ || !connections_.empty()) {
            error = "the transport is already started";
            return false;
        }
        if (!InitialiseEnet()) {
            error = "the network library cannot start";
            return false;
        }
        return true;
    }

    bool CreateHost(const ENetAddress* address, std::size_t peers) {
        host_ = enet_host_create(address, peers, kHostChannels, 0, 0);
        if (host_ == nullptr) return false;
        host_->maximumPacketSize = kMaxPacketBytes;
        host_->intercept = StampDatagram;
        return true;
    }

    void DestroyHost() {
        if (host_ != nullptr) enet_host_destroy(host_);
        host_ = nullptr;
        connections_.clear();
        server_ = false;
        maxPeers_ = 0;
        boundPort_ = 0;
    }

    // Gives `peer` the next id and the transport's time-outs.
    Connection& Track(ENetPeer* peer) {
        const PeerId id = nextId_++;
        peer->data = DataOf(id);
        enet_peer_ping_interval(peer, timeouts_.pingIntervalMs);
        const enet_uint32 resendLimit = std::max(timeouts_.silenceLimitMs, kResendLimitMs);
        enet_peer_timeout(peer, 0, resendLimit, resendLimit);
        Connection& connection = connections_[id];
        connection.peer = peer;
        connection.startedMs = enet_time_get();
        return connection;
    }

    ENetPeer* OpenPeer(PeerId id) const {
        const auto found = connections_.find(id);
        return found != connections_.end() && found->second.open ? found->second.peer : nullptr;
    }

    int OpenCount() const {
        return static_cast<int>(std::count_if(connections_.begin(), connections_.end(),
                                              [](const auto& entry) { return entry.second.open; }));
    }

    bool AnyPeerLinked() const {
        for (std::size_t i = 0; i < host_->peerCount; ++i) {
            if (host_->peers[i].state != ENET_PEER_STATE_DISCONNECTED) return true;
        }
        return false;
    }

    static bool SendPacket(ENetPeer* peer, enet_uint8 channel,
                           std::span<const std::uint8_t> bytes) {
        ENetPacket* packet =
            enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet == nullptr) return false;
        if (enet_peer_send(peer, channel, packet) != 0) {
            enet_packet_destroy(packet);
            return false;
        }
        return true;
    }

    void Handle(ENetEvent& event, std::vector<NetEvent>& out) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                if (server_) Accept(event.peer, out);
                break;  // a client waits for the server's confirmation
            case ENET_EVENT_TYPE_RECEIVE:
                Receive(event, out);
                enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                Forget(event.peer, out);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }

    // ENet doubles the wait before each new try of an unacknowledged message, without a bound:
    // after a few losses in a row the next try would come tens of seconds later, and a match in
    // lock-step would stall that long (or give up) for one lost datagram. The wait is bounded by
    // the cap, or by the round-trip time ENet measures (plus four times its variation, ENet's
    // own first wait) when that is longer. ENet's header gives these fields for such tuning.
    void CapResendWaits() {
        for (auto& [id, connection] : connections_) {
            ENetPeer* peer = connection.peer;
            const enet_uint32 cap = std::max(timeouts_.resendIntervalCapMs,
                                             peer->roundTripTime + 4 * peer->roundTripTimeVariance);
            ENetList& sent = peer->sentReliableCommands;
            for (ENetListIterator at = enet_list_begin(&sent); at != enet_list_end(&sent);
                 at = enet_list_next(at)) {
                auto* command = reinterpret_cast<ENetOutgoingCommand*>(at);
                if (command->roundTripTimeout <= cap) continue;
                command->roundTripTimeout = cap;
                // ENet looks at its sent messages again at nextTimeout; not later than this one
                // is due (its clock wraps, so the two are compared by their difference).
                const enet_uint32 due = command->sentTime + cap;
                if (static_cast<std::int32_t>(due - peer->nextTimeout) < 0) peer->nextTimeout = due;
            }
        }
    }

    // A connection is quiet when no datagram at all has come from its address: ENet's own
    // measure, the last acknowledgement of what this end sent, stops while one message is being
    // resent, since ENet pings only when nothing is awaiting acknowledgement. On a lossy link a
    // device that sent one message and waits for the answer would then be dropped after a few
    // lost tries in a row (each waits twice as long as the one before) while it still hears the
    // other end's pings. ENet's resend limit is a backstop; the quiet of a connection (or of an
    // attempt that has heard nothing yet) is measured here to the millisecond.
    void DropSilent(std::vector<NetEvent>& out) {
        for (auto entry = connections_.begin(); entry != connections_.end();) {
            const Connection& connection = (entry++)->second;
            ENetPeer* peer = connection.peer;
            if (peer->state != ENET_PEER_STATE_DISCONNECTED &&
                QuietFor(connection) >= timeouts_.silenceLimitMs) {
                Forget(peer, out);
                enet_peer_disconnect_now(peer, 0);
            }
        }
    }

    // Milliseconds since `connection` was last heard, or since it began when it never was.
    [[nodiscard]] std::uint32_t QuietFor(const Connection& connection) const {
        // ENet's clock wraps, and nothing it stamps is later than the host's service time.
        const std::uint32_t now = host_->serviceTime;
        const std::uint32_t sinceStart = now - connection.startedMs;
        const std::uint32_t heard = connection.heardMs;
        return heard != 0 ? std::min(sinceStart, now - heard) : sinceStart;
    }

    void Accept(ENetPeer* peer, std::vector<NetEvent>& out) {
        const bool full = OpenCount() >= maxPeers_;
        Connection& connection = Track(peer);
        if (full) {
            connection.refused = true;
            enet_peer_disconnect(peer, 0);
            return;
        }
        connection.open = true;
        const std::uint8_t confirm = 1;
        SendPacket(peer, kConfirmChannel, std::span(&confirm, 1));
        out.push_back({NetEvent::Kind::Connected, IdOf(peer), 0, {}});
    }

    void Receive(const ENetEvent& event, std::vector<NetEvent>& out) {
        const PeerId id = IdOf(event.peer);
        const auto found = connections_.find(id);
        if (found == connections_.end() || found->second.refused) return;
        Connection& connection = found->second;
        if (event.channelID == kConfirmChannel) {
            if (server_ || connection.open) return;
            connection.open = true;
            out.push_back({NetEvent::Kind::Connected, id, 0, {}});
            for (NetEvent& held : connection.held)
                out.push_back(std::move(held));
            connection.held.clear();
            return;
        }
        NetEvent message{NetEvent::Kind::Oversized, id, event.channelID, {}};
        const ENetPacket& packet = *event.packet;
        if (packet.dataLength <= kMaxNetMessageBytes) {
            message.kind = NetEvent::Kind::Received;
            message.bytes.assign(packet.data, packet.data + packet.dataLength);
        }
        (connection.open ? out : connection.held).push_back(std::move(message));
    }

    // A connection ended: reported when the game knew it or (on a client) waited for it.
    void Forget(ENetPeer* peer, std::vector<NetEvent>& out) {
        const PeerId id = IdOf(peer);
        peer->data = nullptr;
        const auto found = connections_.find(id);
        if (found == connections_.end()) return;
        const bool report = !found->second.refused && (found->second.open || !server_);
        connections_.erase(found);
        if (report) out.push_back({NetEvent::Kind::Disconnected, id, 0, {}});
    }

    EnetTimeouts timeouts_;
    ENetHost* host_ = nullptr;
    bool server_ = false;
    int maxPeers_ = 0;
    std::uint16_t boundPort_ = 0;
    PeerId nextId_ = 1;
    std::map<PeerId, Connection> connections_;
};

int ENET_CALLBACK StampDatagram(ENetHost* host, ENetEvent* /*event*/) {
    if (servicing != nullptr) servicing->Heard(host->receivedAddress);
    return 0;  // ENet handles the datagram as usual
}

}  // namespace

std::unique_ptr<NetTransport> MakeEnetTransport(const EnetTimeouts& timeouts) {
    return std::make_unique<EnetTransport>(timeouts);
}

}  // namespace skyrace::platform
