#pragma once
// The transport under the networking layer: numbered connections that carry whole messages
// reliably and in order on a few channels, and datagram sockets for LAN discovery. The game's
// networking layer (net/) is built on these two interfaces only, so the same lock-step code runs
// on the real binding (ENet and UDP sockets) and on the in-process binding of the tests.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace skyrace::platform {

/// A connection of one transport, unique for the transport's life (never reused).
using PeerId = std::uint32_t;

/// Channels of every connection: 0 carries the game's commands and remote calls, 1 the
/// networking layer's own bookkeeping (seats, spawned objects, state blocks, scene changes).
inline constexpr int kNetChannels = 2;

/// Largest message a transport delivers; a longer one is dropped by the receiver and reported as
/// `Oversized`, and the sender refuses to send one.
inline constexpr std::size_t kMaxNetMessageBytes = 64 * 1024;

struct NetEvent {
    enum class Kind {
        Connected,     // a connection was accepted (server) or established (client)
        Received,      // one whole message on `channel`
        Disconnected,  // the connection ended: closed by either side, refused, or timed out
        Oversized,     // a message longer than kMaxNetMessageBytes arrived and was dropped
    };
    Kind kind = Kind::Received;
    PeerId peer = 0;
    int channel = 0;
    std::vector<std::uint8_t> bytes;
};

/// One device's end: either a server that accepts connections, or a client with one connection
/// to a server. Everything happens in Service(); nothing runs on another thread.
class NetTransport {
  public:
    virtual ~NetTransport() = default;

    /// Starts a server on `port` (every local address) accepting at most `maxPeers` connections;
    /// one more is refused by the transport. False with `error` set when the port is taken.
    virtual bool Listen(std::uint16_t port, int maxPeers, std::string& error) = 0;
    /// Starts connecting to `address` (a dotted IPv4 address or a host name) on `port`. The
    /// outcome arrives from Service() as Connected or Disconnected. False with `error` set when
    /// the address cannot be resolved or the transport cannot start.
    virtual bool Connect(const std::string& address, std::uint16_t port, std::string& error) = 0;
    /// Queues `bytes` as one message on `channel` of `peer` (reliable, in order per channel).
    /// False when the peer is unknown or gone, or the message is too long.
    virtual bool Send(PeerId peer, int channel, std::span<const std::uint8_t> bytes) = 0;
    /// Sends what is queued and appends what arrived to `out`, waiting at most `waitMs` for the
    /// first event (0: never waits).
    virtual void Service(std::vector<NetEvent>& out, int waitMs) = 0;
    /// Ends one connection after its queued messages went out; a Disconnected event follows.
    virtual void Disconnect(PeerId peer) = 0;
    /// Ends every connection (flushing what is queued, briefly) and stops the server or client.
    /// No events are reported afterwards.
    virtual void Close() = 0;
    /// The dotted address of the other end of `peer`, "" when unknown.
    [[nodiscard]] virtual std::string PeerAddress(PeerId peer) const = 0;
    /// The port the server listens on (Listen with port 0 picks a free one), 0 before Listen.
    [[nodiscard]] virtual std::uint16_t BoundPort() const = 0;
};

struct Datagram {
    std::string address;  // the sender's dotted address
    std::vector<std::uint8_t> bytes;
};

/// A UDP socket for LAN announcements. Several sockets of one machine may listen on one port
/// (address and port reuse), and each of them hears every datagram sent to that port's broadcast
/// address, the sender's own included.
class DatagramSocket {
  public:
    virtual ~DatagramSocket() = default;

    /// Opens the socket able to send broadcasts; with `listenPort` > 0 it also receives on that
    /// port. False with `error` set when it cannot.
    virtual bool Open(std::uint16_t listenPort, std::string& error) = 0;
    /// Sends one datagram to `address` (broadcast or unicast) on `port`. False when it failed.
    virtual bool SendTo(const std::string& address, std::uint16_t port,
                        std::span<const std::uint8_t> bytes) = 0;
    /// Appends the datagrams that arrived since the last call (never waits).
    virtual void Receive(std::vector<Datagram>& out) = 0;
    virtual void Close() = 0;
};

/// Makes transports and sockets of one binding.
class NetworkFactory {
  public:
    virtual ~NetworkFactory() = default;
    [[nodiscard]] virtual std::unique_ptr<NetTransport> MakeTransport() = 0;
    [[nodiscard]] virtual std::unique_ptr<DatagramSocket> MakeDatagramSocket() = 0;
    /// The default announcement targets: the broadcast address of each interface that is up and
    /// is not a loopback interface.
    [[nodiscard]] virtual std::vector<std::string> BroadcastTargets() = 0;
};

}  // namespace skyrace::platform
