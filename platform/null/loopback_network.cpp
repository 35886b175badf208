/*
 * Carries messages between transports, and datagrams between sockets, by pushing straight into the
 * receiver's inbox, where they wait until its owner calls Service() or Receive(). The shared State
 * is the meeting point: Connect() looks up a listening server there, after which the two
 * transports hold pointers to each other and talk directly. Both ends of a connection are
 * therefore always linked and unlinked together. Closing, which the destructors also do, takes a
 * transport or socket out of State before its memory goes. There are no locks, so one network and
 * everything made from it must stay on one thread.
 */
#include "platform/null/loopback_network.hpp"

#include <algorithm>
#include <map>
#include <utility>

namespace skyrace::platform {

namespace {

class LoopTransport;
class LoopSocket;

constexpr const char* kLoopbackAddress = "127.0.0.1";
constexpr std::uint16_t kFirstPickedPort = 40000;

}  // namespace

/// What the transports and sockets of one network share: the listening servers by port and the
/// open sockets. Each transport and socket keeps it alive, so any of them may outlive the
/// network object.
struct LoopbackNetwork::State {
    // Non-owning pointers, as are those in `sockets`. Close() removes them and the destructors
    // call it, so an entry never outlives the object it points to.
    std::map<std::uint16_t, LoopTransport*> servers;
    std::vector<LoopSocket*> sockets;
    bool allowOversized = false;
};

namespace {

/// One end of the in-memory transport. A link names the transport at the other end and the
/// id that end uses for this connection.
class LoopTransport final : public NetTransport {
  public:
    explicit LoopTransport(std::shared_ptr<LoopbackNetwork::State> state)
        : state_(std::move(state)) {}
    ~LoopTransport() override { Close(); }

    bool Listen(std::uint16_t port, int maxPeers, std::string& error) override {
        if (server_ || client_) {
            error = "the transport is already running";
            return false;
        }
        if (port == 0) {
            port = kFirstPickedPort;
            // Counts up past ports in use: with 40000 and 40001 taken, the server gets 40002.
            while (state_->servers.count(port) != 0)
                ++port;
        }
        if (state_->servers.count(port) != 0) {
            error = "port " + std::to_string(port) + " is in use";
            return false;
        }
        state_->servers[port] = this;
        server_ = true;
        port_ = port;
        maxPeers_ = maxPeers;
        return true;
    }

    bool Connect(const std::string& address, std::uint16_t port, std::string& error) override {
        if (server_ || client_) {
            error = "the transport is already running";
            return false;
        }
        if (address.empty()) {
            error = "no address";
            return false;
        }
        // Set before the outcome is known and cleared only by Stop(), so even a refused client
        // must call Close() before it can connect again.
        client_ = true;
        // Each end numbers the connection from its own counter. The second client of a fresh
        // server knows the link as 1, while the server knows it as 2.
        const PeerId mine = nextPeer_++;
        const auto it = state_->servers.find(port);
        LoopTransport* server = it == state_->servers.end() ? nullptr : it->second;
        // A refusal still returns true, because the attempt did start; the caller learns of it as
        // a Disconnected event from Service(). Only current links count: with `maxPeers` 2 and two
        // clients linked a third is refused, but it gets in once one of them leaves.
        if (server == nullptr || static_cast<int>(server->links_.size()) >= server->maxPeers_) {
            inbox_.push_back({NetEvent::Kind::Disconnected, mine, 0, {}});
            return true;
        }
        const PeerId theirs = server->nextPeer_++;
        links_[mine] = {server, theirs};
        server->links_[theirs] = {this, mine};
        server->inbox_.push_back({NetEvent::Kind::Connected, theirs, 0, {}});
        inbox_.push_back({NetEvent::Kind::Connected, mine, 0, {}});
        return true;
    }

