#pragma once
// The rule editor panel "GameRuleMenu": the eleven settings of one rule slot as eleven selection
// groups, read-only for the fixed slots (Show) and editable for the user's slots (Edit), with
// the three dependencies between the settings; Save stores a user slot under its
// "CustomerRule-" keys. It works on a rule set of its own, never on the match configuration's.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/game_rule.hpp"
#include "frontend/front_end_context.hpp"
#include "frontend/menu_panel.hpp"
#include "frontend/reported_preferences.hpp"
#include "frontend/select_buttons.hpp"

namespace skyrace::frontend {

class GameRuleMenu {
  public:
    static constexpr int kRows = core::RuleParameter::kFields;
    /// The position of Yes in the yes/no rows (No is the other one).
    static constexpr int kYesPosition = 0;

    /// How the button at `position` of row `row` is named after its row: "Yes", "No" or
    /// "Value<position>".
    [[nodiscard]] static std::string ChoiceName(int row, int position);
    /// The localisation keys of row `row`'s caption and of its button at `position`.
    [[nodiscard]] static std::string CaptionKey(int row);
    [[nodiscard]] static std::string ChoiceKey(int row, int position);
    /// The number of buttons of row `row`.
    [[nodiscard]] static int Choices(int row);
    /// Every localisation key the panel shows.
    [[nodiscard]] static std::vector<std::string> TextKeys();

    /// Builds the hidden panel under `parent`.
    GameRuleMenu(platform::Node& parent, FrontEndContext& ctx);

    /// Row n edits field n of the rule set (in its stored key order).
    std::array<SimpleSelectButtons, kRows> ruleButtons;
    UIButtonClick* saveButton = nullptr;
    /// The menu that opened the panel; it comes back on Save and Cancel.
    presentation::MenuEffect* previousMenu = nullptr;
    bool isEditable = false;
    int ruleIndex = 0;
    core::RuleParameter rule;
    /// Told after Save or Cancel has sent the panel back to `previousMenu`.
    std::function<void()> onBack;

    [[nodiscard]] presentation::MenuEffect& effect() { return panel_.effect(); }

    /// Opens the panel on slot `index` read-only / editable, hiding `fromMenu`.
    void ShowRule(int index, presentation::MenuEffect& fromMenu);
    void EditRule(int index, presentation::MenuEffect& fromMenu);
    /// Fills the rows from `rule`.
    void LoadMenuData();
    void OnSaveButtonClick();
    void OnCancelButtonClick();
    /// The back key: Cancel.
    void BackKey() { OnCancelButtonClick(); }

    /// The row listeners: row `row` chose `value` (a value for rows 0 and 1, 1/0 for yes/no).
    void OnButtonClick(int row, int value);
    void OnButton_2_Click(bool status);
    void OnButton_4_Click(bool status);
    void OnButton_5_Click(bool status);

  private:
    void Open(int index, presentation::MenuEffect& fromMenu, bool editable);
    /// Makes a dependent row clickable (when editable) and shows `value`, or locks it (when
    /// editable) and shows nothing chosen.
    void Follow(int row, bool unlocked, bool value);
    void Close();

    FrontEndContext& ctx_;
    ReportedPreferences prefs_;
    MenuPanel panel_;
};

}  // namespace skyrace::frontend
