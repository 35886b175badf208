/*
 * Converts a rule set between its three forms: named members, numbered fields and stored
 * preference keys. One field number ties together the two switches, the kRuleSwitches table and
 * the saved keys, so changing the order in one place changes the meaning of the others. Loading
 * and setting by name check values against the table before they reach SetField, which checks
 * nothing itself. The shared match configuration at the end is built on first request and lives
 * until it is dropped.
 */
#include "core/game_rule.hpp"

#include "core/rule_switches.hpp"

#include <string_view>

namespace skyrace::core {

// The loops below index the table by field number with no bounds check, so a differing size must
// stop the build. Equal sizes do not prove equal order.
static_assert(kRuleSwitches.size() == RuleParameter::kFields);

namespace {
// `value` is a pointer to the table column to read, so both fixed sets share one loop.
RuleParameter FromTable(int RuleSwitch::*value, int ruleIndex) {
    RuleParameter r;
    for (int k = 0; k < RuleParameter::kFields; ++k)
        r.SetField(k, kRuleSwitches[k].*value);
    r.ruleIndex = ruleIndex;
    return r;
}
}  // namespace

RuleParameter RuleParameter::SetA() {
    return FromTable(&RuleSwitch::setA, 0);
}

RuleParameter RuleParameter::SetB() {
    return FromTable(&RuleSwitch::setB, 1);
}

// The stored number is one less than the slot: slot 2, field 5 gives "CustomerRule-1-5". Another
// format would leave sets saved earlier unfound.
std::string RuleParameter::Key(int slot, int k) {
    return "CustomerRule-" + std::to_string(slot - 1) + "-" + std::to_string(k);
}

int RuleParameter::FieldIndex(std::string_view name) {
    return RuleSwitchIndex(name);
}

int RuleParameter::Field(int k) const {
    switch (k) {
        case 0:
            return startNumber;
        case 1:
            return triple6;
        case 2:
            return isTrackedMove;
        case 3:
            return isTrackedMoveAtStart;
        case 4:
            return canInterceptMoreChess;
        case 5:
            return canPassThrough;
        case 6:
            return isCannotPassThroughRebound;
        case 7:
            return canJumpThrough;
        case 8:
            return canFlyThrough;
        case 9:
            return isCanNotFlyThenJump;
        case 10:
            return isOnePlayerFinishEngGame;
        default:
            return 0;
    }
}

void RuleParameter::SetField(int k, int value) {
    // Only 1 turns a flag on; 2 or -1 turns it off.
    const bool flag = value == 1;
    switch (k) {
        case 0:
            startNumber = value;
            break;
        case 1:
            triple6 = value;
            break;
        case 2:
            isTrackedMove = flag;
            break;
        case 3:
            isTrackedMoveAtStart = flag;
            break;
        case 4:
            canInterceptMoreChess = flag;
            break;
        case 5:
            canPassThrough = flag;
            break;
        case 6:
            isCannotPassThroughRebound = flag;
            break;
        case 7:
            canJumpThrough = flag;
            break;
        case 8:
            canFlyThrough = flag;
            break;
        case 9:
            isCanNotFlyThenJump = flag;
            break;
        case 10:
            isOnePlayerFinishEngGame = flag;
            break;
        default:
            break;
    }
}

void RuleParameter::LoadRule(int number, const platform::Preferences& prefs) {
    const int n = (number >= 0 && number <= 4) ? number : 0;
    int source = n;
    // Field 0's key alone tells whether the slot was ever saved. Unsaved slot 3 gives source 1, so
    // set B fills it.
    if (n >= 2 && !prefs.HasKey(Key(n, 0))) source = n - 2;
    if (source == 1) {
        *this = SetB();
    } else if (source == 2 || source == 3) {
        for (int k = 0; k < kFields; ++k) {
            const int stored = prefs.GetInt(Key(n, k));
            SetField(k, kRuleSwitches[k].InRange(stored) ? stored : 0);
        }
    } else {
        *this = SetA();
    }
    // The fixed sets bring their own index, 0 or 1, so the requested slot is put back last;
    // otherwise SaveRule would ignore a user slot filled from them.
    ruleIndex = n;
}

void RuleParameter::SaveRule(platform::Preferences& prefs) const {
    if (ruleIndex < 2) return;
    for (int k = 0; k < kFields; ++k)
        prefs.SetInt(Key(ruleIndex, k), Field(k));
    prefs.Flush();
}

std::string GameRule::SetByName(std::string_view field, int value) {
    bool* option = field == "isNeedConfirm" ? &isNeedConfirm
                   : field == "isAutoMove"  ? &isAutoMove
                   : field == "isAutoRoll"  ? &isAutoRoll
                                            : nullptr;
    const int k = RuleParameter::FieldIndex(field);
    // For a play option k may be -1, which is why the table is read below only when `option` is
    // null.
    if (option == nullptr && k < 0) return "unknown field " + std::string(field);
    const int lo = option != nullptr ? 0 : kRuleSwitches[k].lo;
    const int hi = option != nullptr ? 1 : kRuleSwitches[k].hi;
    // A refused value changes nothing: isAutoMove with 2 returns "isAutoMove must be 0..1: 2".
    if (value < lo || value > hi) {
        return std::string(field) + " must be " + std::to_string(lo) + ".." + std::to_string(hi) +
               ": " + std::to_string(value);
    }
    if (option != nullptr) {
        *option = value == 1;
    } else {
        _rule.SetField(k, value);
    }
    return {};
}

namespace {
// Returns the pointer itself by reference, so that CurrentRule can fill it and Destory can empty
// it.
std::unique_ptr<GameRule>& SharedRule() {
    static std::unique_ptr<GameRule> shared;
    return shared;
}
}  // namespace

GameRule& GameRule::CurrentRule() {
    auto& shared = SharedRule();
    if (!shared) shared = std::make_unique<GameRule>();
    return *shared;
}

// References obtained from CurrentRule() dangle after this call and must be fetched again.
void GameRule::Destory() {
    SharedRule().reset();
}

}  // namespace skyrace::core
