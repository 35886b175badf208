#pragma once
// SHA-256 (FIPS 180-4) of a byte string: the digest behind the dice commitment, where a host
// publishes the hash of its secret seed before any number is drawn from it.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace skyrace::net {

using Sha256Digest = std::array<std::uint8_t, 32>;

/// Hashes bytes fed in pieces; Finish pads the message and gives the digest (once).
class Sha256 {
  public:
    Sha256();
    void Update(std::span<const std::uint8_t> bytes);
    [[nodiscard]] Sha256Digest Finish();

  private:
    void Block(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;  // bytes hashed so far
};

[[nodiscard]] Sha256Digest Sha256Of(std::span<const std::uint8_t> bytes);
[[nodiscard]] Sha256Digest Sha256Of(std::string_view text);

/// Lowercase hex, two digits per byte.
[[nodiscard]] std::string DigestHex(std::span<const std::uint8_t> bytes);

}  // namespace skyrace::net
