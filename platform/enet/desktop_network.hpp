#pragma once
// The desktop binding of the network interfaces: connections on ENet (UDP with its own
// acknowledgements, resends and ordering) and discovery on plain UDP sockets.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/network.hpp"

namespace skyrace::platform {

/// How a connection notices that the other end is gone. Every `pingIntervalMs` without traffic a
/// ping goes out; a connection whose oldest unacknowledged message is older than
/// `timeoutMinimumMs` (after several resends) or `timeoutMaximumMs` (in any case) is dropped.
/// The defaults notice a vanished device after about 4 to 5 seconds.
struct EnetTimeouts {
    std::uint32_t pingIntervalMs = 500;
    std::uint32_t timeoutMinimumMs = 4000;
    std::uint32_t timeoutMaximumMs = 5000;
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
