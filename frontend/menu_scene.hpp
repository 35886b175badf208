#pragma once
// The menu scene "MainMenu": the demonstration board (the board in the current theme with its
// sixteen standing pieces, the camera slowly turning and its view breathing) behind the main
// menu flow. A theme change from the menu repaints board, pieces and lights at once; a language
// change asks for the scene again, so that every text is made in the new language.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/game_rule.hpp"
#include "device/device_call_manager.hpp"
#include "frontend/demo_chess.hpp"
#include "frontend/front_end_context.hpp"
#include "frontend/game_manager.hpp"
#include "frontend/main_menu_gui.hpp"
#include "frontend/reported_preferences.hpp"
#include "platform/audio.hpp"
#include "platform/input.hpp"
#include "platform/localisation.hpp"
#include "platform/seeded_random.hpp"
#include "presentation/board_scene.hpp"

namespace skyrace::frontend {

/// What the menu scene is made with besides the frame loop's scheduler and tweens. Everything
/// referred to must outlive the scene.
struct MenuSceneParts {
    platform::Audio& audio;
    platform::Preferences& prefs;
    GameManager& manager;
    device::DeviceCallManager& device;
    core::GameRule& rule;
    presentation::EventSink events;
    presentation::SceneRequest request;
    SetupMenusBuilder setupMenus;                          // none: the game's own
    int localeLanguage = 0;                                // highlighted on the first run
    std::uint64_t seed = 1;                                // the other-apps button's draws
    net::BattleService* battle = nullptr;                  // none: no network play
    std::function<void(net::NetworkMenus*)> networkMenus;  // told of the network menus
    std::function<void()> resume{};                        // none: nothing to continue
    bool* resumeDamaged = nullptr;                         // set: the resume notice first
};

class MenuScene {
  public:
    /// Builds the scene and hands the device bridge's back key to the menus (until it goes).
    MenuScene(platform::Scheduler& scheduler, platform::Tweens& tweens, MenuSceneParts parts);
    ~MenuScene();
    MenuScene(const MenuScene&) = delete;
    MenuScene& operator=(const MenuScene&) = delete;

    void SetScreenSize(int width, int height);
    /// The pieces show their colour-blind marks or not (the stored choice).
    void BeforeDraw();
    /// The widgets on screen ("ui" lines, as the match's tree), one "demo <colour> <cell>
    /// <material>" line per demonstration piece, then "end".
    [[nodiscard]] std::vector<std::string> Tree() const;

    platform::Scheduler& scheduler;
    platform::Tweens& tweens;
    MenuSceneParts parts;
    presentation::BoardScene board;
    ReportedPreferences prefs;
    platform::Localisation localisation;
    platform::SeededRandom random;
    FrontEndContext ctx;
    platform::Node& camPosition;
    SelfRotation& rotation;
    DemoChess chess;
    std::unique_ptr<MainMenuGUI> gui;

  private:
    void Repaint(int theme);
};

}  // namespace skyrace::frontend
