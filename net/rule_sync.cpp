#include "net/rule_sync.hpp"

#include <limits>

namespace skyrace::net {

namespace {

using core::AILevelType;
using core::GameRule;
using core::PlayerType;
using core::RuleParameter;

// Where each rule-set field travels: integers 10 and 11 are fields 0 and 1, flags 3..11 are
// fields 2..10, so flag i is field i - 1.
constexpr int kFirstRuleInt = 10;
constexpr int kFirstRuleFlag = 3;
constexpr int kRuleIntFields = 2;

constexpr std::array<FieldInfo, kRuleSetInts> kIntFields{{
    {"colorIndex", FieldRange{0, kColorSchemes - 1}},
    {"themes", FieldRange{0, kThemes - 1}},
    {"player[0]", FieldRange{0, 2}},
    {"AILevel[0]", FieldRange{0, 2}},
    {"player[1]", FieldRange{0, 2}},
    {"AILevel[1]", FieldRange{0, 2}},
    {"player[2]", FieldRange{0, 2}},
    {"AILevel[2]", FieldRange{0, 2}},
    {"player[3]", FieldRange{0, 2}},
    {"AILevel[3]", FieldRange{0, 2}},
    {"startNumber", FieldRange{0, 3}},
    {"triple6", FieldRange{0, 3}},
}};

}  // namespace

std::vector<WireCall> RuleSetSequence(const GameRule& rule, const ColourSettings& colours) {
    std::array<int, kRuleSetInts> ints{};
    ints[0] = colours.colorIndex;
    ints[1] = colours.themes;
    for (int c = 0; c < core::kColors; ++c) {
        ints[2 + 2 * c] = static_cast<int>(rule.player[c]);
        ints[3 + 2 * c] = static_cast<int>(rule.AILevel[c]);
    }
    for (int k = 0; k < kRuleIntFields; ++k)
        ints[kFirstRuleInt + k] = rule.rule().Field(k);

    std::array<bool, kRuleSetFlags> flags{};
    flags[0] = rule.isAutoMove;
    flags[1] = rule.isAutoRoll;
    flags[2] = rule.isNeedConfirm;
    for (int i = kFirstRuleFlag; i < kRuleSetFlags; ++i)
        flags[i] = rule.rule().Field(i - 1) == 1;

    std::vector<WireCall> calls;
    calls.reserve(kRuleSetInts + kRuleSetFlags + 1);
    for (int v : ints)
        calls.emplace_back(RpcReceiveIntParameter{.data = v});
    for (bool v : flags)
        calls.emplace_back(RpcReceiveBoolParameter{.data = v});
    calls.emplace_back(RpcUpdateReceivedParameter{});
    return calls;
}

void RuleSetReceiver::Receive(const RpcReceiveIntParameter& call) {
    if (intCount_ < kRuleSetInts) ints_[intCount_] = call.data;
    if (intCount_ < std::numeric_limits<int>::max()) ++intCount_;
}

void RuleSetReceiver::Receive(const RpcReceiveBoolParameter& call) {
    if (flagCount_ < kRuleSetFlags) flags_[flagCount_] = call.data;
    if (flagCount_ < std::numeric_limits<int>::max()) ++flagCount_;
}

std::optional<WireError> RuleSetReceiver::Apply(GameRule& rule, ColourSettings& colours) {
    const auto ints = ints_;
    const auto flags = flags_;
    const int intCount = intCount_;
    const int flagCount = flagCount_;
    *this = RuleSetReceiver{};

    if (intCount != kRuleSetInts || flagCount != kRuleSetFlags) {
        return WireError{WireErrorKind::BadSequence, "", static_cast<double>(intCount),
                         static_cast<double>(flagCount)};
    }
    for (int i = 0; i < kRuleSetInts; ++i) {
        const FieldRange& range = *kIntFields[i].range;
        if (ints[i] < range.min || ints[i] > range.max) {
            return WireError{WireErrorKind::OutOfRange, kIntFields[i].name,
                             static_cast<double>(ints[i]), 0, range};
        }
    }

    colours.colorIndex = ints[0];
    colours.themes = ints[1];
    for (int c = 0; c < core::kColors; ++c) {
        rule.player[c] = static_cast<PlayerType>(ints[2 + 2 * c]);
        rule.AILevel[c] = static_cast<AILevelType>(ints[3 + 2 * c]);
    }
    for (int k = 0; k < kRuleIntFields; ++k)
        rule.rule().SetField(k, ints[kFirstRuleInt + k]);
    rule.isAutoMove = flags[0];
    rule.isAutoRoll = flags[1];
    rule.isNeedConfirm = flags[2];
    for (int i = kFirstRuleFlag; i < kRuleSetFlags; ++i)
        rule.rule().SetField(i - 1, flags[i] ? 1 : 0);
    return std::nullopt;
}

}  // namespace skyrace::net
