/*
 * Draws dice numbers from a stream of hashes and replays them later to check them. NextWord
 * supplies 32-bit words, Uniform turns them into numbers in a range, and the dice source draws
 * through that. DiceCommitment and VerifyDice both build this chain from a seed and a starting
 * state, so equal inputs give equal numbers.
 */
#include "net/dice_commitment.hpp"

namespace skyrace::net {

namespace {

void StartAt(core::RollDice& dice, const DiceStart& start) {
    dice.oldDiceNumber = start.oldDiceNumber;
    dice.oldPointer = start.oldPointer;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::uint32_t CommittedStream::NextWord() {
    // A 32-byte digest lasts for eight words. used_ starts at the block's size, so the first call
    // also lands here and hashes counter 0.
    if (used_ == block_.size()) {
        std::array<std::uint8_t, 8> count{};
        for (std::size_t i = 0; i < count.size(); ++i)
            count[i] = static_cast<std::uint8_t>(counter_ >> (56 - 8 * i));
        ++counter_;
        Sha256 h;
        h.Update(seed_);
        h.Update(count);
        block_ = h.Finish();
        used_ = 0;
    }
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word = word << 8 | block_[used_++];
    return word;
}

int CommittedStream::Uniform(int lo, int hi) {
    if (hi <= lo) return lo;
    // The subtraction wraps in 64 bits, so a negative lo works: -2 to 3 gives 6.
    const std::uint64_t size = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    // For a size of 6 the limit is 4294967292, so the last four word values are redrawn; keeping
    // them would favour the low remainders.
    const std::uint64_t limit = (std::uint64_t{1} << 32) / size * size;
    for (;;) {
        const std::uint64_t w = NextWord();
        if (w < limit) return static_cast<int>(lo + static_cast<std::int64_t>(w % size));
    }
}

DiceCommitment::DiceCommitment(platform::Random& source, DiceStart start)
    : seed_([&source] {
          DiceSeed seed{};
          for (std::uint8_t& b : seed)
              b = static_cast<std::uint8_t>(source.Uniform(0, 255));
          return seed;
      }()),
      commitment_(DigestHex(Sha256Of(seed_))),
      start_(start),
      stream_(seed_),
      dice_(stream_) {
    StartAt(dice_, start_);
}

DiceVerdict VerifyDice(const DiceSeed& seed, std::string_view commitment, const DiceStart& start,
                       std::span<const int> numbers) {
    DiceVerdict verdict;
    const std::optional<DiceSeed> committed = ParseDigestHex(commitment);
    verdict.commitmentMatches = committed && *committed == Sha256Of(seed);
    CommittedStream stream(seed);
    core::RollDice dice(stream);
    StartAt(dice, start);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // Number() moves the dice source on, so numbers must hold the draws in order from the
        // first one. An empty span leaves firstWrongNumber at -1.
        if (dice.Number() != numbers[i]) {
            verdict.firstWrongNumber = static_cast<int>(i);
            break;
        }
    }
    return verdict;
}

std::optional<DiceSeed> ParseDigestHex(std::string_view hex) {
    DiceSeed bytes{};
    if (hex.size() != bytes.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = HexValue(hex[2 * i]);
        const int low = HexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return bytes;
}

}  // namespace skyrace::net
