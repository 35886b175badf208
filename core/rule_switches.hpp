#pragma once
// The eleven rule switches in one table: name (also the stored key's field number, in order),
// range, value in the fixed rule sets A and B, and place in the rule-set sequence a host sends
// (an integer or a flag slot). The rule slots, the console, the headless `--set` and the
// network's rule-set sequence all read it.
#include <array>
#include <string_view>

namespace skyrace::core {

struct RuleSwitch {
    std::string_view name;
    int lo;
    int hi;  // 1 for the flags
    int setA;
    int setB;
    bool flag;
    int syncSlot;  // index among the sequence's integers (numbers) or flags (flags)

    [[nodiscard]] constexpr bool InRange(int value) const { return value >= lo && value <= hi; }
};

inline constexpr std::array<RuleSwitch, 11> kRuleSwitches = {{
    {"startNumber", 0, 3, 0, 1, false, 10},
    {"triple6", 0, 3, 0, 1, false, 11},
    {"isTrackedMove", 0, 1, 1, 1, true, 3},
    {"isTrackedMoveAtStart", 0, 1, 0, 0, true, 4},
    {"canInterceptMoreChess", 0, 1, 1, 0, true, 5},
    {"canPassThrough", 0, 1, 1, 0, true, 6},
    {"isCannotPassThroughRebound", 0, 1, 0, 1, true, 7},
    {"canJumpThrough", 0, 1, 1, 0, true, 8},
    {"canFlyThrough", 0, 1, 1, 0, true, 9},
    {"isCanNotFlyThenJump", 0, 1, 0, 0, true, 10},
    {"isOnePlayerFinishEngGame", 0, 1, 0, 0, true, 11},
}};

/// The switch of a name, or -1.
[[nodiscard]] constexpr int RuleSwitchIndex(std::string_view name) {
    for (int k = 0; k < static_cast<int>(kRuleSwitches.size()); ++k) {
        if (kRuleSwitches[k].name == name) return k;
    }
    return -1;
}

}  // namespace skyrace::core
