#pragma once
// An in-process binding of the network interfaces: transports and datagram sockets made by one
// LoopbackNetwork talk to each other in memory, so several devices of a network match run in one
// process (tests, benchmarks) with no socket at all.
//
// Servers are keyed by port (Listen(0) picks a free one); Connect reaches the server listening on
// that port whatever the address. A message is queued at once and handed out only by the
// receiver's Service(), in the order sent. A server full up refuses the next connection (the
// client sees Disconnected). Disconnect and Close are seen by the other end as Disconnected after
// everything sent before them. Crash() drops a transport abruptly, as a crashed device would: the
// other ends see Disconnected, the crashed one sees nothing more. A datagram sent to any address
// on a port reaches every open socket listening on that port, the sender's own included, from
// the address "127.0.0.1".
#include <memory>

#include "platform/network.hpp"

namespace skyrace::platform {

class LoopbackNetwork final : public NetworkFactory {
  public:
    LoopbackNetwork();
    ~LoopbackNetwork() override;
    LoopbackNetwork(const LoopbackNetwork&) = delete;
    LoopbackNetwork& operator=(const LoopbackNetwork&) = delete;

    [[nodiscard]] std::unique_ptr<NetTransport> MakeTransport() override;
    [[nodiscard]] std::unique_ptr<DatagramSocket> MakeDatagramSocket() override;
    /// One target, the loopback broadcast address.
    [[nodiscard]] std::vector<std::string> BroadcastTargets() override;

    /// Ends every connection of `transport` (made by this network) at once, without flushing or
    /// telling it: a crash or a pulled cable.
    void Crash(NetTransport& transport);
    /// Lets senders queue messages longer than kMaxNetMessageBytes, so that a test can see the
    /// receiver drop them as Oversized.
    void AllowOversizedSends(bool allow);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace skyrace::platform
