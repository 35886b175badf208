#pragma once
// What every part of the front end shares: the frame loop's scheduler and tweens, the stored
// preferences, the localisation table, where event lines go and how a scene is asked for, and
// the app's one match configuration (`GameRule::CurrentRule()`), which the setup menus' Start
// writes before asking for "NormalGame".
#include "core/game_rule.hpp"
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
};

}  // namespace skyrace::frontend
