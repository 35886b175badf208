/*
 * Turns rows of buttons into single choices for the setup menus. Clicks and the Initial calls run
 * through the same select methods, which store the choice and recolour the whole row. The simple
 * group then tells its listener, the player group tells its menu, and the rule group switches its
 * edit button. Buttons must be in place before Activate wires them.
 */
#include "frontend/select_buttons.hpp"

#include "frontend/start_game_menu.hpp"

namespace skyrace::frontend {

using presentation::kDimmedLook;
using presentation::kNormalLook;
using presentation::kSelectedLook;

void SimpleSelectButtons::Add(UIButtonClick& button) {
    const int position = static_cast<int>(buttons.size());
    buttons.push_back(&button);
    // The position is captured by value, so a button keeps the number it had when added. The group
    // is captured by address and must not move afterwards.
    button.target = [this, position] { SelectButton(position); };
}

// A number of -1 matches no button, so nothing is highlighted and the listener stays silent.
void SimpleSelectButtons::SelectButton(int number) {
    index = number;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        UIButtonClick& b = *buttons[i];
        b.color(static_cast<int>(i) == number ? kSelectedLook
                : b.clickEnable()             ? kNormalLook
                                              : kDimmedLook);
    }
    if (!listener || index == -1) return;
    // Without sendIndex the listener gets a yes or no: with _turePosition 0, choosing button 0
    // sends 1 and choosing button 1 sends 0.
    listener(sendIndex ? index : (index == _turePosition ? 1 : 0));
}

void SimpleSelectButtons::Initial(int value) {
    // With three buttons, 2 is accepted while 3 and -4 both become -1, meaning no selection.
    SelectButton(value >= 0 && value < static_cast<int>(buttons.size()) ? value : -1);
}

void SimpleSelectButtons::Initial(bool value) {
    SelectButton(value ? _turePosition : _falsePosition);
}

void SimpleSelectButtons::ButtonClickEnable(int buttonID, bool state) {
    if (buttonID < 0 || buttonID >= static_cast<int>(buttons.size())) return;
    buttons[static_cast<std::size_t>(buttonID)]->clickEnable(state);
}

void SimpleSelectButtons::ButtonClickEnable(bool state) {
    for (UIButtonClick* b : buttons)
        b->clickEnable(state);
}

void PlayerSelectButtons::Activate() {
    for (int i = 0; i < 3; ++i) {
        // Slots may be null, and those are skipped.
        if (UIButtonClick* b = playerButton[static_cast<std::size_t>(i)])
            b->target = [this, i] { SelectPlayer(i); };
    }
    for (int i = 0; i < core::kAILevels; ++i) {
        if (UIButtonClick* b = AILevelButton[static_cast<std::size_t>(i)])
            b->target = [this, i] { SelectAILevel(i); };
    }
    if (!allowMultiPlayer && playerButton[1] != nullptr) playerButton[1]->clickEnable(false);
}

void PlayerSelectButtons::SelectPlayer(int number) {
    // Stored before DisplayAILevel runs, which reads player to decide whether the levels are
    // dimmed.
    player = number;
    for (int i = 0; i < 3; ++i) {
        UIButtonClick* b = playerButton[static_cast<std::size_t>(i)];
        if (b == nullptr) continue;
        b->color(i == number                  ? kSelectedLook
                 : i == 0 || allowMultiPlayer ? kNormalLook
                                              : kDimmedLook);
    }
    DisplayAILevel(AI_Level);
    // With several players allowed, any choice is passed on; otherwise the menu hears only of
    // choice 0.
    if (allowMultiPlayer) {
        menu.UpdatePlayerStatus(colorIndex, number);
    } else if (player == 0) {
        menu.OnlyAllowPlayerSelect(colorIndex);
    }
}

void PlayerSelectButtons::SelectAILevel(int number) {
    // Levels count only while player is 1. AI_Level keeps its last value meanwhile, so it is
    // highlighted again when 1 is chosen.
    if (player != 1) return;
    AI_Level = number;
    DisplayAILevel(number);
}

void PlayerSelectButtons::DisplayAILevel(int number) {
    for (int i = 0; i < core::kAILevels; ++i) {
        UIButtonClick* b = AILevelButton[static_cast<std::size_t>(i)];
        if (b == nullptr) continue;
        b->color(player != 1 ? kDimmedLook : i == number ? kSelectedLook : kNormalLook);
    }
}

// Unlike the player group, no pointer is checked here, so all slots, showButton and editButton
// must be set.
void GameRuleSelectButtons::Activate() {
    for (int i = 0; i < kSlots; ++i)
        buttons[static_cast<std::size_t>(i)]->target = [this, i] { SelectButton(i); };
    showButton->target = [this] { ShowButton(); };
    editButton->target = [this] { EditButton(); };
}

void GameRuleSelectButtons::Initial(int number) {
    // Falls back to slot 0, so one rule is always selected after this call.
    SelectButton(number >= 0 && number < kSlots ? number : 0);
}

void GameRuleSelectButtons::SelectButton(int number) {
    index = number;
    for (int i = 0; i < kSlots; ++i)
        buttons[static_cast<std::size_t>(i)]->color(i == number ? kSelectedLook : kNormalLook);
    // Slots 0 and 1 cannot be edited; from slot 2 on the edit button works.
    const bool editable = number > 1;
    editButton->color(editable ? kNormalLook : kDimmedLook);
    editButton->clickEnable(editable);
}

void GameRuleSelectButtons::ShowButton() {
    if (onShow) onShow();
}

void GameRuleSelectButtons::EditButton() {
    // Checks the slot again, so a direct call obeys the same limit as a click.
    if (index > 1 && onEdit) onEdit();
}

}  // namespace skyrace::frontend
