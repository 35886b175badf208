#pragma once
// The fields the game gives its LAN discovery announcement, and the payload: the host device's
// model name as UTF-16 code units, two bytes each, lowest byte first, with no count and no
// terminator. The listener accepts only announcements with the same key, version and
// subversion; the datagram around these fields belongs to the discovery service.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/wire_codec.hpp"

namespace skyrace::net {

inline constexpr std::uint16_t kDiscoveryPort = 25327;
/// Marks this game's announcements; the same in every copy of the game.
inline constexpr std::uint32_t kDiscoveryKey = 0x53'4B'52'43;
inline constexpr int kDiscoveryVersion = 100;
inline constexpr int kDiscoverySubversion = 100;
inline constexpr std::chrono::milliseconds kDiscoveryInterval{500};
/// A payload of this many UTF-16 code units or more makes the discovery service refuse to start.
inline constexpr std::size_t kDiscoveryPayloadLimit = 1024;

/// The payload of a UTF-8 model name: BadText when the name is not valid UTF-8, StringTooLong
/// when it takes kDiscoveryPayloadLimit code units or more.
[[nodiscard]] Result<std::vector<std::uint8_t>> EncodeDiscoveryPayload(std::string_view name);

/// The model name of a received payload: Truncated for an odd byte count, StringTooLong at
/// kDiscoveryPayloadLimit code units or more (no copy of the game sends that), BadText for an
/// unpaired surrogate. Valid payloads round-trip byte for byte.
[[nodiscard]] Result<std::string> DecodeDiscoveryPayload(std::span<const std::uint8_t> payload);

}  // namespace skyrace::net
