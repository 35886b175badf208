/*
 * Shows one rule slot as rows of selection buttons and keeps the rows and the rule set in step.
 * Open loads the slot into `rule` and LoadMenuData fills the rows from it; clicks come back
 * through OnButtonClick, which writes the matching field. Rows 2, 4 and 5 also unlock or lock rows
 * 3, 9 and 6. Save stores `rule` before closing, Cancel just closes.
 */
#include "frontend/game_rule_menu.hpp"

#include "core/rule_switches.hpp"

namespace skyrace::frontend {

namespace {

constexpr glm::vec2 kFrameSize{1200.0f, 700.0f};
constexpr float kRowTop = -70.0f;
constexpr float kRowStep = 46.0f;
constexpr glm::vec2 kChoiceSize{170.0f, 40.0f};
constexpr float kChoiceLeft = 480.0f;
constexpr float kChoiceStep = 180.0f;
constexpr glm::vec2 kTopLeft{0.0f, 1.0f};

const core::RuleSwitch& Switch(int row) {
    return core::kRuleSwitches[static_cast<std::size_t>(row)];
}

}  // namespace

std::string GameRuleMenu::ChoiceName(int row, int position) {
    if (!Switch(row).flag) return "Value" + std::to_string(position);
    return position == kYesPosition ? "Yes" : "No";
}

std::string GameRuleMenu::CaptionKey(int row) {
    return "Rule-" + std::string(Switch(row).name);
}

std::string GameRuleMenu::ChoiceKey(int row, int position) {
    // The yes/no rows share "RuleYes" and "RuleNo"; a value row has keys of its own, ending for
    // example in "-1".
    if (Switch(row).flag) return "Rule" + ChoiceName(row, position);
    return CaptionKey(row) + "-" + std::to_string(position);
}

int GameRuleMenu::Choices(int row) {
    // Positions count from 0, so a `hi` of 2 needs three buttons.
    return Switch(row).flag ? 2 : Switch(row).hi + 1;
}

// The list holds repeats, since each yes/no row adds the shared Yes and No keys again.
std::vector<std::string> GameRuleMenu::TextKeys() {
    std::vector<std::string> keys{"RuleEditTitle", "RuleEditSave", "Cancel"};
    for (int row = 0; row < kRows; ++row) {
        keys.push_back(CaptionKey(row));
        for (int p = 0; p < Choices(row); ++p)
            keys.push_back(ChoiceKey(row, p));
    }
    return keys;
}

GameRuleMenu::GameRuleMenu(platform::Node& parent, FrontEndContext& ctx)
    : ctx_(ctx),
      prefs_(ctx.prefs, ctx.events),
      panel_(parent, "GameRuleMenu", kFrameSize, "RuleEditTitle", ctx) {
    for (int row = 0; row < kRows; ++row) {
        // Rows run downwards from the top edge: row 0 at -70, row 10 at -70 - 460 = -530.
        const float y = kRowTop - kRowStep * static_cast<float>(row);
        panel_.Label("Caption" + std::to_string(row), CaptionKey(row), kTopLeft, {30.0f, y},
                     {430.0f, kChoiceSize.y}, 22.0f);
        SimpleSelectButtons& group = ruleButtons[static_cast<std::size_t>(row)];
        group.sendIndex = !Switch(row).flag;
        group.truePosition(kYesPosition);
        for (int p = 0; p < Choices(row); ++p) {
            group.Add(panel_.Button(
                "RuleRow" + std::to_string(row) + ChoiceName(row, p), ChoiceKey(row, p), kTopLeft,
                {kChoiceLeft + kChoiceStep * static_cast<float>(p), y}, kChoiceSize));
        }
        // The listener captures `this`, so the menu must stay at one address once it is built.
        group.listener = [this, row](int value) { OnButtonClick(row, value); };
    }
    saveButton = &panel_.Button("RuleSave", "RuleEditSave", {0.5f, 0.0f}, {-130.0f, 20.0f},
                                {220.0f, 64.0f}, [this] { OnSaveButtonClick(); });
    panel_.Button("RuleCancel", "Cancel", {0.5f, 0.0f}, {130.0f, 20.0f}, {220.0f, 64.0f},
                  [this] { OnCancelButtonClick(); });
}

void GameRuleMenu::ShowRule(int index, presentation::MenuEffect& fromMenu) {
    Open(index, fromMenu, false);
}

void GameRuleMenu::EditRule(int index, presentation::MenuEffect& fromMenu) {
    Open(index, fromMenu, true);
}

void GameRuleMenu::Open(int index, presentation::MenuEffect& fromMenu, bool editable) {
    previousMenu = &fromMenu;
    fromMenu.GoDown();
    panel_.FitScreen();
    effect().Popup();
    // All rows are switched together first; LoadMenuData afterwards locks the dependent ones, so
    // it has to come later. `isEditable` must be set by then too, because Follow reads it.
    for (SimpleSelectButtons& row : ruleButtons)
        row.ButtonClickEnable(editable);
    isEditable = editable;
    saveButton->color(editable ? presentation::kNormalLook : presentation::kDimmedLook);
    saveButton->clickEnable(editable);
    ruleIndex = index;
    // Loading on every opening drops whatever an earlier visit changed and then cancelled.
    rule.LoadRule(index, ctx_.prefs);
    LoadMenuData();
}

void GameRuleMenu::LoadMenuData() {
    ruleButtons[0].Initial(rule.startNumber);
    ruleButtons[1].Initial(rule.triple6);
    for (int row = 2; row < kRows; ++row)
        ruleButtons[static_cast<std::size_t>(row)].Initial(rule.Field(row) == 1);
    // Row 8 mirrors row 4 and takes no clicks even in an editable slot.
    ruleButtons[8].ButtonClickEnable(false);
    // Running the click handlers with the loaded values puts the dependent rows into their right
    // state. Row 4's handler also sets `canFlyThrough` to the value of `canInterceptMoreChess`,
    // whatever was loaded for it.
    OnButton_2_Click(rule.isTrackedMove);
    OnButton_4_Click(rule.canInterceptMoreChess);
    OnButton_5_Click(rule.canPassThrough);
}

void GameRuleMenu::OnButtonClick(int row, int value) {
    switch (row) {
        case 2:
            OnButton_2_Click(value == 1);
            break;
        case 4:
            OnButton_4_Click(value == 1);
            break;
        case 5:
            OnButton_5_Click(value == 1);
            break;
        case 8:  // shown only: it follows row 4
            break;
        default:
            rule.SetField(row, value);
    }
}

void GameRuleMenu::Follow(int row, bool unlocked, bool value) {
    SimpleSelectButtons& group = ruleButtons[static_cast<std::size_t>(row)];
    // In a read-only slot the rows stay as Open left them, unclickable, even when the dependency
    // would unlock them.
    if (isEditable) group.ButtonClickEnable(unlocked);
    if (unlocked) {
        group.Initial(value);
    } else {
        // Only the display is emptied. Follow leaves the field in `rule` alone, so the earlier
        // choice shows again after unlocking.
        group.Initial(-1);
    }
}

void GameRuleMenu::OnButton_2_Click(bool status) {
    rule.isTrackedMove = status;
    Follow(3, status, rule.isTrackedMoveAtStart);
}

void GameRuleMenu::OnButton_4_Click(bool status) {
    rule.canInterceptMoreChess = status;
    rule.canFlyThrough = status;
    ruleButtons[8].Initial(rule.canFlyThrough);
    // The dependency is inverted: Yes in row 4 locks row 9, No opens it. Row 5 does the same to
    // row 6.
    Follow(9, !status, rule.isCanNotFlyThenJump);
}

void GameRuleMenu::OnButton_5_Click(bool status) {
    rule.canPassThrough = status;
    Follow(6, !status, rule.isCannotPassThroughRebound);
}

void GameRuleMenu::OnSaveButtonClick() {
    rule.SaveRule(prefs_);
    Close();
}

void GameRuleMenu::OnCancelButtonClick() {
    Close();
}

void GameRuleMenu::Close() {
    // The back key ends here too; when the panel is not showing, `previousMenu` must not pop up
    // and `onBack` must not run.
    if (!effect().showing()) return;
    if (previousMenu != nullptr) previousMenu->Popup();
    effect().GoDown();
    if (onBack) onBack();
}

}  // namespace skyrace::frontend
