#pragma once
// What the match scene's parts report for tools and tests that cannot look at pixels: one short
// line per event ("panel optionMenu up", "pref SoundVolume 0.25", "camera home"). The window
// prints them with `--events`; a scene without a listener reports nothing.
#include <functional>
#include <string_view>

namespace skyrace::presentation {

/// Receives one event line (no newline); empty when nobody listens.
using EventSink = std::function<void(std::string_view line)>;

/// Sends `line` to `sink` when somebody listens.
inline void Report(const EventSink& sink, std::string_view line) {
    if (sink) sink(line);
}

/// Asks the app to load the scene of this name ("MainMenu", "NormalGame"); the window switches
/// scenes between frames.
using SceneRequest = std::function<void(std::string_view scene)>;

}  // namespace skyrace::presentation
