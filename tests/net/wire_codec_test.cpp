// Value encodings: the packed form at every boundary, signed values, bools, floats, the
// string limit on both sides and the strict UTF-8 of strings.
#include "net/wire_codec.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/net/test_bytes.hpp"

namespace skyrace::net {
namespace {

using testing::Bytes;

// A value and its one expected encoding, which the test uses in both directions.
struct PackedCase {
    const char* name;
    std::uint32_t value;
    const char* hex;
};

void PrintTo(const PackedCase& c, std::ostream* os) {
    *os << c.name;
}

class PackedTest : public ::testing::TestWithParam<PackedCase> {};

// The first byte decides the length. Up to 240 it is the value itself; F1 to F8 take one more
// byte, F9 two, FA three and FB four.
TEST_P(PackedTest, WritesReadsAndRefusesEveryShorterPrefix) {
    const auto& c = GetParam();
    const auto bytes = Bytes(c.hex);
    WireWriter w;
    w.WritePacked(c.value);
    EXPECT_EQ(w.bytes(), bytes);

    WireReader r(bytes);
    EXPECT_EQ(r.ReadPacked(), c.value);
    // Finish reports leftover bytes, so this shows that reading used exactly as many bytes as
    // writing produced.
    EXPECT_EQ(r.Finish(), std::nullopt);

    // Starts with the empty prefix and stops one byte short of the full form, so the FB cases are
    // cut in five places.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        WireReader cut(std::span<const std::uint8_t>(bytes).first(n));
        // A failed read also returns 0, which is a valid value as well, so a caller has to look at
        // error() to tell the two apart.
        EXPECT_EQ(cut.ReadPacked(), 0u);
        ASSERT_TRUE(cut.error().has_value()) << n;
        EXPECT_EQ(cut.error()->kind, WireErrorKind::Truncated);
    }
}

// Two bytes mean 240 + 256 * (first - F1) + second: F1 01 gives 241 and F8 FF gives 240 + 1792 +
// 255 = 2287. Three bytes count on from 2288. From FA on the value itself follows, low byte first:
// F0 08 01 is 0x0108F0 = 67824.
INSTANTIATE_TEST_SUITE_P(
    Boundaries, PackedTest,
    ::testing::Values(PackedCase{"zero", 0, "00"}, PackedCase{"one_byte_max", 240, "F0"},
                      PackedCase{"two_byte_min", 241, "F1 01"},
                      PackedCase{"two_byte_max", 2287, "F8 FF"},
                      PackedCase{"three_byte_min", 2288, "F9 00 00"},
                      PackedCase{"three_byte_max", 2288 + 65535, "F9 FF FF"},
                      PackedCase{"four_byte_min", 2288 + 65536, "FA F0 08 01"},
                      PackedCase{"four_byte_max", 16777215, "FA FF FF FF"},
                      PackedCase{"five_byte_min", 16777216, "FB 00 00 00 01"},
                      PackedCase{"five_byte_max", 0xFFFFFFFF, "FB FF FF FF FF"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WireCodecTest, SignedMinusOneTravelsAsFiveBytesAndComesBack) {
    WireWriter w;
    w.WriteSigned(-1);
    // The sign is not folded in: -1 is packed as the unsigned value 0xFFFFFFFF, so a small
    // negative number takes the longest form.
    EXPECT_EQ(w.bytes(), Bytes("FB FF FF FF FF"));
    WireReader r(w.bytes());
    EXPECT_EQ(r.ReadSigned(), -1);
}

TEST(WireCodecTest, OnlyTheByteOneReadsAsTrue) {
    // 02 and FF read as false without an error, since Finish finds nothing wrong at the end.
    const auto bytes = Bytes("01 00 02 FF");
    WireReader r(bytes);
    EXPECT_TRUE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_FALSE(r.ReadBool());
    EXPECT_EQ(r.Finish(), std::nullopt);
}

TEST(WireCodecTest, FloatsAndSixteenBitValuesAreLittleEndian) {
    WireWriter w;
    w.WriteFloat(1.0f);
    w.WriteUInt16(0x1234);
    // 1.0f has the bit pattern 0x3F800000 and is sent low byte first, as 0x1234 is. Neither uses
    // the packed form.
    EXPECT_EQ(w.bytes(), Bytes("00 00 80 3F 34 12"));
    WireReader r(w.bytes());
    EXPECT_EQ(r.ReadFloat(), 1.0f);
    EXPECT_EQ(r.ReadUInt16(), 0x1234);
}

TEST(WireCodecTest, StringLimitHoldsOnBothSides) {
    // The limit is exclusive, so one byte less is the longest string that passes.
    const std::string longest(kStringLimit - 1, 'x');
    WireWriter ok;
    ok.WriteString(longest);
    ASSERT_TRUE(ok.ok());
    WireReader back(ok.bytes());
    EXPECT_EQ(back.ReadString(), longest);

    WireWriter refused;
    // A byte written beforehand shows that the refusal removes nothing written earlier and adds no
    // count either.
    refused.WriteByte(7);
    refused.WriteString(std::string(kStringLimit, 'x'));
    EXPECT_EQ(refused.bytes(), Bytes("07"));  // nothing of the string was written
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error()->kind, WireErrorKind::StringTooLong);
    // A writer that has failed hands out no bytes, so a half-written message cannot be taken for a
    // finished one.
    EXPECT_FALSE(std::move(refused).Take().ok());

    // The count alone decides, even when that many bytes follow.
    std::vector<std::uint8_t> big = Bytes("00 80");
    // The count 00 80 is 0x8000 = 32768, low byte first.
    big.resize(2 + kStringLimit, 'x');
    WireReader r(big);
    EXPECT_EQ(r.ReadString(), "");
    ASSERT_TRUE(r.error().has_value());
    EXPECT_EQ(r.error()->kind, WireErrorKind::StringTooLong);
    EXPECT_EQ(r.error()->Describe(), "string count 32768 too large");
}

TEST(WireCodecTest, ShortStringAndAfterwardsEverythingIsTruncated) {
    // The count says five but three bytes follow. The reader returns an empty string and not the
    // part that was there.
    const auto bytes = Bytes("05 00 41 42 43");
    WireReader r(bytes);
    EXPECT_EQ(r.ReadString(), "");
    ASSERT_TRUE(r.error().has_value());
    EXPECT_EQ(r.error()->kind, WireErrorKind::Truncated);
    // The first failure sticks; nothing is read past it.
    EXPECT_EQ(r.ReadByte(), 0);
    EXPECT_EQ(r.error()->kind, WireErrorKind::Truncated);
}

// An empty string still takes its two count bytes, and reading it is no error, unlike the empty
// result of a failed read.
TEST(WireCodecTest, EmptyStringIsCountZero) {
    WireWriter w;
    w.WriteString("");
    EXPECT_EQ(w.bytes(), Bytes("00 00"));
    WireReader r(w.bytes());
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.Finish(), std::nullopt);
}

struct Utf8Case {
    const char* name;
    const char* hex;  // the string's bytes, without the count
    bool valid;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
    *os << c.name;
}

class StringUtf8Test : public ::testing::TestWithParam<Utf8Case> {};

// Strings are UTF-8 on the wire: the reader takes exactly the strict form and refuses every
// other byte sequence, whatever its count says.
TEST_P(StringUtf8Test, ReaderTakesOnlyStrictUtf8) {
    const auto& c = GetParam();
    const auto text = Bytes(c.hex);
    // The count's high byte is fixed at 0, so a case must stay below 256 bytes.
    std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(text.size()), 0};
    bytes.insert(bytes.end(), text.begin(), text.end());
    WireReader r(bytes);
    const std::string s = r.ReadString();
    if (c.valid) {
        EXPECT_EQ(s, std::string(text.begin(), text.end()));
        EXPECT_EQ(r.Finish(), std::nullopt);
        return;
    }
    // The reader gives out nothing of a bad string, not even a valid beginning such as the 41 in
    // "41 80".
    EXPECT_EQ(s, "");
    ASSERT_TRUE(r.error().has_value());
    EXPECT_EQ(r.error()->kind, WireErrorKind::BadText);
    EXPECT_EQ(r.error()->Describe(), "string is not valid UTF-8");
}

