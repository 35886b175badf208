#include "frontend/game_manager.hpp"

#include <string>

#include "frontend/reported_preferences.hpp"

namespace skyrace::frontend {

GameManager::GameManager(platform::Preferences& prefs, presentation::EventSink events)
    : prefs_(prefs), events_(std::move(events)) {
    LoadSavedStatus();
}

void GameManager::LoadSavedStatus() {
    Apply(prefs_.GetInt(kThemesKey), false);
}

void GameManager::themes(int v) {
    Apply(v, true);
}

void GameManager::Apply(int v, bool announce) {
    themes_ = v >= 0 && v < kThemeCount ? v : 0;
    colorIndex_ = ColorIndexOf(themes_);
    // Rewritten only when it differs (absent reads as 0), so loading a good stored value writes
    // nothing; a value of another type than an integer differs too.
    const bool same =
        prefs_.HasKey(kThemesKey) ? prefs_.FindInt(kThemesKey) == themes_ : themes_ == 0;
    if (!same) {
        ReportedPreferences reported(prefs_, events_);
        reported.SetInt(kThemesKey, themes_);
        reported.Flush();
    }
    if (!announce) return;
    presentation::Report(events_, "theme " + std::to_string(themes_));
    if (onThemeChanged) onThemeChanged(themes_);
}

int PictureControl::Initial(platform::Random& random) {
    return random.Uniform(0, kPictures - 1);
}

}  // namespace skyrace::frontend
