// Replays every input kept in fuzz/corpus/ (the seeds and any crash the fuzzers once found)
// through the fuzz targets' checks, so a fixed fault stays fixed in the ordinary test run.
#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_checks.hpp"

namespace {

namespace fs = std::filesystem;

using Check = bool (*)(std::span<const std::uint8_t>);

// Ties a directory name under fuzz/corpus to the check its files must pass. The test walks that
// directory, reads each file whole and hands the bytes to the check, which returns true for a
// pass. The path starts from SKYRACE_SOURCE_DIR, so the result does not depend on the working
// directory.
struct CorpusCase {
    const char* target;
    Check check;
};

void PrintTo(const CorpusCase& c, std::ostream* os) {
    *os << c.target;
}

class FuzzCorpusTest : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(FuzzCorpusTest, EveryKeptInputPassesItsCheck) {
    const fs::path dir = fs::path(SKYRACE_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().target;
    // Stops here if the directory is missing, since directory_iterator would throw on it.
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    int inputs = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The empty braces make the end-of-stream iterator, so the vector takes the file up to its
        // end.
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(GetParam().check(bytes)) << entry.path();
        ++inputs;
    }
    // An empty directory would skip the loop and pass without checking anything.
    EXPECT_GT(inputs, 0);
}

// The string must match the directory name, not the function: match_state runs CheckMatchOrders.
INSTANTIATE_TEST_SUITE_P(
    Targets, FuzzCorpusTest,
    ::testing::Values(CorpusCase{"wire_message", &skyrace::fuzz::CheckWireMessage},
                      CorpusCase{"sync_state", &skyrace::fuzz::CheckSyncState},
                      CorpusCase{"discovery_payload", &skyrace::fuzz::CheckDiscoveryPayload},
                      CorpusCase{"match_state", &skyrace::fuzz::CheckMatchOrders},
                      CorpusCase{"match_record", &skyrace::fuzz::CheckMatchRecord},
                      CorpusCase{"saved_match", &skyrace::fuzz::CheckStoredMatch},
                      CorpusCase{"layer_bytes", &skyrace::fuzz::CheckLayerBytes}),
    [](const auto& info) { return std::string(info.param.target); });

}  // namespace
