// The rule-set sequence: where each setting travels, that a receiver ends with the host's
// configuration, and that an incomplete or out-of-range sequence changes nothing.
#include "net/rule_sync.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace skyrace::net {
namespace {

using core::AILevelType;
using core::GameRule;
using core::PlayerType;

// Every setting differs from a fresh configuration, and neighbours differ from each other, so
// a swapped position shows.
GameRule HostRule() {
    GameRule rule;
    rule.isAutoMove = true;
    rule.isAutoRoll = false;
    rule.isNeedConfirm = true;
    // On the wire Human, AI and None are 0, 1 and 2, and Low, Mid and High are 0, 1 and 2, so
    // colour 0 (AI, High) becomes the integers 1 and 2.
    rule.player = {PlayerType::AI, PlayerType::None, PlayerType::Human, PlayerType::AI};
    rule.AILevel = {AILevelType::High, AILevelType::Mid, AILevelType::Low, AILevelType::Mid};
    // The name is bound by reference, so the writes below land in the object that is returned and
    // not in a copy.
    auto& r = rule.rule();
    r.startNumber = 2;
    r.triple6 = 3;
    r.isTrackedMove = false;
    r.isTrackedMoveAtStart = true;
    r.canInterceptMoreChess = false;
    r.canPassThrough = false;
    r.isCannotPassThroughRebound = true;
    r.canJumpThrough = false;
    r.canFlyThrough = false;
    r.isCanNotFlyThenJump = true;
    r.isOnePlayerFinishEngGame = true;
    return rule;
}

// Keeps the payloads of the integer calls in sending order and skips other call types, so a test
// can compare them with one plain list.
std::vector<int> Ints(const std::vector<WireCall>& calls) {
    std::vector<int> out;
    for (const auto& c : calls) {
        if (auto* p = std::get_if<RpcReceiveIntParameter>(&c)) out.push_back(p->data);
    }
    return out;
}

std::vector<bool> Flags(const std::vector<WireCall>& calls) {
    std::vector<bool> out;
    for (const auto& c : calls) {
        if (auto* p = std::get_if<RpcReceiveBoolParameter>(&c)) out.push_back(p->data);
    }
    return out;
}

TEST(RuleSyncTest, SequenceIsTwelveIntsTwelveFlagsThenTheUpdateInTableOrder) {
    const auto calls = RuleSetSequence(HostRule(), ColourSettings{1, 2});
    // This has to stop the test on failure, because the loops below index up to calls[24].
    ASSERT_EQ(calls.size(), 25u);
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(std::holds_alternative<RpcReceiveIntParameter>(calls[i])) << i;
    for (int i = 12; i < 24; ++i)
        EXPECT_TRUE(std::holds_alternative<RpcReceiveBoolParameter>(calls[i])) << i;
    EXPECT_TRUE(std::holds_alternative<RpcUpdateReceivedParameter>(calls[24]));

    // Colour scheme 1 and theme 2 come first. Then each colour gives its player type followed by
    // its level: 1,2 then 2,1 then 0,0 then 1,1. startNumber 2 and triple6 3 close the list.
    EXPECT_EQ(Ints(calls), (std::vector<int>{1, 2, 1, 2, 2, 1, 0, 0, 1, 1, 2, 3}));
    // isAutoMove, isAutoRoll and isNeedConfirm lead, followed by the nine switches of the nested
    // rule in the order HostRule assigns them.
    EXPECT_EQ(Flags(calls), (std::vector<bool>{true, false, true, false, true, false, false, true,
                                               false, false, true, true}));
}

// The receiving side takes the calls off the wire, as a client's hub does.
std::optional<WireError> Deliver(const std::vector<WireCall>& calls, RuleSetReceiver& receiver,
                                 GameRule& rule, ColourSettings& colours) {
    // Stays nullopt until an update call sets it, so callers must pass a sequence that still ends
    // with RpcUpdateReceivedParameter for the result to say anything about Apply.
    std::optional<WireError> applied;
    for (const WireCall& call : calls) {
        const auto bytes = EncodeMessage(GameMessage{5, call});
        const auto msg = DecodeMessage(bytes.value(), TargetClass::NetPlayerManager);
        // An ASSERT would not compile here, since it returns without a value and this function
        // returns one.
        EXPECT_TRUE(msg.ok());
        if (auto* p = std::get_if<RpcReceiveIntParameter>(&msg.value().call)) receiver.Receive(*p);
        if (auto* p = std::get_if<RpcReceiveBoolParameter>(&msg.value().call)) receiver.Receive(*p);
        // Received values are only collected until this call; Apply then judges the whole set and
        // writes to rule and colours.
        if (std::holds_alternative<RpcUpdateReceivedParameter>(msg.value().call))
            applied = receiver.Apply(rule, colours);
    }
    return applied;
}

TEST(RuleSyncTest, ReceiverEndsWithTheHostsConfiguration) {
    const GameRule host = HostRule();
    GameRule client;
    client.rule().ruleIndex = 3;  // not part of the sequence: stays the client's
    ColourSettings colours;
    RuleSetReceiver receiver;
    EXPECT_EQ(Deliver(RuleSetSequence(host, ColourSettings{1, 2}), receiver, client, colours),
              std::nullopt);

    EXPECT_EQ(colours, (ColourSettings{1, 2}));
    EXPECT_EQ(client.isAutoMove, host.isAutoMove);
    EXPECT_EQ(client.isAutoRoll, host.isAutoRoll);
    EXPECT_EQ(client.isNeedConfirm, host.isNeedConfirm);
    EXPECT_EQ(client.player, host.player);
    EXPECT_EQ(client.AILevel, host.AILevel);
    // Taking the host's nested rule and swapping in the client's own ruleIndex lets one comparison
    // cover the remaining fields.
    auto expected = host.rule();
    expected.ruleIndex = 3;
    EXPECT_EQ(client.rule(), expected);
}

// The wire's strengths are 0..2: an Expert colour of the host arrives as High, which a peer
// of any version accepts (the host plays it, as it plays every computer colour).
TEST(RuleSyncTest, ExpertTravelsAsHigh) {
    GameRule host = HostRule();
    // Colour 1 is PlayerType::None in HostRule, yet its level still travels, as the integer at
    // index 5.
    host.SetAILevel(1, core::AILevelType::Expert);
    GameRule client;
    ColourSettings colours;
    RuleSetReceiver receiver;
    EXPECT_EQ(Deliver(RuleSetSequence(host, ColourSettings{1, 2}), receiver, client, colours),
              std::nullopt);
    EXPECT_EQ(client.AILevel[1], core::AILevelType::High);
    // The lowering to High happens in the sequence alone; the host's own configuration keeps
    // Expert.
    EXPECT_EQ(host.AILevel[1], core::AILevelType::Expert);
}

// One way to spoil a good sequence. The edits run in the order replace, insert, drop, and the
// final update call is left in place so that Apply still runs.
struct BadSequenceCase {
    const char* name;
    int dropInt;  // index of an integer call to leave out, or -1
    int extraInts;
    int intIndex;  // index of an integer to replace, or -1
    int intValue;
    const char* reason;
};

void PrintTo(const BadSequenceCase& c, std::ostream* os) {
    *os << c.name;
}

class RuleSyncRefusalTest : public ::testing::TestWithParam<BadSequenceCase> {};

TEST_P(RuleSyncRefusalTest, ChangesNothingAndTheNextSequenceStillApplies) {
    const auto& c = GetParam();
    auto calls = RuleSetSequence(HostRule(), ColourSettings{1, 2});
    // The index counts from the start of the sequence, where the integers lie, so 0 to 11 hit an
    // integer and 4 is player[1].
    if (c.intIndex >= 0) calls[c.intIndex] = RpcReceiveIntParameter{c.intValue};
    // Position 12 is just behind the original integers, so the extra ones leave the indices 0 to
    // 11 as they were.
    for (int i = 0; i < c.extraInts; ++i)
        calls.insert(calls.begin() + 12, RpcReceiveIntParameter{0});
    if (c.dropInt >= 0) calls.erase(calls.begin() + c.dropInt);

    GameRule client;
    const GameRule fresh;
    ColourSettings colours;
    RuleSetReceiver receiver;
    // The bad values pass encoding and decoding, -1 included; the refusal comes from Apply, which
    // knows the meaning of each position.
    const auto refused = Deliver(calls, receiver, client, colours);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->Describe(), c.reason);
    // The Triple6 case spoils the last integer while the eleven before it are valid, so these
    // checks fail if Apply writes any of the compared settings before it has checked the whole
    // set.
    EXPECT_EQ(client.player, fresh.player);
    EXPECT_EQ(client.rule(), fresh.rule());
    EXPECT_EQ(colours, ColourSettings{});

