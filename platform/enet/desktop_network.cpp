// The desktop network factory.
#include "platform/enet/desktop_network.hpp"

namespace skyrace::platform {
namespace {

// Hands out the ENet transport and the UDP sockets.
class DesktopNetwork final : public NetworkFactory {
  public:
    // Keeps its own copy of the time-outs, since the argument may be a temporary such as the
    // default `{}`.
    explicit DesktopNetwork(const EnetTimeouts& timeouts) : timeouts_(timeouts) {}
    [[nodiscard]] std::unique_ptr<NetTransport> MakeTransport() override {
        // Each call makes a separate transport with the same time-outs.
        return MakeEnetTransport(timeouts_);
    }
    [[nodiscard]] std::unique_ptr<DatagramSocket> MakeDatagramSocket() override {
        return MakeUdpDatagramSocket();
    }
    [[nodiscard]] std::vector<std::string> BroadcastTargets() override {
        // Nothing is cached here, so a later call can see interfaces that have changed since.
        return InterfaceBroadcastTargets();
    }

  private:
    EnetTimeouts timeouts_;
};

}  // namespace

std::unique_ptr<NetworkFactory> MakeDesktopNetwork(const EnetTimeouts& timeouts) {
    return std::make_unique<DesktopNetwork>(timeouts);
}

}  // namespace skyrace::platform