    bool Send(PeerId peer, int channel, std::span<const std::uint8_t> bytes) override {
        const auto it = links_.find(peer);
        if (it == links_.end() || channel < 0 || channel >= kNetChannels) return false;
        const Link& link = it->second;
        if (bytes.size() > kMaxNetMessageBytes) {
            if (!state_->allowOversized) return false;
            // Only the event travels, without the bytes, so the receiver sees the message as
            // already dropped. It carries the receiver's id for the link, not the sender's.
            link.other->inbox_.push_back({NetEvent::Kind::Oversized, link.otherPeer, channel, {}});
            return true;
        }
        link.other->inbox_.push_back({NetEvent::Kind::Received, link.otherPeer, channel,
                                      std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        return true;
    }

    // The wait is ignored: senders fill the inbox directly, so there is nothing to wait for.
    void Service(std::vector<NetEvent>& out, int /*waitMs*/) override {
        for (NetEvent& e : inbox_)
            out.push_back(std::move(e));
        inbox_.clear();
    }

    void Disconnect(PeerId peer) override {
        // Unlink() tells the other end; this adds the event for the caller's own end, and only if
        // the connection existed, so a second call reports nothing.
        if (Unlink(peer)) inbox_.push_back({NetEvent::Kind::Disconnected, peer, 0, {}});
    }

    void Close() override {
        // Unlink() erases from `links_`, so the loop takes the first entry afresh each time
        // instead of holding an iterator.
        while (!links_.empty())
            Unlink(links_.begin()->first);
        // Comes last and empties the inbox, so events not yet collected are lost and none follow.
        Stop();
    }

    [[nodiscard]] std::string PeerAddress(PeerId peer) const override {
        return links_.count(peer) != 0 ? kLoopbackAddress : "";
    }
    [[nodiscard]] std::uint16_t BoundPort() const override { return server_ ? port_ : 0; }

  private:
    struct Link {
        LoopTransport* other = nullptr;
        PeerId otherPeer = 0;
    };

    /// Removes a connection from both ends and tells the other end.
    bool Unlink(PeerId peer) {
        const auto it = links_.find(peer);
        if (it == links_.end()) return false;
        // A copy, since erasing the entry would leave a reference dangling. Both map entries must
        // go, or the other end would keep a pointer to a transport that may be destroyed.
        const Link link = it->second;
        links_.erase(it);
        link.other->links_.erase(link.otherPeer);
        link.other->inbox_.push_back({NetEvent::Kind::Disconnected, link.otherPeer, 0, {}});
        return true;
    }

    // Leaves `nextPeer_` alone, so ids stay unique when the transport is started again.
    void Stop() {
        if (server_) state_->servers.erase(port_);
        server_ = false;
        client_ = false;
        port_ = 0;
        inbox_.clear();
    }

    std::shared_ptr<LoopbackNetwork::State> state_;
    std::map<PeerId, Link> links_;
    std::vector<NetEvent> inbox_;
    PeerId nextPeer_ = 1;
    bool server_ = false;
    bool client_ = false;
    std::uint16_t port_ = 0;
    int maxPeers_ = 0;
};

/// A datagram socket of the in-memory network.
class LoopSocket final : public DatagramSocket {
  public:
    explicit LoopSocket(std::shared_ptr<LoopbackNetwork::State> state) : state_(std::move(state)) {}
    ~LoopSocket() override { Close(); }

    bool Open(std::uint16_t listenPort, std::string& error) override {
        if (open_) {
            error = "the socket is already open";
            return false;
        }
        open_ = true;
        listenPort_ = listenPort;
        state_->sockets.push_back(this);
        return true;
    }

    bool SendTo(const std::string& /*address*/, std::uint16_t port,
                std::span<const std::uint8_t> bytes) override {
        if (!open_) return false;
        for (LoopSocket* s : state_->sockets) {
            // A socket opened with port 0 can only send. The sender is in the list too, so it
            // hears itself when it listens on `port`.
            if (s->listenPort_ == port && port != 0)
                s->inbox_.push_back({kLoopbackAddress, {bytes.begin(), bytes.end()}});
        }
        return true;
    }

    void Receive(std::vector<Datagram>& out) override {
        for (Datagram& d : inbox_)
            out.push_back(std::move(d));
        inbox_.clear();
    }

    void Close() override {
        if (!open_) return;
        auto& all = state_->sockets;
        // Without this, SendTo() of another socket would write into a destroyed one.
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        open_ = false;
        inbox_.clear();
    }

  private:
    std::shared_ptr<LoopbackNetwork::State> state_;
    std::vector<Datagram> inbox_;
    std::uint16_t listenPort_ = 0;
    bool open_ = false;
};

}  // namespace

LoopbackNetwork::LoopbackNetwork() : state_(std::make_shared<State>()) {}
LoopbackNetwork::~LoopbackNetwork() = default;

std::unique_ptr<NetTransport> LoopbackNetwork::MakeTransport() {
    return std::make_unique<LoopTransport>(state_);
}

std::unique_ptr<DatagramSocket> LoopbackNetwork::MakeDatagramSocket() {
    return std::make_unique<LoopSocket>(state_);
}

std::vector<std::string> LoopbackNetwork::BroadcastTargets() {
    return {"127.255.255.255"};
}

void LoopbackNetwork::Crash(NetTransport& transport) {
    // In memory nothing is in flight: closing without a word is what a crash looks like from
    // either end.
    transport.Close();
}

void LoopbackNetwork::AllowOversizedSends(bool allow) {
    state_->allowOversized = allow;
}

}  // namespace skyrace::platform
