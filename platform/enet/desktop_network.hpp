#pragma once
// The desktop binding of the network interfaces: connections on ENet (UDP with its own
// acknowledgements, resends and ordering) and discovery on plain UDP sockets.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/network.hpp"

namespace skyrace::platform {

/// How a connection notices that the other end is gone. Every `pingIntervalMs` without traffic
/// each end pings the other, so a live connection hears something at least that often; one that
/// hears nothing for `silenceLimitMs` is dropped (also the limit for a connection attempt). The
/// defaults notice a vanished device after 4.5 to 5 seconds. A message that is not acknowledged
/// is sent again after a wait that doubles with each try, up to `resendIntervalCapMs` (or the
/// round trip the connection measures, when that is longer).
struct EnetTimeouts {
    std::uint32_t pingIntervalMs = 500;
    std::uint32_t silenceLimitMs = 5000;
    std::uint32_t resendIntervalCapMs = 1000;
};

/// A transport on ENet; see NetTransport.
[[nodiscard]] std::unique_ptr<NetTransport> MakeEnetTransport(const EnetTimeouts& timeouts = {});
/// A non-blocking UDP socket able to broadcast; listening sockets share their port with other
/// sockets and processes of the machine.
[[nodiscard]] std::unique_ptr<DatagramSocket> MakeUdpDatagramSocket();
/// The broadcast address of every IPv4 interface that is up, can broadcast and is not a
/// loopback interface, each once, in the order the system lists them.
[[nodiscard]] std::vector<std::string> InterfaceBroadcastTargets();
/// The factory of the three above.
[[nodiscard]] std::unique_ptr<NetworkFactory> MakeDesktopNetwork(const EnetTimeouts& timeouts = {});

}  // namespace skyrace::platform
