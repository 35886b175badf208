/*
 * Converts a device name between UTF-8 and the little-endian UTF-16 bytes of a discovery payload.
 * Both directions apply the same length limit and report failures as a WireError.
 */
#include "net/discovery_payload.hpp"

#include "net/unicode.hpp"

namespace skyrace::net {

namespace {
constexpr std::string_view kPayload = "payload";
}

Result<std::vector<std::uint8_t>> EncodeDiscoveryPayload(std::string_view name) {
    std::vector<std::uint8_t> bytes;
    // Enough for any valid name: one UTF-8 byte gives at most one unit, and a four-byte character
    // gives two.
    bytes.reserve(2 * name.size());
    const bool valid = ForEachUtf16Unit(name, [&](char16_t unit) {
        bytes.push_back(static_cast<std::uint8_t>(unit));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    });
    if (!valid) return WireError{WireErrorKind::BadText, kPayload};
    const std::size_t units = bytes.size() / 2;
    // The limit itself is refused, so the longest payload is 1023 units, or 2046 bytes.
    if (units >= kDiscoveryPayloadLimit) {
        return WireError{WireErrorKind::StringTooLong, kPayload, static_cast<double>(units)};
    }
    return bytes;
}

Result<std::string> DecodeDiscoveryPayload(std::span<const std::uint8_t> payload) {
    if (payload.size() % 2 != 0) return WireError{WireErrorKind::Truncated, kPayload};
    const std::size_t units = payload.size() / 2;
    if (units >= kDiscoveryPayloadLimit) {
        return WireError{WireErrorKind::StringTooLong, kPayload, static_cast<double>(units)};
    }
    // Sized only after the length check, so an overlong payload allocates nothing here.
    std::vector<char16_t> text(units);
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(payload[2 * i] | (payload[2 * i + 1] << 8));
    auto utf8 = Utf16ToUtf8(text);
    if (!utf8) return WireError{WireErrorKind::BadText, kPayload};
    return std::move(*utf8);
}

}  // namespace skyrace::net
