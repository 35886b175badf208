#pragma once
// The main menu flow of the menu scene: the panels in front of the demonstration board (main
// menu, multiplayer menu, option menu, language menu, quit menu, no-internet notice, and the
// setup menus it opens), one in front at a time, popped up and down by their MenuEffect. It asks
// for the language on the first run, cycles the theme, keeps people without an internet
// connection out of the multiplayer menu after two warnings, and hands quitting, rating and
// store links to the device bridge.
//
// Widgets below "UI Root" (the names a script clicks are listed in docs/menus.md):
//   Title_E, Title_T, Title_S                     the title picture per language
//   MainMenu, MultiMenu, OptionMenu, LanguageMenu, QuitMenu, NoInternetMenu,
//   ResumeDamagedMenu                                                         the panels
//   OptionMenu/Frame/PrivacyButton   shown only to users under the European consent rules
//
// With a match to resume (FrontEndContext::resume) the main menu has a Continue button above the
// others; a damaged record of one shows the ResumeDamagedMenu notice before the main menu.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_call_manager.hpp"
#include "device/privacy_button.hpp"
#include "frontend/front_end_context.hpp"
#include "frontend/game_manager.hpp"
#include "frontend/menu_panel.hpp"
#include "frontend/network_ui_module.hpp"
#include "frontend/reported_preferences.hpp"
#include "frontend/setup_menu_hook.hpp"
#include "platform/audio.hpp"
#include "platform/random.hpp"

namespace skyrace::frontend {

class MainMenuGUI;

/// The title picture, one per language (0 English, 1 Chinese-T, 2 Chinese-S): a plate with the
/// game's name in that language.
class TitleSelect {
  public:
    static constexpr std::array<std::string_view, 3> kTitles = {"Skyrace", "天空飛行棋",
                                                                "天空飞行棋"};
    static constexpr std::array<std::string_view, 3> kNames = {"Title_E", "Title_T", "Title_S"};

    explicit TitleSelect(platform::Node& uiRoot);
    /// Shows the title of `number` (any other number: English); unless `isInitial` the others
    /// are hidden first.
    void UseLanguage(int number, bool isInitial);
    void DisableAll();
    /// The title shown, or -1.
    [[nodiscard]] int shown() const;

  private:
    std::array<platform::Node*, 3> titles_{};
};

/// The no-internet notice's logic: the count of offline attempts in a row, stored as
/// "NoInternetTimes" (a negative stored value reads as 100), and the text it shows.
class NoInternetMenu {
  public:
    static constexpr std::string_view kKey = "NoInternetTimes";

    NoInternetMenu(MainMenuGUI& menu, platform::UILabel& label, platform::Preferences& prefs,
                   const platform::Localisation& localisation);

    /// The count after the latest entry.
    int enterTimes = 0;
    [[nodiscard]] int noInternetTimes() const;
    /// Stores the count (flushing) when it differs from the stored one.
    void noInternetTimes(int value);
    /// One more offline attempt: counts it, sets the text and shows the notice.
    void Load();
    /// A connection was found: the count returns to 0.
    void Reset() { noInternetTimes(0); }
    /// The notice's button: on to the multiplayer menu for the first two attempts in a row.
    void OnClickConfirm();
    /// The localisation key of the text for attempt `n`.
    [[nodiscard]] static std::string_view MessageKey(int n);

  private:
    MainMenuGUI& menu_;
    platform::UILabel& label_;
    platform::Preferences& prefs_;
    const platform::Localisation& localisation_;
};

/// A button advertising one other app of the publisher, drawn from `gameLink` each time it
/// shows, never this app's own row.
class OtherGamesButton {
  public:
    struct Row {
        std::string_view icon;     // the picture's name
        std::string_view storeId;  // the app's identifier in the app store
    };
    static constexpr std::string_view currentGameName = "Icon-Skyrace";
    static constexpr std::array<Row, 10> gameLink{{
        {"Icon-Skyrace", "org.skyrace.game"},
        {"Icon-Harbour Lights", "org.skyrace.harbour"},
        {"Icon-Marble Run", "org.skyrace.marbles"},
        {"Icon-Tile Garden", "org.skyrace.tiles"},
        {"Icon-Paper Kites", "org.skyrace.kites"},
        {"Icon-Night Train", "org.skyrace.train"},
        {"Icon-Pond Frogs", "org.skyrace.frogs"},
        {"Icon-Word Lantern", "org.skyrace.lantern"},
        {"Icon-Stone Circle", "org.skyrace.stones"},
        {"Icon-Cloud Miners", "org.skyrace.miners"},
    }};

    OtherGamesButton(presentation::UIButtonClick& button, platform::UILabel& label,
                     platform::Random& random, device::DeviceCallManager& device);
    /// Draws the row to show and shows it.
    void UpdateButton();
    /// Hides the button.
    void Hide();
    void OnClickButton();
    [[nodiscard]] int index() const { return index_; }

  private:
    presentation::UIButtonClick& button_;
    platform::UILabel& label_;
    platform::Random& random_;
    device::DeviceCallManager& device_;
    int index_ = 1;
};

class MainMenuGUI {
  public:
    /// The stored first-run flag: 1 once the language menu has been shown.
    static constexpr std::string_view kInitializationKey = "Initialization";

