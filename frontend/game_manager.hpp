#pragma once
// The settings that apply to the whole app and outlive scene changes: the theme (0..3, stored
// as "Themes") and the colour scheme that follows from it, the language numbering shared by
// the main menu and the device bridge, and the light themes' random background picture. One
// GameManager lives as long as the app (the window keeps it across scenes); whoever shows
// something in the theme's colours listens to `onThemeChanged`, so a change applies everywhere
// at once.
#include <functional>
#include <string_view>

#include "device/locale_language.hpp"
#include "platform/localisation.hpp"
#include "platform/preferences.hpp"
#include "platform/random.hpp"
#include "presentation/presentation_events.hpp"

namespace skyrace::frontend {

class GameManager {
  public:
    /// The stored theme's key.
    static constexpr std::string_view kThemesKey = "Themes";
    static constexpr int kThemeCount = 4;

    /// Loads the stored theme (LoadSavedStatus). `prefs` must outlive the manager; `events`
    /// hears "theme <n>" on every change and "pref Themes <n>" on every write.
    GameManager(platform::Preferences& prefs, presentation::EventSink events);

    /// Sets `themes` from the stored "Themes" value (out of range or of another type: 0,
    /// rewritten at once).
    void LoadSavedStatus();

    [[nodiscard]] int themes() const { return themes_; }
    /// Applies theme `v` (outside 0..3: theme 0) and stores it when it differs from the stored
    /// one; listeners hear the change.
    void themes(int v);
    /// The next theme: 0, 1, 2, 3, 0 ...
    void NextTheme() { themes(themes_ + 1); }
    /// The colour scheme of the theme (0..1): theme 1 uses scheme 0, the others scheme 1.
    [[nodiscard]] int colorIndex() const { return colorIndex_; }
    /// Themes 2 and 3 are the dark ones.
    [[nodiscard]] bool dark() const { return themes_ > 1; }

    /// Called with the new theme after every change: the running scene repaints what it shows
    /// (it sets this when it starts and clears it when it goes).
    std::function<void(int theme)> onThemeChanged;

    [[nodiscard]] platform::Preferences& prefs() const { return prefs_; }
    [[nodiscard]] const presentation::EventSink& events() const { return events_; }

  private:
    /// Sets and stores the theme; with `announce` the event line and the listeners hear it.
    void Apply(int v, bool announce);

    platform::Preferences& prefs_;
    presentation::EventSink events_;
    int themes_ = 0;
    int colorIndex_ = 1;
};

/// The colour scheme of a theme (0..3; any other value as theme 0).
[[nodiscard]] constexpr int ColorIndexOf(int theme) {
    return theme == 1 ? 0 : 1;
}

/// The language number (0 English, 1 Chinese-T, 2 Chinese-S) of a system locale.
using device::LanguageOfLocale;

/// The light themes' background picture: one of the twenty drawn uniformly.
class PictureControl {
  public:
    static constexpr int kPictures = 20;
    /// Draws the picture number 0..19.
    [[nodiscard]] static int Initial(platform::Random& random);
};

}  // namespace skyrace::frontend
