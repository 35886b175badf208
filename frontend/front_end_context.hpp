#pragma once
// What every part of the front end shares: the frame loop's scheduler and tweens, the stored
// preferences, the localisation table, where event lines go and how a scene is asked for, and
// the app's one match configuration (`GameRule::CurrentRule()`), which the setup menus' Start
// writes before asking for "NormalGame", the network manager when the app has one, and whether
// the screen is tablet-shaped.
#include <functional>

#include "core/game_rule.hpp"
#include "net/network_menu_ports.hpp"
#include "platform/localisation.hpp"
#include "platform/preferences.hpp"
#include "platform/task.hpp"
#include "platform/tween.hpp"
#include "presentation/presentation_events.hpp"

namespace skyrace::frontend {

struct FrontEndContext {
    platform::Scheduler& scheduler;
    platform::Tweens& tweens;
    platform::Preferences& prefs;
    platform::Localisation& localisation;
    presentation::EventSink events;
    presentation::SceneRequest request;
    core::GameRule& rule;
    /// The network manager the network menus drive; null: no network play (the host's Start
    /// says it is not available and Join takes no clicks).
    net::BattleService* battle = nullptr;
    /// Told of the network menus when they are made (and of null when they go), so that the
    /// network manager can reach them.
    std::function<void(net::NetworkMenus*)> networkMenus;
    /// Goes on with the match the last run left unfinished; null: none can be resumed (the
    /// main menu shows no Continue).
    std::function<void()> resume{};
    /// Set while the record of an unfinished match was found damaged (and moved aside) and the
    /// notice has not been shown: the main menu shows it first and clears this. Null: never.
    bool* resumeDamaged = nullptr;
    /// The device bridge's tablet-layout flag (the menu scene sets it from the screen's shape);
    /// null: no bridge, the menus keep their design size as on a tablet.
    const bool* tabletLayout = nullptr;
};

}  // namespace skyrace::frontend
