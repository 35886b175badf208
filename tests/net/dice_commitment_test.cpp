// Verifiable dice: an honest host's numbers verify against its commitment and revealed seed;
// one changed number, another seed, another commitment or another starting state do not.
#include "net/dice_commitment.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/seeded_random.hpp"

namespace skyrace::net {
namespace {

struct HonestMatch {
    HonestMatch() : commitment(source, start) {
        for (int i = 0; i < 400; ++i)
            numbers.push_back(commitment.dice().Number());
        seed = *ParseDigestHex(commitment.seedHex());
    }
    platform::SeededRandom source{42};
    DiceStart start{{6, 6}, 1};  // two sixes remembered from an earlier match
    DiceCommitment commitment;
    std::vector<int> numbers;
    DiceSeed seed{};
};

TEST(DiceCommitment, HonestNumbersVerifyAndAnyChangeIsFound) {
    HonestMatch m;
    EXPECT_EQ(m.commitment.commitment(), DigestHex(Sha256Of(m.seed)));
    EXPECT_TRUE(VerifyDice(m.seed, m.commitment.commitment(), m.start, m.numbers).verified());

    std::vector<int> changed = m.numbers;
    changed[137] = changed[137] % 6 + 1;
    const DiceVerdict one = VerifyDice(m.seed, m.commitment.commitment(), m.start, changed);
    EXPECT_TRUE(one.commitmentMatches);
    EXPECT_EQ(one.firstWrongNumber, 137);

    DiceSeed otherSeed = m.seed;
    otherSeed[0] ^= 1;
    const DiceVerdict wrongSeed =
        VerifyDice(otherSeed, m.commitment.commitment(), m.start, m.numbers);
    EXPECT_FALSE(wrongSeed.commitmentMatches);
    EXPECT_GE(wrongSeed.firstWrongNumber, 0);

    const std::string otherCommitment = DigestHex(Sha256Of(otherSeed));
    EXPECT_FALSE(VerifyDice(m.seed, otherCommitment, m.start, m.numbers).commitmentMatches);
    EXPECT_FALSE(VerifyDice(m.seed, "not hex", m.start, m.numbers).commitmentMatches);

    // The starting state is replayed too: with the first number remembered twice the dice
    // source draws once more for it (and the host started from two sixes).
    const int first = CommittedStream(m.seed).Uniform(1, 6);
    const DiceStart other = first == 6 ? DiceStart{} : DiceStart{{first, first}, 0};
    const DiceVerdict otherStart = VerifyDice(m.seed, m.commitment.commitment(), other, m.numbers);
    EXPECT_TRUE(otherStart.commitmentMatches);
    EXPECT_GE(otherStart.firstWrongNumber, 0);
}

TEST(DiceCommitment, StreamIsUniformOverTheDiceAndFixedBySeed) {
    const DiceSeed seed{1, 2, 3};
    CommittedStream a(seed), b(seed);
    std::array<int, 6> counts{};
    for (int i = 0; i < 60'000; ++i) {
        const int n = a.Uniform(1, 6);
        ASSERT_EQ(n, b.Uniform(1, 6));
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 6);
        ++counts[static_cast<std::size_t>(n - 1)];
    }
    for (int c : counts) {
        EXPECT_NEAR(c, 10'000, 500);  // more than 5 standard deviations
    }
    EXPECT_EQ(a.Uniform(3, 3), 3);
}

}  // namespace
}  // namespace skyrace::net
