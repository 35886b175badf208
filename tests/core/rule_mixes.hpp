#pragma once
// Rule mixes that between them turn every movement switch both ways, for tests that play
// seeded matches under each: the fixed sets, and the sets with the blocking, rebound, jump and
// flight, single-step and take-off switches changed.
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/game_rule.hpp"

namespace skyrace::core::testing {

struct RuleMix {
    const char* name;
    bool setB;
    std::vector<std::pair<const char*, int>> sets;

    /// The rule set of the mix.
    [[nodiscard]] RuleParameter Rule() const {
        RuleParameter rule = setB ? RuleParameter::SetB() : RuleParameter::SetA();
        for (const auto& [field, value] : sets)
            rule.SetField(RuleParameter::FieldIndex(field), value);
        return rule;
    }
};

inline const std::vector<RuleMix>& RuleMixes() {
    static const std::vector<RuleMix> mixes = {
        {"SetA", false, {}},
        {"SetB", true, {}},
        {"NoInterceptNoPassRebound",
         false,
         {{"canInterceptMoreChess", 0}, {"canPassThrough", 0}, {"isCannotPassThroughRebound", 1}}},
        {"NoInterceptPassRebound",
         false,
         {{"canInterceptMoreChess", 0}, {"isCannotPassThroughRebound", 1}}},
        {"NoJumpOrFlyThrough",
         false,
         {{"canJumpThrough", 0}, {"canFlyThrough", 0}, {"isCanNotFlyThenJump", 1}}},
        {"SingleSteps", true, {{"isTrackedMove", 0}, {"triple6", 0}, {"startNumber", 2}}},
        {"StacksFromTakeOffOneWinner",
         false,
         {{"isTrackedMoveAtStart", 1}, {"isOnePlayerFinishEngGame", 1}, {"triple6", 2}}},
    };
    return mixes;
}

/// Names the row in failure messages.
inline void PrintTo(const RuleMix& mix, std::ostream* os) {
    *os << mix.name;
}

/// Names a mix's row in test names.
inline std::string MixName(const RuleMix& mix) {
    return mix.name;
}

}  // namespace skyrace::core::testing
