#pragma once
// Verifiable dice for a network match. Before the play-order roll the host picks a secret seed
// of 32 bytes and publishes its SHA-256 (the commitment) with the starting state of its dice
// source (the two remembered numbers and the ring slot). Its dice source then draws from the
// stream the seed gives: SHA-256 of the seed and a block counter, read 32 bits at a time, ranges
// reduced by rejection so that every value is equally likely. At the end of the match it reveals
// the seed, and every device can check that the seed matches the commitment and that every
// number it received is the one the dice source draws next from that stream and that state.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/roll_dice.hpp"
#include "net/sha256.hpp"
#include "platform/random.hpp"

namespace skyrace::net {

using DiceSeed = std::array<std::uint8_t, 32>;

/// The random stream of a seed: block i is SHA-256(seed, i as 8 bytes big-endian); its bytes
/// are read as big-endian 32-bit words, in order.
class CommittedStream final : public platform::Random {
  public:
    explicit CommittedStream(const DiceSeed& seed) : seed_(seed) {}
    /// Uniform in [lo, hi]: words at or above the largest multiple of the range's size are
    /// thrown away and the next one read. lo when hi <= lo, reading nothing then.
    [[nodiscard]] int Uniform(int lo, int hi) override;

  private:
    [[nodiscard]] std::uint32_t NextWord();

    DiceSeed seed_;
    Sha256Digest block_{};
    std::uint64_t counter_ = 0;
    std::size_t used_ = block_.size();  // bytes of block_ read
};

/// What the dice source remembers before the first number is drawn from the stream.
struct DiceStart {
    std::array<int, 2> oldDiceNumber{0, 0};
    int oldPointer = 0;
    friend bool operator==(const DiceStart&, const DiceStart&) = default;
};

/// The host's side: the seed, its commitment and the dice source that draws from its stream.
class DiceCommitment {
  public:
    /// A seed of 32 bytes drawn from `source`; the dice source goes on from `start` (the state
    /// the host's previous dice source left, so the remembered numbers carry over as usual).
    DiceCommitment(platform::Random& source, DiceStart start);
    DiceCommitment(const DiceCommitment&) = delete;
    DiceCommitment& operator=(const DiceCommitment&) = delete;

    /// SHA-256 of the seed in 64 lowercase hex digits: published before any draw.
    [[nodiscard]] const std::string& commitment() const { return commitment_; }
    [[nodiscard]] const DiceStart& start() const { return start_; }
    /// The seed in 64 lowercase hex digits: revealed when the match is over.
    [[nodiscard]] std::string seedHex() const { return DigestHex(seed_); }
    /// The dice source the host draws every number of the match from.
    [[nodiscard]] core::RollDice& dice() { return dice_; }

  private:
    DiceSeed seed_{};
    std::string commitment_;
    DiceStart start_;
    CommittedStream stream_;
    core::RollDice dice_;
};

/// A device's check once the seed is revealed.
struct DiceVerdict {
    bool commitmentMatches = false;
    /// The first received number that is not the dice source's next one; -1 when none is.
    int firstWrongNumber = -1;
    [[nodiscard]] bool verified() const { return commitmentMatches && firstWrongNumber < 0; }
};

[[nodiscard]] DiceVerdict VerifyDice(const DiceSeed& seed, std::string_view commitment,
                                     const DiceStart& start, std::span<const int> numbers);

/// 64 hex digits (either case) to 32 bytes; nullopt for anything else.
[[nodiscard]] std::optional<DiceSeed> ParseDigestHex(std::string_view hex);

}  // namespace skyrace::net
