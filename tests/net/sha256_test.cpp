// SHA-256 against the standard test vectors, whole and fed in uneven pieces.
#include "net/sha256.hpp"

#include <gtest/gtest.h>

#include <string>

namespace skyrace::net {
namespace {

// The digest is written as lowercase hex, the form DigestHex gives. The message is a std::string
// so that one case can be built as a million repeated characters.
struct Vector {
    const char* name;
    std::string message;
    const char* digest;
};

class Sha256Vectors : public ::testing::TestWithParam<Vector> {};

TEST_P(Sha256Vectors, GiveTheStandardDigest) {
    const Vector& v = GetParam();
    EXPECT_EQ(DigestHex(Sha256Of(v.message)), v.digest);
    // Pieces of 1, 2, 3, ... bytes cross the 64-byte blocks at every offset.
    Sha256 h;
    std::size_t at = 0;
    // The last piece is cut to what is left: 56 bytes go in as 1 to 10 (55 bytes) and then 1. The
    // empty message skips the loop, which tests Finish without any Update.
    for (std::size_t n = 1; at < v.message.size(); ++n) {
        const std::size_t take = std::min(n, v.message.size() - at);
        h.Update(std::span(reinterpret_cast<const std::uint8_t*>(v.message.data()) + at, take));
        at += take;
    }
    EXPECT_EQ(DigestHex(h.Finish()), v.digest);
}

// The 56-byte message needs a second block, because the padding byte and the 8-byte length no
// longer fit into the first 64.
INSTANTIATE_TEST_SUITE_P(
    Fips180, Sha256Vectors,
    ::testing::Values(
        Vector{"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        Vector{"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        Vector{"TwoBlocks448Bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
               "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        Vector{"MillionA", std::string(1'000'000, 'a'),
               "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::net
