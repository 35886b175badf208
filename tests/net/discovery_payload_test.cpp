// The discovery payload: UTF-16LE without count or terminator, the 1024-unit limit on both
// sides, and refusal of what no copy of the game sends.
#include "net/discovery_payload.hpp"

#include <gtest/gtest.h>

#include "net/wire_text.hpp"
#include "tests/net/test_bytes.hpp"

namespace skyrace::net {
namespace {

using testing::Bytes;

TEST(DiscoveryPayloadTest, ModelNameTravelsAsUtf16LowByteFirst) {
    // "Pixel 7" plus a CJK character and one beyond 16 bits (a surrogate pair).
    const std::string name = "Pixel 7 \xE4\xB8\xAD\xF0\x9F\x98\x80";
    const auto bytes = EncodeDiscoveryPayload(name);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(ToHex(bytes.value()),
              "50 00 69 00 78 00 65 00 6C 00 20 00 37 00 20 00 2D 4E 3D D8 00 DE");
    const auto back = DecodeDiscoveryPayload(bytes.value());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), name);
    EXPECT_EQ(EncodeDiscoveryPayload("").value().size(), 0u);
}

TEST(DiscoveryPayloadTest, LimitIsBelow1024CodeUnitsOnBothSides) {
    const std::string longest(kDiscoveryPayloadLimit - 1, 'a');
    ASSERT_TRUE(EncodeDiscoveryPayload(longest).ok());
    const auto tooLong = EncodeDiscoveryPayload(longest + "a");
    ASSERT_FALSE(tooLong.ok());
    EXPECT_EQ(tooLong.error().Describe(), "payload of 1024 characters too long");
    // Units, not code points: 512 characters beyond 16 bits are 1024 units.
    std::string pairs;
    for (int i = 0; i < 512; ++i)
        pairs += "\xF0\x9F\x98\x80";
    EXPECT_EQ(EncodeDiscoveryPayload(pairs).error().kind, WireErrorKind::StringTooLong);

    const std::vector<std::uint8_t> received(2 * kDiscoveryPayloadLimit, 0x41);
    EXPECT_EQ(DecodeDiscoveryPayload(received).error().kind, WireErrorKind::StringTooLong);
}

TEST(DiscoveryPayloadTest, RefusesWhatIsNotText) {
    EXPECT_EQ(DecodeDiscoveryPayload(Bytes("41 00 42")).error().kind, WireErrorKind::Truncated);
    EXPECT_EQ(DecodeDiscoveryPayload(Bytes("3D D8 41 00")).error().kind, WireErrorKind::BadText);
    EXPECT_EQ(DecodeDiscoveryPayload(Bytes("00 DE")).error().kind, WireErrorKind::BadText);
    EXPECT_EQ(EncodeDiscoveryPayload("\xC3(").error().kind, WireErrorKind::BadText);
    EXPECT_EQ(EncodeDiscoveryPayload("\xED\xA0\x80").error().kind, WireErrorKind::BadText);
}

}  // namespace
}  // namespace skyrace::net
