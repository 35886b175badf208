#pragma once
// The match scene: a real local match on the board scene, with the presentation's parts as its
// ports, started on the window's frame loop. It builds the board scene (camera, lights, "UI
// Root"), then the parts with references to its nodes, then the match from the match options
// (the same configuration and random sources as a headless match, so the same decisions give the
// same events), and starts it. Per frame the window hands it the input that no widget took
// (Update, before the frame loop's step): taps pick pieces, keys play the person's turn.
//
// Event lines (the headless ones, then the parts' "panel", "pref" and "camera" lines) go to the
// EventSink; a "MainMenu" request asks the app to leave the match.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/match.hpp"
#include "core/match_options.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/localisation.hpp"
#include "platform/preferences.hpp"
#include "presentation/board_scene.hpp"
#include "presentation/dark_mode_controller.hpp"
#include "presentation/dice_display.hpp"
#include "presentation/keyboard_play.hpp"
#include "presentation/match_effects.hpp"
#include "presentation/match_event_lines.hpp"
#include "presentation/match_hud.hpp"
#include "presentation/net_message_label.hpp"
#include "presentation/pick_controls.hpp"
#include "presentation/presentation_events.hpp"
#include "presentation/sound_manager.hpp"
#include "presentation/touch_input.hpp"
#include "presentation/view_camera.hpp"

namespace skyrace::presentation {

/// The help overlay (F1): a panel "Help" below "UI Root" listing the controls, the developer
/// tools' keys last, one line each in the current language.
class HelpOverlay {
  public:
    /// The lines' texts, in order.
    static constexpr std::array<std::string_view, 9> kTextKeys = {
        "HelpTap",  "HelpStop", "HelpMark",     "HelpMove",   "HelpCount",
        "HelpView", "HelpKeys", "HelpPictures", "HelpNumbers"};

    HelpOverlay(platform::Node& uiRoot, const platform::Localisation& localisation);
    void Toggle() { panel_.SetActive(!panel_.activeSelf()); }
    [[nodiscard]] bool shown() const { return panel_.activeSelf(); }

  private:
    platform::Node& panel_;
};

class MatchScene {
  public:
    /// Called once the match is built, just before it starts: where a recorder is set, or a
    /// resumed or replayed match puts its state and random sources.
    using Prepare = std::function<void(MatchScene&)>;

    MatchScene(platform::Scheduler& scheduler, platform::Tweens& tweens, platform::Audio& audio,
               platform::Preferences& prefs, const core::MatchOptions& options, int theme,
               EventSink events, SceneRequest request, device::DeviceCallManager* device = nullptr,
               const Prepare& prepare = {});
    /// A match of a ready configuration (the setup menus' `GameRule`), its dice seeded by
    /// `seed`; the stored preferences are read only for what the parts keep (volume, language).
    /// With a `hub` (which must outlive the scene) it is this device's scene of a network match:
    /// a joined device's hub replaces `setup.config` with the host's before the board is built.
    MatchScene(platform::Scheduler& scheduler, platform::Tweens& tweens, platform::Audio& audio,
               platform::Preferences& prefs, const core::GameRule& rule, std::uint64_t seed,
               int theme, EventSink events, SceneRequest request,
               device::DeviceCallManager* device = nullptr, const Prepare& prepare = {},
               core::NetworkHub* hub = nullptr);
    ~MatchScene();
    MatchScene(const MatchScene&) = delete;
    MatchScene& operator=(const MatchScene&) = delete;

    /// Per frame, before the frame loop's step. The HUD, the pick controls and the keys see
    /// every frame; taps and camera gestures reach the board only when the widgets did not take
    /// the finger (`widgetsTook`).
    void Update(const platform::GestureInput& input, bool widgetsTook);
    /// Screen size in pixels: the cameras' aspect, the home zoom and the die's place.
    void SetScreenSize(int width, int height);
    /// The device's back key: the option menu, or resume from it.
    void BackKey() { hud.BackKey(); }
    /// Whether the game-over panel has been shown.
    [[nodiscard]] bool over() const { return over_; }
    /// Only watched (a replay): the persons' seats are played from elsewhere, so taps and keys
    /// never reach the board or the person's turn (the HUD and the camera still take them).
    bool watching = false;

    /// The screen point (pixels from the bottom left) of the topmost piece on `cell`, or of the
    /// cell itself when no piece is there.
    [[nodiscard]] glm::vec2 CellScreenPoint(int cell) const;
    /// What is on screen: one "ui <path> <x> <y> <width> <height> <text>" line per active widget
    /// below "UI Root" (pixels from the bottom left of the last layout), one "label <cell>
    /// <number>" line per number label shown on the board, then "end".
    [[nodiscard]] std::vector<std::string> Tree() const;

    platform::Scheduler& scheduler;
    platform::Tweens& tweens;
    platform::Audio& audio;
    platform::Preferences& prefs;
    EventSink events;
    SceneRequest request;

    BoardScene board;
    core::MatchSetup setup;
    MatchEventLines lines;
    platform::Localisation localisation;
    SoundManager sound;
    GameGUIController hud;
    PickControls pick;
    ViewCamera rig;
    DiceDisplay dice;
    DarkModeController lighting;
    MatchEffects effects;
    TouchInput touch;
    KeyboardPlay keys;
    HelpOverlay help;
    /// The network message line, hidden in a local match; a network match connects it to its
    /// replication hub's message slot (netMessage.Connect).
    NetMessageLabel netMessage;
    core::Match& match() const { return *board.match; }

  private:
    MatchScene(platform::Scheduler& scheduler, platform::Tweens& tweens, platform::Audio& audio,
               platform::Preferences& prefs, const core::MatchOptions* options,
               const core::GameRule* rule, std::uint64_t seed, int theme, EventSink events,
               SceneRequest request, device::DeviceCallManager* device, const Prepare& prepare,
               core::NetworkHub* hub);

    /// Records the HUD's messages and finishing places as event lines and passes every call on
    /// to the HUD part.
    class HudRelay final : public core::HudPort {
      public:
        explicit HudRelay(MatchScene& scene) : scene_(scene) {}
        core::HudPort* target = nullptr;
        void ShowMessage(std::string_view key) override;
        void ClearMessage() override { target->ClearMessage(); }
        void CreatePlayer(const std::array<bool, 4>& available, int humanColor) override {
            target->CreatePlayer(available, humanColor);
        }
        void SelectPlayer(int color) override { target->SelectPlayer(color); }
        void BonusTrunCountLabel(int color, int count) override {
            target->BonusTrunCountLabel(color, count);
        }
        void PlayerWinState(int color, int rank) override;
        platform::Task UpdatePlayerSequenceOrder(std::vector<int> order) override {
            return target->UpdatePlayerSequenceOrder(std::move(order));
        }
        void LoadGameoverMenu(const std::array<int, 4>& winState) override;

      private:
        MatchScene& scene_;
    };

    HudRelay hud_{*this};
    bool over_ = false;
};

}  // namespace skyrace::presentation
