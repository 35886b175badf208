// The bench signature pinned to committed values: the seeded computer-only matches of
// `skyrace bench` still play exactly as they did.
//
// A commit that changes the game's behaviour changes these values. It updates them here and says
// in its message what changed and why; every other commit leaves them alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/bench_signature.hpp"

namespace skyrace::app {
namespace {

struct SignatureCase {
    const char* name;
    std::uint64_t seed;
    int matches;
    const char* signature;  // as `skyrace bench --matches <matches> --seed <seed>` prints it
    bool optimisedOnly;     // too slow for a debug or sanitizer build
};

class BenchSignature : public ::testing::TestWithParam<SignatureCase> {};

TEST_P(BenchSignature, MatchesTheCommittedValue) {
    const SignatureCase& c = GetParam();
#ifndef NDEBUG
    if (c.optimisedOnly) GTEST_SKIP() << c.matches << " matches run in optimised builds only";
#endif
    const BenchRun run = PlayBench(c.matches, c.seed);
    ASSERT_EQ(run.unfinished, -1);
    EXPECT_EQ(HashText(run.signature), c.signature);
}

// The rules and the computer player alone play the same matches to the same end.
TEST_P(BenchSignature, TheRulesAloneGiveTheSameValue) {
    const SignatureCase& c = GetParam();
    const BenchRun run = PlayBench(c.matches, c.seed, BenchEngine::Rules);
    ASSERT_EQ(run.unfinished, -1);
    EXPECT_EQ(HashText(run.signature), c.signature);
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, BenchSignature,
    ::testing::Values(SignatureCase{"TenFromSeed100", 100, 10, "77de453bb22d5f74", false},
                      SignatureCase{"FiveHundredFromSeed100", 100, 500, "00fd70320163ec72", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::app
