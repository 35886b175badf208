#include "core/game_rule.hpp"

#include <string_view>

namespace skyrace::core {

const std::array<const char*, RuleParameter::kFields> RuleParameter::kFieldNames = {
    "startNumber",
    "triple6",
    "isTrackedMove",
    "isTrackedMoveAtStart",
    "canInterceptMoreChess",
    "canPassThrough",
    "isCannotPassThroughRebound",
    "canJumpThrough",
    "canFlyThrough",
    "isCanNotFlyThenJump",
    "isOnePlayerFinishEngGame",
};

RuleParameter RuleParameter::SetA() {
    return RuleParameter{};
}

RuleParameter RuleParameter::SetB() {
    RuleParameter r;
    r.startNumber = 1;
    r.triple6 = 1;
    r.isTrackedMove = true;
    r.isTrackedMoveAtStart = false;
    r.canInterceptMoreChess = false;
    r.canPassThrough = false;
    r.isCannotPassThroughRebound = true;
    r.canJumpThrough = false;
    r.canFlyThrough = false;
    r.isCanNotFlyThenJump = false;
    r.isOnePlayerFinishEngGame = false;
    r.ruleIndex = 1;
    return r;
}

std::string RuleParameter::Key(int slot, int k) {
    return "CustomerRule-" + std::to_string(slot - 1) + "-" + std::to_string(k);
}

int RuleParameter::FieldIndex(std::string_view name) {
    for (int k = 0; k < kFields; ++k) {
        if (name == kFieldNames[k]) return k;
    }
    return -1;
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
    if (n >= 2 && !prefs.HasKey(Key(n, 0))) source = n - 2;
    if (source == 1) {
        *this = SetB();
    } else if (source == 2 || source == 3) {
        for (int k = 0; k < kFields; ++k) {
            const int stored = prefs.GetInt(Key(n, k));
            if (k < 2) {
                SetField(k, stored >= 0 && stored <= 3 ? stored : 0);
            } else {
                SetField(k, stored);
            }
        }
    } else {
        *this = SetA();
    }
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
    if (option == nullptr && k < 0) return "unknown field " + std::string(field);
    const int hi = (k == 0 || k == 1) ? 3 : 1;
    if (value < 0 || value > hi) {
        return std::string(field) + " must be 0.." + std::to_string(hi) + ": " +
               std::to_string(value);
    }
    if (option != nullptr) {
        *option = value == 1;
    } else {
        _rule.SetField(k, value);
    }
    return {};
}

namespace {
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

void GameRule::Destory() {
    SharedRule().reset();
}

}  // namespace skyrace::core