    /// Builds every panel under `uiRoot`, then the setup menus with `setupMenus` (none:
    /// BuildSetupMenus), and runs the menu scene's start: the first-run language menu or the
    /// main menu. `localeLanguage` is the language highlighted on the first run (the desktop's
    /// LANG). Everything passed in must outlive the menu.
    MainMenuGUI(platform::Node& uiRoot, FrontEndContext& ctx, GameManager& manager,
                device::DeviceCallManager& device, platform::Audio& audio, platform::Random& random,
                const SetupMenusBuilder& setupMenus, int localeLanguage);
    ~MainMenuGUI();
    MainMenuGUI(const MainMenuGUI&) = delete;
    MainMenuGUI& operator=(const MainMenuGUI&) = delete;

    /// The screen's aspect decides the layout width: 1280 units when wider than 2:3 (tablets
    /// and the desktop), 720 otherwise; the device bridge's tablet flag says which.
    void SetScreenSize(int width, int height);
    /// The back key: the setup menus' own first, else the quit menu (OnLoadQuitMenu).
    void BackKey();
    /// The network menus' Join; set when the app has a network manager (FrontEndContext::battle),
    /// otherwise the button takes no clicks.
    std::function<void()> findBattle;
    /// Asked to repaint the demonstration board after a theme change.
    std::function<void()> onThemeButton;

    // Button handlers.
    void OnClickLoadSinglePlayMenu();
    void ReturnFromSinglePlayMenu();
    void OnClickMultiMenu();
    void ReturnFromMultiMenu();
    void OnClickLoadMultiPlayMenu();
    void ReturnFromMultiPlayMenu();
    void OnClickLoadNetPlayMenu();
    void ReturnFromNetPlayMenu();
    void OnClickJoinNetworkGameMenu();
    void OnClickLoadOptionMenu();
    void OnClickReturnFromOptionMenu();
    void OnClickChangeLanguageButton();
    void OnChangeLanguage(int number);
    void OnClickChangeThemesButton();
    void OnLoadQuitMenu();
    void OnClickReturnFromQuitMenuButton();
    void OnClickQuitGameButton();
    void OnClickRateIt() { device_.WriteReview(); }
    void OnClickShowFacebookPage() { device_.OpenFacebookLink(); }
    void OnClickShowMoreGames() { device_.OpenAllOtherGameLinks(); }
    void OnClickBackFromNoInternetMenu();
    void OnClickContinue();
    void OnClickResumeDamagedOk();

    // Called by the network menus and the notice.
    void OnClickBackFromFindBattleUI() { MultiMenu().Popup(); }
    void OnClickBackFromGameRoomUI() { MultiMenu().Popup(); }
    void OnClickBackFromNetworkUI();
    void DisableMainMenu() { MainMenu().HideAtOnce(); }
    void CallFromNoInternetMenuShowMenu();
    void CallFromNoInternetMenuContinuePlay(bool isAllowPlay);

    void DisplayFullScreenAd() { device_.ShowFullScreenAd(0); }
    void DisplayMultiPlayFullScreenAd() { device_.ShowFullScreenAd(1); }
    void DisplayDisconnectFullScreenAd() { device_.ShowFullScreenAd(2); }

    [[nodiscard]] presentation::MenuEffect& MainMenu() { return main_->effect(); }
    [[nodiscard]] presentation::MenuEffect& MultiMenu() { return multi_->effect(); }
    [[nodiscard]] presentation::MenuEffect& OptionMenu() { return option_->effect(); }
    [[nodiscard]] presentation::MenuEffect& LanguageMenu() { return language_->effect(); }
    [[nodiscard]] presentation::MenuEffect& QuitMenu() { return quit_->effect(); }
    [[nodiscard]] presentation::MenuEffect& NoInternetPanel() { return noInternetPanel_->effect(); }
    [[nodiscard]] presentation::MenuEffect& ResumeDamagedPanel() {
        return resumeDamaged_->effect();
    }
    [[nodiscard]] NoInternetMenu& noInternet() { return *noInternet_; }
    [[nodiscard]] TitleSelect& title() { return title_; }
    [[nodiscard]] OtherGamesButton& otherGames() { return *otherGames_; }
    [[nodiscard]] device::PrivacyButton& privacy() { return *privacy_; }
    [[nodiscard]] SetupMenuSet& setupMenus() { return setup_; }
    /// The network menus, or null without a network manager.
    [[nodiscard]] NetworkUIModule* netModule() { return netModule_.get(); }
    bool showDisconnectAd = false;

    /// Every localisation key the main menu flow shows (besides the HUD's "Volume").
    [[nodiscard]] static std::vector<std::string_view> TextKeys();

  private:
    void Build(int localeLanguage);
    /// Builds the network menus and connects Join, the host's Start and the menus' events.
    void BuildNetworkMenus(net::BattleService& control);
    void Start();
    /// Shows `show` and hides `hide`, in this order.
    static void Swap(presentation::MenuEffect& show, presentation::MenuEffect& hide);

    FrontEndContext& ctx_;
    GameManager& manager_;
    device::DeviceCallManager& device_;
    platform::Audio& audio_;
    platform::Random& random_;
    ReportedPreferences prefs_;
    platform::Node& uiRoot_;
    TitleSelect title_;
    std::unique_ptr<MenuPanel> main_, multi_, option_, language_, quit_, noInternetPanel_,
        resumeDamaged_;
    std::unique_ptr<NoInternetMenu> noInternet_;
    std::unique_ptr<OtherGamesButton> otherGames_;
    std::unique_ptr<device::PrivacyButton> privacy_;
    platform::UISlider* soundBar_ = nullptr;
    presentation::UIButtonClick* join_ = nullptr;
    SetupMenuSet setup_;
    std::unique_ptr<NetworkUIModule> netModule_;  // goes before the setup menus it is wired to
};

}  // namespace skyrace::frontend
