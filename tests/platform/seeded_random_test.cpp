#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "platform/seeded_random.hpp"

namespace skyrace::platform {
namespace {

// These numbers are part of the game's behaviour: the same seed must give the same match on
// every machine and in every release. Change them only together with the generator.
TEST(SeededRandom, GivesThePinnedNumbersForASeed) {
    SeededRandom bits(42);
    EXPECT_EQ(bits.NextBits(), 0x15780b2e0c2ec716u);
    EXPECT_EQ(bits.NextBits(), 0x6104d9866d113a7eu);
    EXPECT_EQ(bits.NextBits(), 0xae17533239e499a1u);

    SeededRandom dice(2024);
    std::vector<int> rolls;
    for (int i = 0; i < 12; ++i)
        rolls.push_back(dice.Uniform(1, 6));
    EXPECT_EQ(rolls, (std::vector<int>{5, 4, 6, 6, 4, 2, 1, 5, 2, 5, 5, 4}));

    SeededRandom wide(7);
    EXPECT_EQ(wide.Uniform(INT_MIN, INT_MAX), -822512038);
    EXPECT_EQ(wide.Uniform(INT_MIN, INT_MAX), -817353518);
    EXPECT_EQ(wide.Uniform(INT_MIN, INT_MAX), 355236246);

    SeededRandom zero(0);  // seed 0 is a valid seed like any other
    EXPECT_EQ(zero.NextBits(), 0x99ec5f36cb75f2b4u);
}

// The spans the game draws are reduced as constants; every span gives the numbers of the one
// rule: reject the lowest 2^64 mod span raw draws, then take the residue.
TEST(SeededRandom, EverySpanReducesTheRawBitsTheSameWay) {
    for (std::uint64_t span = 2; span <= 9; ++span) {
        SeededRandom drawn(span * 977);
        SeededRandom raw(span * 977);
        for (int i = 0; i < 2000; ++i) {
            std::uint64_t bits = raw.NextBits();
            while (bits < (0 - span) % span)
                bits = raw.NextBits();
            ASSERT_EQ(drawn.Uniform(1, static_cast<int>(span)), 1 + static_cast<int>(bits % span))
                << "span " << span << " draw " << i;
        }
    }
}

struct Range {
    const char* name;
    int lo;
    int hi;
    friend void PrintTo(const Range& row, std::ostream* out) { *out << row.name; }
};

class SeededRandomRange : public ::testing::TestWithParam<Range> {};

TEST_P(SeededRandomRange, StaysInsideAndReachesBothEnds) {
    const auto [name, lo, hi] = GetParam();
    SeededRandom random(99);
    const long long span = static_cast<long long>(hi) - lo + 1;
    bool sawLo = false;
    bool sawHi = false;
    for (int i = 0; i < 20000; ++i) {
        const int value = random.Uniform(lo, hi);
        ASSERT_GE(value, lo);
        ASSERT_LE(value, hi);
        sawLo |= value == lo;
        sawHi |= value == hi;
    }
    if (span <= 1000) {
        EXPECT_TRUE(sawLo);
        EXPECT_TRUE(sawHi);
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, SeededRandomRange,
                         ::testing::Values(Range{"Die", 1, 6}, Range{"AroundZero", -3, 3},
                                           Range{"Coin", 0, 1}, Range{"Single", 5, 5},
                                           Range{"TopOfInt", INT_MAX - 2, INT_MAX},
                                           Range{"BottomOfInt", INT_MIN, INT_MIN + 2},
                                           Range{"WholeInt", INT_MIN, INT_MAX},
                                           Range{"NonPowerOfTwo", 0, 999}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SeededRandom, ReversedRangeGivesLo) {
    SeededRandom random(1);
    EXPECT_EQ(random.Uniform(6, 1), 6);
    EXPECT_EQ(random.Uniform(INT_MAX, INT_MIN), INT_MAX);
}

// A chi-square test at a 0.1 % level: a fair generator fails it once in a thousand seeds, and
// this seed is fixed, while a biased reduction (a plain modulo of few bits, an off-by-one) fails
// it every time.
TEST(SeededRandom, IsRoughlyUniform) {
    constexpr int kBuckets = 6;
    constexpr int kDraws = 60000;
    SeededRandom random(12345);
    std::array<int, kBuckets> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[random.Uniform(1, 6) - 1];
    const double expected = static_cast<double>(kDraws) / kBuckets;
    double chiSquare = 0;
    for (const int count : counts)
        chiSquare += (count - expected) * (count - expected) / expected;
    EXPECT_LT(chiSquare, 20.52);  // 5 degrees of freedom, p = 0.001

    // The top half of a large range as often as the bottom half.
    int upper = 0;
    for (int i = 0; i < kDraws; ++i)
        upper += random.Uniform(0, 1'500'000'000) > 750'000'000;
    EXPECT_NEAR(upper, kDraws / 2, 4 * 122);  // four standard deviations
}

TEST(ScriptedRandom, PlaysTheQueueClampedThenFallsBackToTheSeed) {
    ScriptedRandom scripted({6, 9, -1, 3, 4}, 77);
    scripted.Push(2);
    EXPECT_EQ(scripted.remaining(), 6u);
    EXPECT_EQ(scripted.Uniform(1, 6), 6);
    EXPECT_EQ(scripted.Uniform(1, 6), 6);  // 9 clamped
    EXPECT_EQ(scripted.Uniform(1, 6), 1);  // -1 clamped
    EXPECT_EQ(scripted.Uniform(5, 1), 5);  // a reversed range still takes a value, and gives lo
    EXPECT_EQ(scripted.Uniform(0, 100), 4);
    EXPECT_EQ(scripted.Uniform(1, 6), 2);
    EXPECT_EQ(scripted.remaining(), 0u);

    SeededRandom reference(77);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(scripted.Uniform(1, 6), reference.Uniform(1, 6));
}

}  // namespace
}  // namespace skyrace::platform
