#pragma once
// The selection groups the setup menus and the rule editor are built from. A group shows its
// state only by the tints of its buttons (the selected, normal and dimmed looks) and by which of
// them take clicks.
#include <array>
#include <functional>
#include <vector>

#include "core/types.hpp"
#include "presentation/ui_components.hpp"

namespace skyrace::frontend {

class StartGameMenu;
using presentation::UIButtonClick;

/// A group of buttons of which at most one is chosen (-1: none). A listener, when set, hears
/// every choice other than "none": the chosen position when `sendIndex`, else 1 for the yes
/// position and 0 for any other.
class SimpleSelectButtons {
  public:
    std::vector<UIButtonClick*> buttons;
    int index = -1;
    bool sendIndex = true;
    std::function<void(int)> listener;

    /// Makes `button` the group's next position; a click on it chooses that position.
    void Add(UIButtonClick& button);
    /// Position 1 means yes when `position` is non-zero, else position 0; no is the other one.
    void truePosition(int position) {
        _turePosition = position != 0 ? 1 : 0;
        _falsePosition = 1 - _turePosition;
    }
    [[nodiscard]] int yesPosition() const { return _turePosition; }

    void SelectButton(int number);
    /// Chooses `value` when it is a position of the group, else nothing.
    void Initial(int value);
    /// Chooses the yes or the no position.
    void Initial(bool value);
    [[nodiscard]] bool GetStatus() const { return index == _turePosition; }
    /// Makes one button (ignored outside the group) or every button clickable or not; the tints
    /// stay as they are.
    void ButtonClickEnable(int buttonID, bool state);
    void ButtonClickEnable(bool state);

  private:
    int _turePosition = 0;
    int _falsePosition = 1;
};

/// Who plays one colour in a setup menu (Human, AI, None) and the computer's strength (Low,
/// Mid, High, Expert). The strength is kept while the colour is not the computer's.
class PlayerSelectButtons {
  public:
    PlayerSelectButtons(StartGameMenu& owner, int colour, bool multiPlayer)
        : menu(owner), allowMultiPlayer(multiPlayer), colorIndex(colour) {}

    StartGameMenu& menu;
    /// By player type; a menu may leave a position out (null).
    std::array<UIButtonClick*, 3> playerButton{};
    /// By strength.
    std::array<UIButtonClick*, core::kAILevels> AILevelButton{};
    const bool allowMultiPlayer;
    const int colorIndex;
    int player = 0;
    int AI_Level = 0;

    /// Wires the buttons' clicks; in a one-person menu the AI button then takes no clicks (the
    /// person picks a colour by its Human button).
    void Activate();
    void SelectPlayer(int number);
    /// Only while the colour is the computer's.
    void SelectAILevel(int number);
    void SetupState(int type, int level) {
        player = type;
        AI_Level = level;
    }
    void updatedDisplay() { SelectPlayer(player); }
    void ChangeToAIPlayer() { SelectPlayer(1); }
    void DisplayAILevel(int number);
};

/// The rule chooser of a setup menu: one button per rule slot, Show and Edit. Edit takes clicks
/// only for the user's slots (2 and 3).
class GameRuleSelectButtons {
  public:
    static constexpr int kSlots = 4;

    std::array<UIButtonClick*, kSlots> buttons{};
    UIButtonClick* showButton = nullptr;
    UIButtonClick* editButton = nullptr;
    int index = 0;
    /// The enclosing menu's OnClickShowRule and OnClickEditRule.
    std::function<void()> onShow;
    std::function<void()> onEdit;

    /// Wires the buttons' clicks.
    void Activate();
    /// Chooses `number`, or slot 0 when it is not a slot.
    void Initial(int number);
    void SelectButton(int number);
    void ShowButton();
    void EditButton();
};

}  // namespace skyrace::frontend