// C0 AF and E0 80 AF are longer spellings of 2F, ED A0 80 would be the surrogate D800, and F4 90
// 80 80 would be 0x110000, one past the highest code point F4 8F BF BF. E9 opens a three-byte
// character that never comes.
INSTANTIATE_TEST_SUITE_P(
    Strings, StringUtf8Test,
    ::testing::Values(
        Utf8Case{"Ascii", "41 42", true}, Utf8Case{"TwoBytes", "C3 A9", true},
        Utf8Case{"ThreeBytes", "E2 82 AC", true}, Utf8Case{"FourBytes", "F0 9F 98 80", true},
        Utf8Case{"HighestCodePoint", "F4 8F BF BF", true},
        Utf8Case{"ControlCharactersAreText", "00 0A 1B 7F C2 9B", true},
        Utf8Case{"LoneContinuation", "41 80", false}, Utf8Case{"OverlongSlash", "C0 AF", false},
        Utf8Case{"OverlongThreeBytes", "E0 80 AF", false}, Utf8Case{"Surrogate", "ED A0 80", false},
        Utf8Case{"AboveTheHighest", "F4 90 80 80", false}, Utf8Case{"ByteFF", "FF", false},
        Utf8Case{"CutAtTheEnd", "41 E2 82", false}, Utf8Case{"Latin1", "63 61 66 E9", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::net
