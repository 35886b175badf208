// Game message frames: the known vectors byte for byte, every id against its text, and every
// way a frame from a peer can be wrong, at the step (decode or validate) that must catch it.
#include "net/wire_messages.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

#include "net/wire_text.hpp"
#include "tests/net/test_bytes.hpp"

namespace skyrace::net {
namespace {

using testing::Bytes;

// One message in its three forms: the structure, the frame as hex and the text line. The target is
// needed because the frame carries no class, only a net id.
struct VectorCase {
    const char* name;
    TargetClass target;
    GameMessage message;
    const char* hex;
    const char* line;
};

void PrintTo(const VectorCase& c, std::ostream* os) {
    *os << c.name;
}

class WireVectorTest : public ::testing::TestWithParam<VectorCase> {};

// Checks both directions against the written hex and not against each other, so an error made
// alike in encoding and decoding still shows.
TEST_P(WireVectorTest, RoundTripsByteForByteAndDescribesItsFields) {
    const auto& c = GetParam();
    // A frame is a two-byte length of what follows the header, a two-byte kind (5 for commands, 2
    // for remote calls), the packed id, the packed net id and then the arguments. In
    // CmdPlayerTouched the length 9 covers five id bytes, one net id byte and three arguments.
    const auto bytes = Bytes(c.hex);
    const auto encoded = EncodeMessage(c.message);
    ASSERT_TRUE(encoded.ok()) << encoded.error().Describe();
    // Compared as hex text, so a failure prints in the same notation as the table.
    EXPECT_EQ(ToHex(encoded.value()), ToHex(bytes));

    const auto decoded = DecodeMessage(bytes, c.target);
    ASSERT_TRUE(decoded.ok()) << decoded.error().Describe();
    EXPECT_EQ(decoded.value(), c.message);
    // Decoding does not check value ranges, so a known good frame has to pass this second step as
    // well.
    EXPECT_EQ(Validate(decoded.value().call), std::nullopt);
    EXPECT_EQ(Describe(decoded.value()), c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Known, WireVectorTest,
    ::testing::Values(
        VectorCase{"CmdPlayerTouched", TargetClass::NetPlayerData,
                   GameMessage{3, CmdPlayerTouched{{2, 31, true}}},
                   "09 00 05 00 FB 15 CA 03 13 03 02 1F 01",
                   "CmdPlayerTouched netId=3 playerColor=2 touchedNumber=31 isManualAction=true"},
        VectorCase{"RpcUpdateDiceNumber", TargetClass::NetPlayerManager,
                   GameMessage{1, RpcUpdateDiceNumber{6}}, "07 00 02 00 FB BE 72 F4 F2 01 06",
                   "RpcUpdateDiceNumber netId=1 number=6"},
        VectorCase{"RpcShowMessageWithControlCharacters", TargetClass::NetPlayerManager,
                   GameMessage{1, RpcShowMessage{"a\x1B[31m\\\xC2\x9B\xC3\xA9\x7F", 2.0f}},
                   "18 00 02 00 FB E5 53 04 44 01 0C 00 61 1B 5B 33 31 6D 5C C2 9B C3 A9 7F 00 00 "
                   "00 40",
                   "RpcShowMessage netId=1 text=a\\u001B[31m\\\\\\u009B\xC3\xA9\\u007F "
                   "displaytime=2"},
        VectorCase{"RpcShowMessage", TargetClass::NetPlayerManager,
                   GameMessage{1, RpcShowMessage{"Timeout", 1.0f}},
                   "13 00 02 00 FB E5 53 04 44 01 07 00 54 69 6D 65 6F 75 74 00 00 80 3F",
                   "RpcShowMessage netId=1 text=Timeout displaytime=1"},
        VectorCase{"RpcPlayerTouchedNoPiece", TargetClass::NetPlayerManager,
                   GameMessage{1, RpcPlayerTouched{{0, -1, false}}},
                   "0D 00 02 00 FB D8 C8 CA 2A 01 00 FB FF FF FF FF 00",
                   "RpcPlayerTouched netId=1 playerColor=0 touchedNumber=-1 isManualAction=false"},
        VectorCase{"CmdUpdatePlayerNameEmpty", TargetClass::GameRoomData,
                   GameMessage{2, CmdUpdatePlayerName{""}}, "08 00 05 00 FB 6C FC 80 47 02 00 00",
                   "CmdUpdatePlayerName netId=2 nameOfPlayer="},
        VectorCase{"CmdAllClientReadyLargeNetId", TargetClass::NetPlayerData,
                   GameMessage{300, CmdAllClientReady{}}, "07 00 05 00 FB 1F 2B DD 23 F1 3C",
                   "CmdAllClientReady netId=300"},
        VectorCase{"CmdTurnDigest", TargetClass::NetPlayerData,
                   GameMessage{3, CmdTurnDigest{12,
                                                -1,
                                                0x12345678,
                                                {80, 80, 80, 80, 81, 81, 81, 81, 5, 82, 82, 82, 83,
                                                 83, 83, 83}}},
                   "21 00 05 00 FB 89 AB 70 09 03 0C FB FF FF FF FF FB 78 56 34 12 50 50 50 50 51 "
                   "51 51 51 05 52 52 52 53 53 53 53",
                   "CmdTurnDigest netId=3 turn=12 hashHigh=-1 hashLow=305419896 cell0=80 cell1=80 "
                   "cell2=80 cell3=80 cell4=81 cell5=81 cell6=81 cell7=81 cell8=5 cell9=82 "
                   "cell10=82 cell11=82 cell12=83 cell13=83 cell14=83 cell15=83"},
        VectorCase{"RpcDesync", TargetClass::NetPlayerManager, GameMessage{1, RpcDesync{12, 2, 4}},
                   "09 00 02 00 FB 21 2C BC 4C 01 0C 02 04",
                   "RpcDesync netId=1 turn=12 seat=2 piece=4"},
        VectorCase{
            "RpcDiceCommitment", TargetClass::NetPlayerManager,
            GameMessage{
                1,
                RpcDiceCommitment{
                    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", 6, 6, 1}},
            "4B 00 02 00 FB A1 66 3F B3 01 40 00 62 61 37 38 31 36 62 66 38 66 30 31 63 66 65 61 "
            "34 31 34 31 34 30 64 65 35 64 61 65 32 32 32 33 62 30 30 33 36 31 61 33 39 36 31 37 "
            "37 61 39 63 62 34 31 30 66 66 36 31 66 32 30 30 31 35 61 64 06 06 01",
            "RpcDiceCommitment netId=1 "
            "commitment=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad "
            "oldDice0=6 oldDice1=6 oldPointer=1"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Ids --------------------------------------------------------------------------------------

struct IdCase {
    // Class, Cmd or Rpc, and method, joined by colons. The id depends on this exact text, so
    // renaming a class or method changes what goes over the wire.
    const char* text;
    std::uint32_t id;
};

class WireIdTest : public ::testing::TestWithParam<IdCase> {};

// Ties three things together: the written id, the hash of the text and the entry in the call
// table. A change to one of them alone fails here.
TEST_P(WireIdTest, IdIsTheHashOfItsTextAndTheCallCarriesIt) {
    const auto& c = GetParam();
    EXPECT_EQ(HashText(c.text), c.id);
    const std::string_view text = c.text;
    // The method is what follows the last colon, and the call is looked up by that name alone.
    const auto method = text.substr(text.rfind(':') + 1);
    const auto call = CallNamed(method);
    ASSERT_TRUE(call.has_value()) << method;
    const CallInfo& info = InfoOf(*call);
    EXPECT_EQ(info.id, c.id);
    // The text is rebuilt from the table's class, kind and method. This catches an entry with the
    // right id under the wrong class or kind, which the comparison of ids would miss.
    const std::string expected_text = std::string(ClassName(info.target)) +
                                      (info.kind == MessageKind::Command ? ":Cmd:" : ":Rpc:") +
                                      std::string(info.method);
    EXPECT_EQ(expected_text, text);
}

INSTANTIATE_TEST_SUITE_P(
    AllCalls, WireIdTest,
    ::testing::Values(IdCase{"NetPlayerData:Cmd:CmdAllClientReady", 0x23DD2B1F},
                      IdCase{"NetPlayerData:Cmd:CmdPlayerColor", 0xB7B0F31A},
                      IdCase{"NetPlayerData:Cmd:CmdReadyForNextAction", 0xAB3116B7},
                      IdCase{"NetPlayerData:Cmd:CmdStopRollingDice", 0xA0748842},
                      IdCase{"NetPlayerData:Cmd:CmdPlayerTouched", 0x1303CA15},
                      IdCase{"NetPlayerData:Cmd:CmdPlayerSelectHowManyChess", 0xFDF5A636},
                      IdCase{"NetPlayerData:Cmd:CmdPlayerConfirmMovement", 0x53D85686},
                      IdCase{"GameRoomData:Cmd:CmdUpdatePlayerName", 0x4780FC6C},
                      IdCase{"NetPlayerManager:Rpc:RpcShowMessage", 0x440453E5},
                      IdCase{"NetPlayerManager:Rpc:RpcReceiveIntParameter", 0xFB53F598},
                      IdCase{"NetPlayerManager:Rpc:RpcReceiveBoolParameter", 0x7192A681},
                      IdCase{"NetPlayerManager:Rpc:RpcUpdateReceivedParameter", 0x7044F61A},
                      IdCase{"NetPlayerManager:Rpc:RpcSetupLocalPlayerColor", 0x8FD72D0F},
                      IdCase{"NetPlayerManager:Rpc:RpcUpdateDiceNumber", 0xF2F472BE},
                      IdCase{"NetPlayerManager:Rpc:RpcReadyForNextAction", 0x3AD9D9D4},
                      IdCase{"NetPlayerManager:Rpc:RpcStopRollingDice", 0xE276E245},
                      IdCase{"NetPlayerManager:Rpc:RpcPlayerTouched", 0x2ACAC8D8},
                      IdCase{"NetPlayerManager:Rpc:RpcPlayerSelectHowManyChess", 0x8CD4DF93},
                      IdCase{"NetPlayerManager:Rpc:RpcPlayerConfirmMovement", 0x1BE1E249},
                      IdCase{"NetPlayerData:Cmd:CmdTurnDigest", 0x0970AB89},
                      IdCase{"NetPlayerManager:Rpc:RpcDesync", 0x4CBC2C21},
                      IdCase{"NetPlayerManager:Rpc:RpcDiceCommitment", 0xB33F66A1},
                      IdCase{"NetPlayerManager:Rpc:RpcDiceReveal", 0x7E252959}),
    [](const auto& info) {
        // Test names may not contain colons, so only the method part is used. That works as long
        // as no two calls share a method name.
        const std::string_view text = info.param.text;
        return std::string(text.substr(text.rfind(':') + 1));
    });

TEST(WireIdTest, TableHoldsEveryCallOnceAndHashesUtf16Units) {
    // The table of ids above has 23 rows too; a new call needs a row there and a new count here.
    EXPECT_EQ(AllCalls().size(), 23u);
    // A code point beyond 16 bits counts as its two surrogate units.
    EXPECT_EQ(HashText("\xF0\x9F\x98\x80"), 0xD83Du * 31u + 0xDE00u);
    // C3 opens a two-byte character that is cut off. Text that is not valid UTF-8 has no hash, so
    // the result is nullopt and not some number.
    EXPECT_EQ(HashText("\xC3"), std::nullopt);
}

// ---- Bad frames -------------------------------------------------------------------------------

enum class Step { Decode, Validate };

// A frame, the step that must refuse it, and the kind and wording of the error. For a value error
// the frame itself must decode, which the test checks first.
struct BadCase {
    const char* name;
    const char* hex;
    TargetClass target;
    Step step;
    WireErrorKind kind;
    const char* reason;
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class WireBadInputTest : public ::testing::TestWithParam<BadCase> {};

// The step is part of the expectation: a range error that decoding already caught would fail the
// case, and so would a broken frame that got as far as Validate.
TEST_P(WireBadInputTest, IsRefusedWithItsReason) {
    const auto& c = GetParam();
    const auto decoded = DecodeMessage(Bytes(c.hex), c.target);
    if (c.step == Step::Decode) {
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().kind, c.kind);
        EXPECT_EQ(decoded.error().Describe(), c.reason);
        // A refused frame holds no message, so the test must leave before it touches
        // decoded.value().
        return;
    }
    ASSERT_TRUE(decoded.ok()) << decoded.error().Describe();
    // Validate gets the call without the frame, so it can judge the arguments but not the length,
    // the kind or the net id.
    const auto bad = Validate(decoded.value().call);
    ASSERT_TRUE(bad.has_value());
    EXPECT_EQ(bad->kind, c.kind);
    // The full text is compared because it names the field, the value and the allowed range, which
    // the kind alone does not.
    EXPECT_EQ(bad->Describe(), c.reason);
}

// Short names for the table below. The target decides which ids are known, so it belongs to each
// case as much as the bytes do.
constexpr auto kPlayer = TargetClass::NetPlayerData;
constexpr auto kHub = TargetClass::NetPlayerManager;
constexpr auto kTruncated = WireErrorKind::Truncated;
constexpr auto kRange = WireErrorKind::OutOfRange;

// Cut frames such as IdCut carry a length that fits the shortened bytes, so the length check
// passes and the missing data is what fails. TrailingBytes likewise counts its two extra bytes in
// the length. RoomCommandOnMatchPlayer has a real id, but one of another class. 54 is cell 84, one
// past the last. 00 00 C0 7F is a NaN, for which any comparison with < or > is false, so the range
// check must not rely on the value being below or above a bound.
INSTANTIATE_TEST_SUITE_P(
    Table, WireBadInputTest,
    ::testing::Values(
        BadCase{"Empty", "", kPlayer, Step::Decode, kTruncated, "truncated"},
        BadCase{"HeaderCut", "09 00 05", kPlayer, Step::Decode, kTruncated, "truncated"},
        BadCase{"IdCut", "03 00 05 00 FB 15 CA", kPlayer, Step::Decode, kTruncated, "truncated"},
        BadCase{"ArgumentCut", "08 00 05 00 FB 15 CA 03 13 03 02 1F", kPlayer, Step::Decode,
                kTruncated, "truncated"},
        BadCase{"StringCut", "0B 00 02 00 FB E5 53 04 44 01 07 00 54 69 6D", kHub, Step::Decode,
                kTruncated, "truncated"},
        BadCase{"LengthSaysMore", "0A 00 05 00 FB 15 CA 03 13 03 02 1F 01", kPlayer, Step::Decode,
                WireErrorKind::LengthMismatch,
                "length field 10 disagrees with 9 bytes after the header"},
        BadCase{"LengthSaysLess", "08 00 05 00 FB 15 CA 03 13 03 02 1F 01", kPlayer, Step::Decode,
                WireErrorKind::LengthMismatch,
                "length field 8 disagrees with 9 bytes after the header"},
        BadCase{"UnknownKind", "09 00 07 00 FB 15 CA 03 13 03 02 1F 01", kPlayer, Step::Decode,
                WireErrorKind::UnknownKind, "unknown message kind 7"},
        BadCase{"RoomCommandOnMatchPlayer", "08 00 05 00 FB 6C FC 80 47 02 00 00", kPlayer,
                Step::Decode, WireErrorKind::UnknownId, "unknown id 0x4780FC6C for NetPlayerData"},
        BadCase{"CommandIdInRemoteCallFrame", "09 00 02 00 FB 15 CA 03 13 03 02 1F 01", kHub,
                Step::Decode, WireErrorKind::UnknownId,
                "unknown id 0x1303CA15 for NetPlayerManager"},
        BadCase{"StringCountTooLarge", "08 00 02 00 FB E5 53 04 44 01 00 80", kHub, Step::Decode,
                WireErrorKind::StringTooLong, "string count 32768 too large"},
        BadCase{"NameNotUtf8", "09 00 05 00 FB 6C FC 80 47 02 01 00 FF", TargetClass::GameRoomData,
                Step::Decode, WireErrorKind::BadText, "string is not valid UTF-8"},
        BadCase{"TextWithSurrogate", "0F 00 02 00 FB E5 53 04 44 01 03 00 ED A0 80 00 00 80 3F",
                kHub, Step::Decode, WireErrorKind::BadText, "string is not valid UTF-8"},
        BadCase{"TrailingBytes", "09 00 02 00 FB BE 72 F4 F2 01 06 00 00", kHub, Step::Decode,
                WireErrorKind::TrailingBytes, "2 trailing bytes"},
        BadCase{"ColourFour", "09 00 05 00 FB 15 CA 03 13 03 04 1F 01", kPlayer, Step::Validate,
                kRange, "playerColor=4 out of range 0..3"},
        BadCase{"MyColourMinusOne", "0B 00 05 00 FB 1A F3 B0 B7 01 FB FF FF FF FF", kPlayer,
                Step::Validate, kRange, "myColor=-1 out of range 0..3"},
        BadCase{"CellEightyFour", "09 00 05 00 FB 15 CA 03 13 03 02 54 01", kPlayer, Step::Validate,
                kRange, "touchedNumber=84 out of range -1..83"},
        BadCase{"CellMinusTwo", "0D 00 02 00 FB D8 C8 CA 2A 01 00 FB FE FF FF FF 00", kHub,
                Step::Validate, kRange, "touchedNumber=-2 out of range -1..83"},
        BadCase{"HowManyZero", "08 00 05 00 FB 36 A6 F5 FD 01 01 00", kPlayer, Step::Validate,
                kRange, "numberOfChess=0 out of range 1..4"},
        BadCase{"HowManyFive", "08 00 02 00 FB 93 DF D4 8C 01 01 05", kHub, Step::Validate, kRange,
                "numberOfChess=5 out of range 1..4"},
        BadCase{"DiceZero", "07 00 02 00 FB BE 72 F4 F2 01 00", kHub, Step::Validate, kRange,
                "number=0 out of range 1..6"},
        BadCase{"DiceSeven", "07 00 02 00 FB BE 72 F4 F2 01 07", kHub, Step::Validate, kRange,
                "number=7 out of range 1..6"},
        BadCase{"DisplayTimeNaN", "0D 00 02 00 FB E5 53 04 44 01 01 00 41 00 00 C0 7F", kHub,
                Step::Validate, kRange, "displaytime=nan out of range 0..86400"},
        BadCase{"DisplayTimeNegative", "0D 00 02 00 FB E5 53 04 44 01 01 00 41 00 00 80 BF", kHub,
                Step::Validate, kRange, "displaytime=-1 out of range 0..86400"},
        BadCase{"DesyncSeatFour", "09 00 02 00 FB 21 2C BC 4C 01 0C 04 04", kHub, Step::Validate,
                kRange, "seat=4 out of range 0..3"},
        BadCase{"DesyncPieceSixteen", "09 00 02 00 FB 21 2C BC 4C 01 0C 02 10", kHub,
                Step::Validate, kRange, "piece=16 out of range -1..15"},
        BadCase{"RevealNotHex", "0B 00 02 00 FB 59 29 25 7E 01 03 00 41 42 43", kHub,
                Step::Validate, WireErrorKind::BadDigits, "seed must be 64 lowercase hex digits"},
        BadCase{"CommitmentRingSlotTwo",
                "4B 00 02 00 FB A1 66 3F B3 01 40 00 62 61 37 38 31 36 62 66 38 66 30 31 63 66 65 "
                "61 34 31 34 31 34 30 64 65 35 64 61 65 32 32 32 33 62 30 30 33 36 31 61 33 39 36 "
                "31 37 37 61 39 63 62 34 31 30 66 66 36 31 66 32 30 30 31 35 61 64 06 06 02",
                kHub, Step::Validate, kRange, "oldPointer=2 out of range 0..1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the range cases above: values on the edge must pass, such as cells -1 and 83,
// which are next to the refused -2 and 84.
TEST(WireValidateTest, AcceptsTheEndsOfEveryRange) {
    // An integer parameter passes with the smallest 32-bit value, because its range depends on its
    // place in the rule set; that is checked when RuleSetReceiver applies the set. Old dice of 0
    // are accepted in a commitment, although RpcUpdateDiceNumber refuses 0. A piece of -1 is
    // accepted in RpcDesync.
    for (const WireCall& call : {
             WireCall{CmdPlayerTouched{{0, -1, false}}},
             WireCall{CmdPlayerTouched{{3, 83, true}}},
             WireCall{RpcPlayerSelectHowManyChess{{3, 1}}},
             WireCall{RpcPlayerSelectHowManyChess{{0, 4}}},
             WireCall{RpcUpdateDiceNumber{1}},
             WireCall{RpcUpdateDiceNumber{6}},
             WireCall{RpcShowMessage{"connecting", 0.0f}},
             WireCall{RpcReceiveIntParameter{std::numeric_limits<std::int32_t>::min()}},
             WireCall{RpcDesync{0, 0, -1}},
             WireCall{RpcDesync{std::numeric_limits<std::int32_t>::max(), 3, 15}},
             WireCall{RpcDiceCommitment{std::string(64, 'f'), 0, 0, 0}},
             WireCall{RpcDiceReveal{std::string(64, '0')}},
         }) {
        // The method name is added to the output, since the loop would not otherwise show which
        // call failed.
        EXPECT_EQ(Validate(call), std::nullopt) << InfoOf(call).method;
    }
}

// A digest holds the turn, the hash in two 32-bit halves and the sixteen cells. The hash shows
// that two states differ, and the cells show where.
TEST(WireTurnDigestTest, CarriesTheWholeHashAndNamesTheFirstPieceThatDiffers) {
    core::MatchState host{};
    core::MatchState device = host;
    // Two pieces are changed so that the order matters: they have the indices 2 * 4 + 1 = 9 and 3
    // * 4 + 0 = 12, and the lower one must be reported.
    device.cell[2][1] = 7;
    device.cell[3][0] = 9;
    const CmdTurnDigest mine = CmdTurnDigest::Of(5, host);
    const CmdTurnDigest theirs = CmdTurnDigest::Of(5, device);
    // stateHash() joins the two halves again and must give back the full value; a lost or swapped
    // half would show here.
    EXPECT_EQ(mine.stateHash(), host.Hash());
    EXPECT_EQ(theirs.stateHash(), device.Hash());
    EXPECT_NE(mine.stateHash(), theirs.stateHash());
    EXPECT_EQ(FirstDifferentPiece(mine, theirs), 2 * 4 + 1);
    // These digests differ in their turn but not in a cell, so the answer is -1. A caller that
    // cares about the turn has to compare it separately.
    EXPECT_EQ(FirstDifferentPiece(mine, CmdTurnDigest::Of(6, host)), -1);
}

// Without a target the decoder has just the kind to narrow the search, so it finds a room command
// without being told the class.
TEST(WireDecodeTest, ToolDecoderFindsCallsOfEveryClassByKind) {
    const auto room = DecodeMessageAnyTarget(Bytes("08 00 05 00 FB 6C FC 80 47 02 00 00"));
    ASSERT_TRUE(room.ok());
    EXPECT_TRUE(std::holds_alternative<CmdUpdatePlayerName>(room.value().call));
    // The id bytes 00 00 00 01 are 0x01000000, low byte first. No class was given, so the error
    // names the kind of call where the other decoder names the class.
    const auto unknown = DecodeMessageAnyTarget(Bytes("06 00 02 00 FB 00 00 00 01 01"));
    ASSERT_FALSE(unknown.ok());
    EXPECT_EQ(unknown.error().Describe(), "unknown id 0x01000000 for remote calls");
}

// The string error of the writer has to come through EncodeMessage, so no frame is produced for a
// name of kStringLimit bytes.
TEST(WireEncodeTest, RefusesATooLongString) {
    const auto encoded =
        EncodeMessage(GameMessage{1, CmdUpdatePlayerName{std::string(kStringLimit, 'a')}});
    ASSERT_FALSE(encoded.ok());
    EXPECT_EQ(encoded.error().kind, WireErrorKind::StringTooLong);
}

}  // namespace
}  // namespace skyrace::net
