#pragma once
// How the main menu reaches the setup menus it opens without knowing their classes: a builder
// makes them under the menu scene's "UI Root" and hands back, per menu, its pop-up effect, how
// its stored choices are restored, and the back action the main menu sets. The app may choose
// the builder (MenuScene::setupMenus, for tests); without one the main menu builds the game's
// own (BuildSetupMenus).
#include <functional>
#include <memory>

#include "frontend/front_end_context.hpp"
#include "presentation/ui_components.hpp"

namespace skyrace::frontend {

/// One setup menu as the main menu sees it.
struct SetupMenuLink {
    presentation::MenuEffect* effect = nullptr;
    std::function<void()> load;               // restores the stored choices
    std::function<void()>* onBack = nullptr;  // the menu's back action, set by the main menu
    /// The network host's Start with its number of person colours (the network host's menu
    /// only), set by the main menu when the network menus exist.
    std::function<void(int humans)>* createBattle = nullptr;
};

/// A link to any menu class with `MenuEffect& effect()`, `void Load()` and a public
/// `std::function<void()> onBack`.
template <class Menu>
[[nodiscard]] SetupMenuLink LinkTo(Menu& menu) {
    return {&menu.effect(), [&menu] { menu.Load(); }, &menu.onBack};
}

/// The three setup menus: who owns them, the single-player, this device's and the network
/// host's menu, and the back key (true when one of them, or what they opened, took it).
struct SetupMenuSet {
    std::shared_ptr<void> owner;
    SetupMenuLink single, multi, net;
    std::function<bool()> backKey;
};

using SetupMenusBuilder = std::function<SetupMenuSet(platform::Node& parent, FrontEndContext& ctx)>;

/// The game's setup menus (SetupMenus: single player, players on this device, network host, with
/// the rule editor they share).
[[nodiscard]] SetupMenuSet BuildSetupMenus(platform::Node& parent, FrontEndContext& ctx);

}  // namespace skyrace::frontend
