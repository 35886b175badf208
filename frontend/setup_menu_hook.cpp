/*
 * Builds the setup menus under one owner and exposes them as links.
 */
#include "frontend/setup_menu_hook.hpp"

#include <memory>

#include "frontend/start_game_menu.hpp"

namespace skyrace::frontend {

SetupMenuSet BuildSetupMenus(platform::Node& parent, FrontEndContext& ctx) {
    auto menus = std::make_shared<SetupMenus>(parent, ctx);
    // The links hold raw pointers into menus, so owner must outlive them.
    SetupMenuSet set{menus, LinkTo(menus->single), LinkTo(menus->multi), LinkTo(menus->net),
                     [m = menus.get()] { return m->BackKey(); }};
    set.net.createBattle = &menus->net.createBattle;
    return set;
}

}  // namespace skyrace::frontend
