/*
 * Turns a match configuration into a fixed series of untyped calls and back again. The calls carry
 * a value but no name or index, so meaning comes from position alone: RuleSetSequence and
 * RuleSetReceiver::Apply must use the same slots. Both take the rule switches' slots from
 * kRuleSwitches, while the other slots are written out by hand on each side. The receiver only
 * stores and counts until Apply checks the whole set.
 */
#include "net/rule_sync.hpp"

#include <algorithm>
#include <limits>

#include "core/rule_switches.hpp"

namespace skyrace::net {

namespace {

using core::AILevelType;
using core::GameRule;
using core::PlayerType;
using core::RuleParameter;

using core::kRuleSwitches;

// Integers 0..9 are the colour settings and the seats; the rule switches' own slots (integers
// 10 and 11, flags 3..11) come from their table.
constexpr std::array<FieldInfo, kRuleSetInts> kIntFields = [] {
    std::array<FieldInfo, kRuleSetInts> f{{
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
    }};
    // The list above leaves the last two entries without a range. Apply dereferences the range of
    // each entry, so the switch table has to fill both.
    for (const core::RuleSwitch& r : kRuleSwitches) {
        if (!r.flag) {
            f[r.syncSlot] = {r.name,
                             FieldRange{static_cast<double>(r.lo), static_cast<double>(r.hi)}};
        }
    }
    return f;
}();

}  // namespace

std::vector<WireCall> RuleSetSequence(const GameRule& rule, const ColourSettings& colours) {
    std::array<int, kRuleSetInts> ints{};
    ints[0] = colours.colorIndex;
    ints[1] = colours.themes;
    for (int c = 0; c < core::kColors; ++c) {
        // Type and strength alternate from slot 2 on: colour 2 uses slots 6 and 7.
        ints[2 + 2 * c] = static_cast<int>(rule.player[c]);
        // The wire knows three strengths. Only the host decides the computer's moves, so it
        // plays an Expert colour itself and tells the others High.
        ints[3 + 2 * c] = static_cast<int>(std::min(rule.AILevel[c], core::AILevelType::High));
    }
    std::array<bool, kRuleSetFlags> flags{};
    flags[0] = rule.isAutoMove;
    flags[1] = rule.isAutoRoll;
    flags[2] = rule.isNeedConfirm;
    // k is the field's number inside the rule, while syncSlot is its place on the wire; the two
    // need not match.
    for (int k = 0; k < RuleParameter::kFields; ++k) {
        const core::RuleSwitch& r = kRuleSwitches[k];
        if (r.flag) {
            flags[r.syncSlot] = rule.rule().Field(k) == 1;
        } else {
            ints[r.syncSlot] = rule.rule().Field(k);
        }
    }

    std::vector<WireCall> calls;
    calls.reserve(kRuleSetInts + kRuleSetFlags + 1);
    // Integers and flags are counted separately by the receiver, so order matters within each
    // group. The update call has to come last, because it triggers the check of both counts.
    for (int v : ints)
        calls.emplace_back(RpcReceiveIntParameter{.data = v});
    for (bool v : flags)
        calls.emplace_back(RpcReceiveBoolParameter{.data = v});
    calls.emplace_back(RpcUpdateReceivedParameter{});
    return calls;
}

void RuleSetReceiver::Receive(const RpcReceiveIntParameter& call) {
    // A thirteenth value is not stored but still raises the count to 13, which lets Apply refuse a
    // sequence that is too long.
    if (intCount_ < kRuleSetInts) ints_[intCount_] = call.data;
    // Stops at the largest int, since going past it would be signed overflow.
    if (intCount_ < std::numeric_limits<int>::max()) ++intCount_;
}

void RuleSetReceiver::Receive(const RpcReceiveBoolParameter& call) {
    if (flagCount_ < kRuleSetFlags) flags_[flagCount_] = call.data;
    if (flagCount_ < std::numeric_limits<int>::max()) ++flagCount_;
}

std::optional<WireError> RuleSetReceiver::Apply(GameRule& rule, ColourSettings& colours) {
    // Copies are taken because the receiver is reset before the checks; a refused sequence thus
    // leaves nothing behind for the next one.
    const auto ints = ints_;
    const auto flags = flags_;
    const int intCount = intCount_;
    const int flagCount = flagCount_;
    *this = RuleSetReceiver{};

    // A lost or repeated value would shift the later slots, so a wrong count refuses the whole
    // set. The error carries both counts.
    if (intCount != kRuleSetInts || flagCount != kRuleSetFlags) {
        return WireError{WireErrorKind::BadSequence, "", static_cast<double>(intCount),
                         static_cast<double>(flagCount)};
    }
    // All integers are checked before the first write below, so a refusal leaves rule and colours
    // untouched. For example, themes of 4 lies outside 0..3 and is reported by name.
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
        // The range check has limited both numbers to 0..2 before they become enum values.
        rule.player[c] = static_cast<PlayerType>(ints[2 + 2 * c]);
        rule.AILevel[c] = static_cast<AILevelType>(ints[3 + 2 * c]);
    }
    rule.isAutoMove = flags[0];
    rule.isAutoRoll = flags[1];
    rule.isNeedConfirm = flags[2];
    for (int k = 0; k < RuleParameter::kFields; ++k) {
        const core::RuleSwitch& r = kRuleSwitches[k];
        // Reverses the packing in RuleSetSequence: a flag goes back to 1 or 0, a number is taken
        // as it came.
        rule.rule().SetField(k, r.flag ? (flags[r.syncSlot] ? 1 : 0) : ints[r.syncSlot]);
    }
    return std::nullopt;
}

}  // namespace skyrace::net
