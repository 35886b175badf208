#pragma once
// A client on ENet directly, for the tests of the desktop network: it can do what the transport
// never does (send a message that is too long, vanish without a goodbye) and knows when the
// other end has turned it away.
#include <enet/enet.h>

#include <cstdint>
#include <vector>

#include "platform/network.hpp"

namespace skyrace::test_support {

class RawPeer {
  public:
    explicit RawPeer(std::uint16_t port)
        : host_(enet_host_create(nullptr, 1, platform::kNetChannels + 1, 0, 0)) {
        ENetAddress address{};
        enet_address_set_host(&address, "127.0.0.1");
        address.port = port;
        peer_ = enet_host_connect(host_, &address, platform::kNetChannels + 1, 0);
    }
    ~RawPeer() { Vanish(); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    /// Takes what arrived (and throws it away); notes a connection and its end.
    void Service() {
        ENetEvent event;
        while (host_ != nullptr && enet_host_service(host_, &event, 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_CONNECT) connected_ = true;
            if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected_ = true;
        }
    }
    void Send(const std::vector<std::uint8_t>& bytes) {
        enet_peer_send(peer_, 0,
                       enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    /// Leaves at once, with a goodbye that is not waited for.
    void Disconnect() {
        if (host_ == nullptr) return;
        enet_peer_disconnect_now(peer_, 0);
        enet_host_flush(host_);
    }
    /// The process is gone: the host closes its socket and says nothing.
    void Vanish() {
        if (host_ != nullptr) enet_host_destroy(host_);
        host_ = nullptr;
    }
    [[nodiscard]] bool connected() const { return connected_; }
    [[nodiscard]] bool disconnected() const { return disconnected_; }

  private:
    ENetHost* host_;
    ENetPeer* peer_;
    bool connected_ = false;
    bool disconnected_ = false;
};

}  // namespace skyrace::test_support
