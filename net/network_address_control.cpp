/*
 * Announces a host's room by datagram and, on a searching device, turns what it hears back into
 * names. Either start method first stops what ran before, so the one socket serves one role at a
 * time. From then on the work happens in Update, which has to be called repeatedly with the
 * elapsed time. The encoder and decoder mirror each other and take their key, version and
 * subversion from the same settings.
 */
#include "net/network_address_control.hpp"

#include "net/discovery_payload.hpp"
#include "net/wire_codec.hpp"

namespace skyrace::net {

namespace {
constexpr std::size_t kAnnouncementHeader = 8;
}

// Version and subversion are written as 16 bits, while the decoder compares with the full int, so
// both must lie in 0 to 65535.
std::optional<std::vector<std::uint8_t>> EncodeAnnouncement(std::uint32_t key, int version,
                                                            int subversion,
                                                            const std::string& name) {
    auto payload = EncodeDiscoveryPayload(name);
    if (!payload.ok()) return std::nullopt;
    WireWriter w;
    // Lowest byte first: key 0x01020304 goes out as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        w.WriteByte(static_cast<std::uint8_t>(key >> (8 * i)));
    w.WriteUInt16(static_cast<std::uint16_t>(version));
    w.WriteUInt16(static_cast<std::uint16_t>(subversion));
    auto& bytes = w.bytes();
    bytes.insert(bytes.end(), payload.value().begin(), payload.value().end());
    return std::move(bytes);
}

std::optional<std::string> DecodeAnnouncement(std::span<const std::uint8_t> bytes,
                                              std::uint32_t key, int version, int subversion) {
    // Tested up front because the reads below are not checked one by one.
    if (bytes.size() < kAnnouncementHeader) return std::nullopt;
    WireReader r(bytes);
    std::uint32_t k = 0;
    for (int i = 0; i < 4; ++i)
        k |= static_cast<std::uint32_t>(r.ReadByte()) << (8 * i);
    const int v = r.ReadUInt16();
    const int s = r.ReadUInt16();
    if (k != key || v != version || s != subversion) return std::nullopt;
    auto name = DecodeDiscoveryPayload(r.rest());
    if (!name.ok()) return std::nullopt;
    return name.value();
}

NetworkAddressControl::NetworkAddressControl(platform::NetworkFactory& factory)
    : broadcastPort(kDiscoveryPort),
      broadcastKey(kDiscoveryKey),
      broadcastVersion(kDiscoveryVersion),
      broadcastSubVersion(kDiscoverySubversion),
      broadcastInterval(
          std::chrono::duration_cast<std::chrono::microseconds>(kDiscoveryInterval).count()),
      factory_(factory) {}

NetworkAddressControl::~NetworkAddressControl() {
    StopNetwork();
}

bool NetworkAddressControl::isPortAvailable() {
    // The text is tried first, as a name that cannot be encoded would not go out. A socket already
    // open is proof enough; otherwise a probe opens on port 0, as BroadcastAddress does, and is
    // closed again.
    if (!EncodeAnnouncement(broadcastKey, broadcastVersion, broadcastSubVersion, broadcastData))
        return false;
    if (socket_) return true;
    auto probe = factory_.MakeDatagramSocket();
    std::string error;
    const bool ok = probe->Open(0, error);
    probe->Close();
    return ok;
}

void NetworkAddressControl::BroadcastAddress() {
    StopNetwork();
    socket_ = factory_.MakeDatagramSocket();
    std::string error;
    if (!socket_->Open(0, error)) {
        socket_.reset();
        return;
    }
    announcing_ = true;
    untilNext_ = 0;
}

void NetworkAddressControl::ListenBroadcastedAddress() {
    StopNetwork();
    socket_ = factory_.MakeDatagramSocket();
    std::string error;
    // A listener needs the agreed port itself, whereas an announcer passes port 0 and lets the
    // system choose.
    if (!socket_->Open(broadcastPort, error)) {
        socket_.reset();
        return;
    }
    listening_ = true;
}

void NetworkAddressControl::StopNetwork() {
    if (socket_) socket_->Close();
    socket_.reset();
    announcing_ = false;
    listening_ = false;
}

void NetworkAddressControl::Update(platform::Micros dt) {
    if (!socket_) return;
    if (announcing_) {
        untilNext_ -= dt;
        if (untilNext_ <= 0) {
            // Adding the interval keeps the rhythm: with 500000, a timer of 100000 less 120000
            // gives -20000, then 480000. After a long stall the sum is still not positive and the
            // timer restarts at a full interval, so one announcement goes out, not a burst.
            untilNext_ += broadcastInterval;
            if (untilNext_ <= 0) untilNext_ = broadcastInterval;
            const auto datagram = EncodeAnnouncement(broadcastKey, broadcastVersion,
                                                     broadcastSubVersion, broadcastData);
            const std::vector<std::string> targets =
                broadcastTargets.empty() ? factory_.BroadcastTargets() : broadcastTargets;
            for (const std::string& t : targets) {
                if (datagram) (void)socket_->SendTo(t, broadcastPort, *datagram);
            }
        }
    }
    if (listening_) {
        std::vector<platform::Datagram> heard;
        socket_->Receive(heard);
        for (const auto& d : heard) {
            auto name =
                DecodeAnnouncement(d.bytes, broadcastKey, broadcastVersion, broadcastSubVersion);
            if (name && foundBattleDetail) foundBattleDetail(d.address, *name);
        }
    }
}

}  // namespace skyrace::net
