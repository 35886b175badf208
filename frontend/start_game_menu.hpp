#pragma once
// The three setup menus before a match, one class with three fixed configurations: who plays
// each colour (a person, the computer at a strength, nobody), the rule slot and three play
// options. Each menu keeps its last choices under keys of its own, restores them every time it
// is opened, and on Start stores them, writes them into the match configuration and asks for
// the match scene "NormalGame" (the network host's menu asks for a room instead).
//
//   SinglePlayMenu single(menuRoot, ctx);     // built hidden under menuRoot
//   single.ruleMenu = &ruleEditor;            // Show and Edit open the rule editor
//   single.onBack = [&] { mainMenu.Popup(); single.effect().GoDown(); };
//   single.Open();                            // restores the stored choices and pops up
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/front_end_context.hpp"
#include "frontend/game_rule_menu.hpp"
#include "frontend/menu_panel.hpp"
#include "frontend/reported_preferences.hpp"
#include "frontend/select_buttons.hpp"

namespace skyrace::frontend {

/// What makes one setup menu different from the others.
struct SetupMenuKind {
    std::string_view panel;      // the panel's node name
    std::string_view widgets;    // the first word of its widgets' names
    std::string_view titleKey;   // its title's localisation key
    std::string_view keyPrefix;  // its stored keys' prefix (menuFilename)
    bool isAllowMultiplayer;     // more than one person may play
    bool isNetPlay;              // the network host's menu
};

class StartGameMenu {
  public:
    StartGameMenu(platform::Node& parent, FrontEndContext& ctx, const SetupMenuKind& kind);
    virtual ~StartGameMenu() = default;
    StartGameMenu(const StartGameMenu&) = delete;
    StartGameMenu& operator=(const StartGameMenu&) = delete;

    /// The rule editor that Show and Edit open; none: they do nothing.
    GameRuleMenu* ruleMenu = nullptr;
    /// The back button and the back key (when no sub-panel is up) call it.
    std::function<void()> onBack;
    /// The network host's Start with the number of person colours, once the network menus
    /// can open a room; while it is empty Start says that network play is not available yet.
    std::function<void(int humans)> createBattle;

    std::array<std::unique_ptr<PlayerSelectButtons>, 4> playerButton;
    GameRuleSelectButtons gameRuleButton;
    SimpleSelectButtons autoRollingButton;
    SimpleSelectButtons autoControlButton;
    SimpleSelectButtons confirmControlButton;
    UIButtonClick* startButton = nullptr;
    const bool isAllowMultiplayer;
    const bool isNetPlay;
    /// The player type of each colour (0 Human, 1 AI, 2 None), for the seat check.
    std::array<int, 4> player{};

    [[nodiscard]] presentation::MenuEffect& effect() { return panel_.effect(); }

    /// Restores the stored choices and pops the menu up.
    void Open();
    /// Restores the stored choices (a value out of its range reads as 0).
    void Load();
    /// Stores the current choices and flushes.
    void Save();
    [[nodiscard]] std::string_view menuFilename() const { return kind_.keyPrefix; }
    [[nodiscard]] int LoadData(std::string_view key, int max) const {
        return ReadChoice(ctx_.prefs, key, max);
    }
    void OnlyAllowPlayerSelect(int colorIndex);
    void UpdatePlayerStatus(int colorIndex, int playerType);
    /// Enables Start when enough seats are taken.
    void CheckNumberOfPlayer();
    void OnClickShowRule();
    void OnClickEditRule();
    void OnClickStart();
    void StartGame();
    /// Closes the network notice when it is up, else cancels the rule editor when this menu
    /// opened it and it is up, else the back button.
    void BackKey();
    /// Whether Start takes clicks.
    [[nodiscard]] bool startAvailable() const { return startButton->clickEnable(); }
    /// Every localisation key the setup menus show.
    [[nodiscard]] static std::vector<std::string> TextKeys();
    /// The network notice ("network play is not available yet"); only in the network menu.
    [[nodiscard]] presentation::MenuEffect* notice() {
        return notice_.get() ? &notice_->effect() : nullptr;
    }

  private:
    void Build();
    void Back();
    [[nodiscard]] std::string Key(std::string_view suffix) const;
    [[nodiscard]] std::string PlayerKey(int colour) const;
    [[nodiscard]] std::string WidgetName(std::string_view rest) const;

    FrontEndContext& ctx_;
    const SetupMenuKind kind_;
    ReportedPreferences prefs_;
    MenuPanel panel_;
    std::unique_ptr<MenuPanel> notice_;
};

/// One person against the computer: the person's colour is stored under "YourID".
class SinglePlayMenu : public StartGameMenu {
  public:
    static constexpr SetupMenuKind kKind{"SinglePlayMenu", "Single", "SetupSingleTitle",
                                         "PlayMenu-0-",    false,    false};
    SinglePlayMenu(platform::Node& parent, FrontEndContext& ctx)
        : StartGameMenu(parent, ctx, kKind) {}
};

/// Several people on this device: each colour's player type under "PlayerID-1-<colour>".
class MultiPlayMenu : public StartGameMenu {
  public:
    static constexpr SetupMenuKind kKind{"MultiPlayMenu", "Multi", "SetupMultiTitle",
                                         "PlayMenu-1-",   true,    false};
    MultiPlayMenu(platform::Node& parent, FrontEndContext& ctx)
        : StartGameMenu(parent, ctx, kKind) {}
};

/// The host of a local-network match: each colour's player type under "PlayerID-2-<colour>".
class NetPlayMenu : public StartGameMenu {
  public:
    static constexpr SetupMenuKind kKind{"NetPlayMenu", "Net", "SetupNetTitle",
                                         "PlayMenu-2-", true,  true};
    NetPlayMenu(platform::Node& parent, FrontEndContext& ctx) : StartGameMenu(parent, ctx, kKind) {}
};

/// Every localisation key the setup menus and the rule editor show, once each.
[[nodiscard]] std::vector<std::string> SetupTextKeys();

/// The three setup menus and the one rule editor they share, wired to each other; the back key
/// goes to whichever of them is up.
class SetupMenus {
  public:
    SetupMenus(platform::Node& parent, FrontEndContext& ctx);

    GameRuleMenu ruleMenu;
    SinglePlayMenu single;
    MultiPlayMenu multi;
    NetPlayMenu net;

    /// Handles the back key when one of the panels is up; false when none is.
    bool BackKey();
    [[nodiscard]] std::array<StartGameMenu*, 3> menus() { return {&single, &multi, &net}; }
};

}  // namespace skyrace::frontend