    // The same receiver is used again on purpose. If the refused values stayed in it, the
    // MissingInt case would now hold 11 + 12 = 23 integers and be refused a second time.
    EXPECT_EQ(Deliver(RuleSetSequence(HostRule(), ColourSettings{1, 2}), receiver, client, colours),
              std::nullopt);
    EXPECT_EQ(client.player, HostRule().player);
}

// The count cases report what arrived, 12 - 1 = 11 and 12 + 30 = 42, so the receiver goes on
// counting beyond the twelve it needs.
INSTANTIATE_TEST_SUITE_P(
    Table, RuleSyncRefusalTest,
    ::testing::Values(
        BadSequenceCase{"MissingInt", 11, 0, -1, 0,
                        "rule set holds 11 integers and 12 flags instead of 12 and 12"},
        BadSequenceCase{"ExtraInts", -1, 30, -1, 0,
                        "rule set holds 42 integers and 12 flags instead of 12 and 12"},
        BadSequenceCase{"ColourScheme", -1, 0, 0, 2, "colorIndex=2 out of range 0..1"},
        BadSequenceCase{"Theme", -1, 0, 1, 4, "themes=4 out of range 0..3"},
        BadSequenceCase{"PlayerType", -1, 0, 4, 3, "player[1]=3 out of range 0..2"},
        BadSequenceCase{"AILevel", -1, 0, 9, -1, "AILevel[3]=-1 out of range 0..2"},
        BadSequenceCase{"Triple6", -1, 0, 11, 7, "triple6=7 out of range 0..3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skyrace::net
