#pragma once
// The game's LAN discovery service: a host announces its room by datagram every 500 ms; a
// searching device listens and hands each announcement on as (sender address, announced name).
//
// Datagram: the application key (4 bytes), the version (2 bytes) and the subversion (2 bytes),
// little-endian, then the payload of net/discovery_payload. The listener accepts only the same
// key, version and subversion.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/network.hpp"

namespace skyrace::net {

/// One announcement: the datagram the service sends, or nullopt when the name cannot go out.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> EncodeAnnouncement(std::uint32_t key,
                                                                          int version,
                                                                          int subversion,
                                                                          const std::string& name);
/// The announced name of a datagram with exactly this key, version and subversion.
[[nodiscard]] std::optional<std::string> DecodeAnnouncement(std::span<const std::uint8_t> bytes,
                                                            std::uint32_t key, int version,
                                                            int subversion);

class NetworkAddressControl {
  public:
    explicit NetworkAddressControl(platform::NetworkFactory& factory);
    ~NetworkAddressControl();

    // Settings (the defaults are the game's).
    std::uint16_t broadcastPort;
    std::uint32_t broadcastKey;
    int broadcastVersion;
    int broadcastSubVersion;
    platform::Micros broadcastInterval;
    /// Where announcements go; empty: the factory's BroadcastTargets().
    std::vector<std::string> broadcastTargets;
    /// The announced text: this device's model name.
    std::string broadcastData;

    /// Raised for every announcement heard (address, name).
    std::function<void(const std::string& address, const std::string& name)> foundBattleDetail;

    /// The service can start: the announced text fits and a socket opens.
    [[nodiscard]] bool isPortAvailable();
    /// Starts announcing (the first announcement goes at the next update).
    void BroadcastAddress();
    void ListenBroadcastedAddress();
    void StopNetwork();
    [[nodiscard]] bool announcing() const { return announcing_; }
    [[nodiscard]] bool listening() const { return listening_; }

    /// Announces when due and hands on what was heard.
    void Update(platform::Micros dt);

  private:
    platform::NetworkFactory& factory_;
    std::unique_ptr<platform::DatagramSocket> socket_;
    bool announcing_ = false;
    bool listening_ = false;
    platform::Micros untilNext_ = 0;
};

}  // namespace skyrace::net
