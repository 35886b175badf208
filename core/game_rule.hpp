#pragma once
// The rule set of a match and the match configuration (who plays each colour, strengths, three
// play options, the rule set in force). Slots 0 and 1 are fixed rule sets; slots 2 and 3 are
// user rule sets kept in the stored preferences.
#include <array>
#include <memory>
#include <string>

#include "core/types.hpp"
#include "platform/preferences.hpp"

namespace skyrace::core {

/// The eleven movement-rule settings plus the slot they came from.
class RuleParameter {
  public:
    static constexpr int kFields = 11;

    int startNumber = 0;
    int triple6 = 0;
    bool isTrackedMove = true;
    bool isTrackedMoveAtStart = false;
    bool canInterceptMoreChess = true;
    bool canPassThrough = true;
    bool isCannotPassThroughRebound = false;
    bool canJumpThrough = true;
    bool canFlyThrough = true;
    bool isCanNotFlyThenJump = false;
    bool isOnePlayerFinishEngGame = false;
    int ruleIndex = 0;

    /// Rule set A (slot 0) and rule set B (slot 1).
    [[nodiscard]] static RuleParameter SetA();
    [[nodiscard]] static RuleParameter SetB();

    /// Fills every field from a slot; out-of-range slots load slot 0, unsaved user slots fall
    /// back to A (slot 2) or B (slot 3); stored values out of range load as 0 / false.
    void LoadRule(int number, const platform::Preferences& prefs);
    /// Stores the eleven fields of a user slot (2 or 3) and flushes; nothing for slots 0 and 1.
    void SaveRule(platform::Preferences& prefs) const;

    /// Field k (0..10, the stored key order) as an integer (flags 0/1).
    [[nodiscard]] int Field(int k) const;
    /// Sets field k from an integer: flags become value == 1, integers are stored as given.
    void SetField(int k, int value);
    /// Stored key of field k in user slot `slot`: "CustomerRule-<slot-1>-<k>".
    [[nodiscard]] static std::string Key(int slot, int k);
    /// The field number of a name, or -1 (the names and ranges are kRuleSwitches').
    [[nodiscard]] static int FieldIndex(std::string_view name);

    friend bool operator==(const RuleParameter&, const RuleParameter&) = default;
};

/// The match configuration shared by the setup menus, the match core and the network hub.
class GameRule {
  public:
    bool isNeedConfirm = false;
    bool isAutoMove = false;
    bool isAutoRoll = false;
    std::array<PlayerType, kColors> player{PlayerType::Human, PlayerType::Human, PlayerType::Human,
                                           PlayerType::Human};
    std::array<AILevelType, kColors> AILevel{AILevelType::Low, AILevelType::Low, AILevelType::Low,
                                             AILevelType::Low};

    [[nodiscard]] RuleParameter& rule() { return _rule; }
    [[nodiscard]] const RuleParameter& rule() const { return _rule; }

    /// The one shared configuration of the app, created on first use.
    [[nodiscard]] static GameRule& CurrentRule();
    /// Forgets the shared configuration; the next CurrentRule() makes a fresh one.
    static void Destory();

    void LoadRule(int number, const platform::Preferences& prefs) { _rule.LoadRule(number, prefs); }
    /// Sets a rule-set field or one of the three play options by name, checking the value
    /// (0..3 for startNumber and triple6, 0/1 for flags). Returns an error text, or "".
    [[nodiscard]] std::string SetByName(std::string_view field, int value);
    void SetPlayer(PlayerColor playerID, PlayerType type) {
        if (IsColor(playerID)) player[playerID] = type;
    }
    void SetAILevel(PlayerColor playerID, AILevelType type) {
        if (IsColor(playerID)) AILevel[playerID] = type;
    }

    friend bool operator==(const GameRule&, const GameRule&) = default;

  private:
    RuleParameter _rule;
};

}  // namespace skyrace::core
