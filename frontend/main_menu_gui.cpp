/*
 * Builds the main menu and its side panels under one UI root and moves the player between them by
 * popping one panel up and sending another down. The constructor keeps a fixed order: Build makes
 * the panels, the setup menus are attached, the network menus follow if there is a battle service,
 * and Start picks the first panel to show. From then on the button callbacks drive the menus. The
 * way to multiplayer passes a connection check, and NoInternetMenu counts how often it failed.
 */
#include "frontend/main_menu_gui.hpp"

#include <utility>

#include "presentation/match_hud.hpp"

namespace skyrace::frontend {

namespace {

using presentation::MenuEffect;

constexpr glm::vec2 kButton{400.0f, 56.0f};
constexpr float kFirstRow = -92.0f;
constexpr float kRowStep = 60.0f;

/// The offset of button row `i` from the top of a panel's box.
glm::vec2 Row(int i) {
    // Offsets go down from the top edge: row 0 is at -92, row 2 at -92 - 120 = -212.
    return {0.0f, kFirstRow - kRowStep * static_cast<float>(i)};
}

constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};

/// The localisation language names by number.
constexpr std::array<std::string_view, 3> kLanguageKeys = {"MenuEnglish", "MenuChineseT",
                                                           "MenuChineseS"};
constexpr std::array<std::string_view, 3> kLanguageButtons = {"EnglishButton", "ChineseTButton",
                                                              "ChineseSButton"};

}  // namespace

// The three plates lie in the same place, so at most one should be active. All start hidden, and
// UseLanguage picks the first.
TitleSelect::TitleSelect(platform::Node& uiRoot) {
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        auto& plate = presentation::AddWidget<platform::UIPanel>(
            uiRoot, std::string(kNames[i]), kTop, {0.0f, -12.0f}, {620.0f, 84.0f});
        plate.colour = {0.98f, 0.78f, 0.22f, 0.92f};
        auto& text = presentation::AddWidget<platform::UILabel>(
            plate.node(), "Text", glm::vec2(0.5f), {0.0f, 0.0f}, {600.0f, 80.0f});
        text.text = kTitles[i];
        text.fontSize = 58.0f;
        text.colour = {0.12f, 0.16f, 0.38f, 1.0f};
        plate.node().SetActive(false);
        titles_[i] = &plate.node();
    }
}

void TitleSelect::UseLanguage(int number, bool isInitial) {
    // With `isInitial` the plates are taken to be still hidden, as the constructor left them. A
    // later call must pass false, or the old title stays active under the new one.
    if (!isInitial) DisableAll();
    // Any number other than 1 or 2 shows title 0.
    titles_[number == 1 ? 1 : number == 2 ? 2 : 0]->SetActive(true);
}

void TitleSelect::DisableAll() {
    for (platform::Node* t : titles_)
        t->SetActive(false);
}

int TitleSelect::shown() const {
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        if (titles_[i]->activeSelf()) return static_cast<int>(i);
    }
    // No title is active yet, as on a first run before a language is chosen.
    return -1;
}

NoInternetMenu::NoInternetMenu(MainMenuGUI& menu, platform::UILabel& label,
                               platform::Preferences& prefs,
                               const platform::Localisation& localisation)
    : menu_(menu), label_(label), prefs_(prefs), localisation_(localisation) {}

int NoInternetMenu::noInternetTimes() const {
    const int n = prefs_.GetInt(kKey);
    // A negative stored count is read as 100, so the next Load makes it 101 and shows the
    // strictest message instead of granting new tries.
    return n < 0 ? 100 : n;
}

void NoInternetMenu::noInternetTimes(int value) {
    // An unchanged count costs no write and no flush.
    if (prefs_.FindInt(kKey) == value) return;
    prefs_.SetInt(kKey, value);
    prefs_.Flush();
}

std::string_view NoInternetMenu::MessageKey(int n) {
    return n <= 1 ? "k_noInternetMessage" : n == 2 ? "k_noIncomeMessage" : "k_notAllowPlayMessage";
}

// Counts this failed visit, shows the message for the new count and opens the notice. The count is
// stored before the notice appears, so closing the app at that point does not undo it.
// `enterTimes` keeps the number for OnClickConfirm.
void NoInternetMenu::Load() {
    const int n = noInternetTimes() + 1;
    noInternetTimes(n);
    enterTimes = n;
    label_.text = localisation_.Text(MessageKey(n));
    menu_.CallFromNoInternetMenuShowMenu();
}

void NoInternetMenu::OnClickConfirm() {
    // Visits 1 and 2 may go on to the multiplayer menu; from visit 3 on, the button leads back to
    // the main menu, matching the message chosen by MessageKey.
    menu_.CallFromNoInternetMenuContinuePlay(enterTimes < 3);
}

OtherGamesButton::OtherGamesButton(presentation::UIButtonClick& button, platform::UILabel& label,
                                   platform::Random& random, device::DeviceCallManager& device)
    : button_(button), label_(label), random_(random), device_(device) {
    // The callback captures `this`, so this object must stay at one address while the button can
    // be clicked.
    button_.target = [this] { OnClickButton(); };
    label_.node().SetActive(true);
}

void OtherGamesButton::UpdateButton() {
    // Draws again while the pick is this app itself. `gameLink` therefore has to hold at least one
    // other app, or the loop would not end.
    do {
        index_ = random_.Uniform(0, static_cast<int>(gameLink.size()) - 1);
    } while (gameLink[static_cast<std::size_t>(index_)].icon == currentGameName);
    // The caption is what follows the first '-' in the icon's name. A name without one is shown
    // whole, because npos + 1 wraps round to 0.
    const std::string_view icon = gameLink[static_cast<std::size_t>(index_)].icon;
    button_.node().SetActive(true);
    // The picture is the app's name on a plate of its own colour.
    if (auto* text = button_.node().Find("Text")->GetBehaviour<platform::UILabel>())
        text->text = icon.substr(icon.find('-') + 1);
    // Runs from 0 to just under 1 along the list: the first app gets red 0.35 and blue 0.85, one
    // halfway gets 0.55 and 0.65.
    const float hue = static_cast<float>(index_) / static_cast<float>(gameLink.size());
    button_.color({0.35f + 0.4f * hue, 0.55f, 0.85f - 0.4f * hue, 0.85f});
}

void OtherGamesButton::Hide() {
    button_.node().SetActive(false);
}

void OtherGamesButton::OnClickButton() {
    // `index_` is the pick of the latest UpdateButton, so the link opened belongs to the caption
    // on show.
    device_.OpenOtherGameLink(gameLink[static_cast<std::size_t>(index_)].storeId);
}

MainMenuGUI::MainMenuGUI(platform::Node& uiRoot, FrontEndContext& ctx, GameManager& manager,
                         device::DeviceCallManager& device, platform::Audio& audio,
                         platform::Random& random, const SetupMenusBuilder& setupMenus,
                         int localeLanguage)
    : ctx_(ctx),
      manager_(manager),
      device_(device),
      audio_(audio),
      random_(random),
      prefs_(ctx.prefs, ctx.events),
      uiRoot_(uiRoot),
      title_(uiRoot) {
    // Build comes first, because BuildNetworkMenus enables the Join button made there. Start comes
    // last, since it shows panels and connects the network module, which must exist by then.
    Build(localeLanguage);
    setup_ = setupMenus ? setupMenus(uiRoot, ctx) : BuildSetupMenus(uiRoot, ctx);
    // `onBack` points at a callback slot, so the assignment goes through the pointer; a setup menu
    // without a slot is skipped.
    if (setup_.single.onBack) *setup_.single.onBack = [this] { ReturnFromSinglePlayMenu(); };
    if (setup_.multi.onBack) *setup_.multi.onBack = [this] { ReturnFromMultiPlayMenu(); };
    if (setup_.net.onBack) *setup_.net.onBack = [this] { ReturnFromNetPlayMenu(); };
    if (ctx.battle != nullptr) BuildNetworkMenus(*ctx.battle);
    Start();
}

MainMenuGUI::~MainMenuGUI() = default;

void MainMenuGUI::Build(int localeLanguage) {
    const auto panel = [&](std::unique_ptr<MenuPanel>& p, std::string name, glm::vec2 size,
                           std::string_view titleKey) {
        p = std::make_unique<MenuPanel>(uiRoot_, std::move(name), size, titleKey, ctx_);
    };
    // The main menu lets the demonstration board show through around its box.
    // A match to resume puts Continue on top and the other rows one lower.
    const int first = ctx_.resume ? 1 : 0;
    // The extra row makes the box 60 units taller, 580 instead of 520.
    panel(main_, "MainMenu", {560.0f, 520.0f + kRowStep * static_cast<float>(first)},
          "MenuMainTitle");
    if (auto* shade = main_->effect().panel().Find("MainMenuShade")) {
        shade->GetBehaviour<presentation::UIButtonClick>()->color({0.0f, 0.0f, 0.0f, 0.12f});
    }
    if (ctx_.resume) {
        main_->Button("ContinueButton", "MenuResume", kTop, Row(0), kButton,
                      [this] { OnClickContinue(); });
    }
    // With Continue above it this button sits at Row(1), -152, instead of -92; the rows below
    // shift alike.
    main_->Button("SinglePlayButton", "MenuSinglePlay", kTop, Row(first), kButton,
                  [this] { OnClickLoadSinglePlayMenu(); });
    main_->Button("MultiplayerButton", "MenuMultiplayer", kTop, Row(first + 1), kButton,
                  [this] { OnClickMultiMenu(); });
    main_->Button("OptionButton", "MenuOptions", kTop, Row(first + 2), kButton,
                  [this] { OnClickLoadOptionMenu(); });
    main_->Button("ThemesButton", "MenuThemes", kTop, Row(first + 3), kButton,
                  [this] { OnClickChangeThemesButton(); });
    main_->Button("QuitButton", "MenuQuit", kTop, Row(first + 4), kButton,
                  [this] { OnLoadQuitMenu(); });
    const glm::vec2 small{160.0f, 46.0f};
    main_->Button("RateItButton", "MenuRateIt", kBottom, {-175.0f, 72.0f}, small,
                  [this] { OnClickRateIt(); });
    main_->Button("FacebookButton", "MenuFacebook", kBottom, {0.0f, 72.0f}, small,
                  [this] { OnClickShowFacebookPage(); });
    main_->Button("MoreGamesButton", "MenuMoreGames", kBottom, {175.0f, 72.0f}, small,
                  [this] { OnClickShowMoreGames(); });
    auto& otherLabel = main_->Label("OtherGamesLabel", "MenuOtherGames", kBottom, {-150.0f, 16.0f},
                                    {200.0f, 46.0f}, 22.0f, platform::TextAlign::Right);
    // Made without a click action and with a stand-by caption: OtherGamesButton sets the action,
    // and UpdateButton later writes the picked app's name.
    auto& other = main_->Button("OtherGamesButton", "MenuOtherGames", kBottom, {90.0f, 16.0f},
                                {260.0f, 46.0f});
    otherGames_ = std::make_unique<OtherGamesButton>(other, otherLabel, random_, device_);

    panel(multi_, "MultiMenu", {560.0f, 380.0f}, "MenuMultiplayer");
    multi_->Button("LocalMultiButton", "MenuLocalMulti", kTop, Row(0), kButton,
                   [this] { OnClickLoadMultiPlayMenu(); });
    multi_->Button("NetHostButton", "MenuNetHost", kTop, Row(1), kButton,
                   [this] { OnClickLoadNetPlayMenu(); });
    join_ = &multi_->Button("NetJoinButton", "MenuNetJoin", kTop, Row(2), kButton,
                            [this] { OnClickJoinNetworkGameMenu(); });
    join_->clickEnable(false);  // until the network menus exist
    join_->color(presentation::kDimmedLook);
    multi_->Button("MultiBackButton", "MenuBack", kTop, Row(3), kButton,
                   [this] { ReturnFromMultiMenu(); });

    panel(option_, "OptionMenu", {560.0f, 440.0f}, "MenuOptions");
    option_->Label("VolumeLabel", "Volume", kTop, {0.0f, -84.0f}, {400.0f, 40.0f}, 26.0f,
                   platform::TextAlign::Centre);
    soundBar_ = &presentation::AddWidget<platform::UISlider>(option_->frame(), "soundBar", kTop,
                                                             {0.0f, -130.0f}, {400.0f, 36.0f});
    // The value is set before the listener is attached, so building the menu cannot change the
    // master volume.
    soundBar_->SetValue(presentation::ReadSoundVolume(ctx_.prefs));
    // Dragging is heard at once, but the volume is stored only by OnClickReturnFromOptionMenu.
    soundBar_->onValueChanged = [this](float v) { audio_.SetMasterVolume(v); };
    // Row(2) is -212, so the extra 20 puts the button at -232, below the slider at -130.
    option_->Button("LanguageButton", "MenuLanguage", kTop, Row(2) + glm::vec2(0.0f, -20.0f),
                    kButton, [this] { OnClickChangeLanguageButton(); });
    option_->Button("OptionBackButton", "MenuBack", kTop, Row(3) + glm::vec2(0.0f, -20.0f), kButton,
                    [this] { OnClickReturnFromOptionMenu(); });
    // The action uses `privacy_`, which is created just after the button because it needs the
    // button's node. The pointer is read at the click, not here.
    auto& privacy =
        option_->Button("PrivacyButton", "MenuPrivacy", kTop, Row(4) + glm::vec2(0.0f, -20.0f),
                        kButton, [this] { privacy_->OnClickChangePrivacy(); });
    privacy_ = std::make_unique<device::PrivacyButton>(privacy.node(), device_);

    panel(language_, "LanguageMenu", {560.0f, 320.0f}, "MenuLanguageTitle");
    for (int n = 0; n < 3; ++n) {
        auto& b = language_->Button(std::string(kLanguageButtons[static_cast<std::size_t>(n)]),
                                    kLanguageKeys[static_cast<std::size_t>(n)], kTop, Row(n),
                                    kButton, [this, n] { OnChangeLanguage(n); });
        // Before the first run is recorded the system locale's language is marked, afterwards the
        // language in use. This works because Build reads the flag before Start sets it.
        const int highlighted = prefs_.GetInt(kInitializationKey) == 1
                                    ? ctx_.localisation.languageNumber()
                                    : localeLanguage;
        if (n == highlighted) b.color(presentation::kSelectedLook);
    }

    panel(quit_, "QuitMenu", {560.0f, 260.0f}, "MenuQuitTitle");
    quit_->Button("QuitGameButton", "MenuQuit", kBottom, {-125.0f, 40.0f}, {220.0f, 56.0f},
                  [this] { OnClickQuitGameButton(); });
    quit_->Button("QuitReturnButton", "MenuBack", kBottom, {125.0f, 40.0f}, {220.0f, 56.0f},
                  [this] { OnClickReturnFromQuitMenuButton(); });

    panel(noInternetPanel_, "NoInternetMenu", {640.0f, 320.0f}, "MenuNoInternetTitle");
    auto& text =
        noInternetPanel_->Label("NoInternetText", "k_noInternetMessage", kTop, {0.0f, -100.0f},
                                {580.0f, 100.0f}, 26.0f, platform::TextAlign::Centre);
    // Load replaces this label's text on each visit, so the key given above is just its first
    // content.
    noInternet_ = std::make_unique<NoInternetMenu>(*this, text, prefs_, ctx_.localisation);
    noInternetPanel_->Button("NoInternetConfirm", "MenuContinue", kBottom, {-135.0f, 40.0f},
                             {240.0f, 56.0f}, [this] { noInternet_->OnClickConfirm(); });
    noInternetPanel_->Button("NoInternetBack", "MenuBack", kBottom, {135.0f, 40.0f},
                             {240.0f, 56.0f}, [this] { OnClickBackFromNoInternetMenu(); });

    panel(resumeDamaged_, "ResumeDamagedMenu", {640.0f, 300.0f}, "MenuResumeDamagedTitle");
    resumeDamaged_->Label("ResumeDamagedText", "MenuResumeDamaged", kTop, {0.0f, -100.0f},
                          {580.0f, 100.0f}, 26.0f, platform::TextAlign::Centre);
    resumeDamaged_->Button("ResumeDamagedOk", "MenuBack", kBottom, {0.0f, 40.0f}, {240.0f, 56.0f},
                           [this] { OnClickResumeDamagedOk(); });
}

void MainMenuGUI::BuildNetworkMenus(net::BattleService& control) {
    netModule_ = std::make_unique<NetworkUIModule>(uiRoot_, ctx_, control);
    // The Join button and the setup menu's create action reach the network module through these
    // callbacks. Without a battle service `findBattle` stays unset here and the Join button stays
    // dimmed.
    findBattle = [this] { netModule_->FindBattle(); };
    join_->clickEnable(true);
    join_->color(presentation::kNormalLook);
    if (setup_.net.createBattle)
        *setup_.net.createBattle = [this](int humans) { netModule_->CreateBattle(humans); };
}

void MainMenuGUI::Start() {
    if (prefs_.GetInt(kInitializationKey) == 1) {
        const int number = ctx_.localisation.languageNumber();
        title_.UseLanguage(number, true);
        device_.UseLanguage(number);
        // The exchange reads and clears the flag in one step, so the notice does not return when
        // the scene is built again. The null test has to come first.
        if (ctx_.resumeDamaged != nullptr && std::exchange(*ctx_.resumeDamaged, false)) {
            MainMenu().HideAtOnce();
            ResumeDamagedPanel().Popup();
        } else {
            MainMenu().Popup();
            // Each return to the main menu draws a new app to recommend; after the damage notice
            // OnClickResumeDamagedOk does it.
            otherGames_->UpdateButton();
        }
    } else {
        // First run: the language menu at once; the flag is stored before any choice.
        MainMenu().HideAtOnce();
        // Neither the title nor the device is given a language on this path; both get it from
        // OnChangeLanguage.
        LanguageMenu().ShowAtOnce();
        prefs_.SetInt(kInitializationKey, 1);
        prefs_.Flush();
    }
    if (netModule_ != nullptr) {
        // These callbacks are set before CheckLostConnection, so a notice it brings up already has
        // its way back to the main menu.
        netModule_->onClickBackFromFindBattleUI = [this] { OnClickBackFromFindBattleUI(); };
        netModule_->onClickBackFromGameRoomUI = [this] { OnClickBackFromGameRoomUI(); };
        netModule_->onClickBackFromNetworkUI = [this] { OnClickBackFromNetworkUI(); };
        netModule_->disableMainmenu = [this] { DisableMainMenu(); };
        // Back from a network game that lost its connection: its notice instead of the welcome
        // moment, and the disconnect moment once the user leaves it.
        if (netModule_->CheckLostConnection()) {
            // OnClickBackFromNetworkUI picks this flag up. The return below skips the welcome
            // advertisement, so the two moments do not both occur.
            showDisconnectAd = true;
            return;
        }
    }
    ctx_.scheduler.Delay(
        0.7, [this] { DisplayFullScreenAd(); }, uiRoot_);
}

void MainMenuGUI::SetScreenSize(int width, int height) {
    if (auto* root = uiRoot_.GetBehaviour<platform::UIRoot>()) {
        // A width of more than two thirds of the height counts as a tablet: 768 x 1024 gives 0.75
        // and a reference width of 1280, 1080 x 1920 gives 0.56 and 720. A landscape window counts
        // as a tablet too. The height is raised to at least 1 to avoid dividing by zero.
        const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
        device_.isTabletResolution = aspect > 0.6666667f;
        root->referenceWidth = device_.isTabletResolution ? 1280.0f : 720.0f;
    }
}

void MainMenuGUI::BackKey() {
    // The setup menus get the key first; when they return true it is used up and the quit menu
    // stays out of it.
    if (setup_.backKey && setup_.backKey()) return;
    OnLoadQuitMenu();
}

// The menu to show comes first in the arguments, the one to hide second; swapping them would
// reverse the move.
void MainMenuGUI::Swap(MenuEffect& show, MenuEffect& hide) {
    show.Popup();
    hide.GoDown();
}

void MainMenuGUI::OnClickContinue() {
    MainMenu().GoDown();
    // Build adds the Continue button only when `resume` is set; calling an empty one would throw.
    ctx_.resume();
}

void MainMenuGUI::OnClickResumeDamagedOk() {
    Swap(MainMenu(), ResumeDamagedPanel());
    otherGames_->UpdateButton();
}

void MainMenuGUI::OnClickLoadSinglePlayMenu() {
    // The panel pops up before its load callback runs, and the main menu goes down last. The local
    // and network setup menus are opened in the same order.
    setup_.single.effect->Popup();
    if (setup_.single.load) setup_.single.load();
    MainMenu().GoDown();
}

void MainMenuGUI::ReturnFromSinglePlayMenu() {
    Swap(MainMenu(), *setup_.single.effect);
    otherGames_->UpdateButton();
}

void MainMenuGUI::OnClickMultiMenu() {
    // Without a connection the notice takes over, and the multiplayer menu can then be reached
    // only through its confirm button. With one, the failure counter is reset before the menu
    // opens.
    if (device_.noInternetConnection()) {
        noInternet_->Load();
        return;
    }
    noInternet_->Reset();
    Swap(MultiMenu(), MainMenu());
    ctx_.scheduler.Delay(
        0.5, [this] { DisplayMultiPlayFullScreenAd(); }, uiRoot_);
}

void MainMenuGUI::ReturnFromMultiMenu() {
    Swap(MainMenu(), MultiMenu());
    otherGames_->UpdateButton();
}

void MainMenuGUI::OnClickLoadMultiPlayMenu() {
    setup_.multi.effect->Popup();
    if (setup_.multi.load) setup_.multi.load();
    MultiMenu().GoDown();
}

void MainMenuGUI::ReturnFromMultiPlayMenu() {
    Swap(MultiMenu(), *setup_.multi.effect);
}

void MainMenuGUI::OnClickLoadNetPlayMenu() {
    setup_.net.effect->Popup();
    if (setup_.net.load) setup_.net.load();
    MultiMenu().GoDown();
}

void MainMenuGUI::ReturnFromNetPlayMenu() {
    Swap(MultiMenu(), *setup_.net.effect);
}

void MainMenuGUI::OnClickJoinNetworkGameMenu() {
    if (findBattle) findBattle();
    MultiMenu().GoDown();
}

void MainMenuGUI::OnClickLoadOptionMenu() {
    MainMenu().GoDown();
    OptionMenu().Popup();
    // Run on every opening, because the panel is built once and reused; the slider is likewise set
    // from the stored volume again.
    privacy_->OnEnable();
    soundBar_->SetValue(presentation::ReadSoundVolume(ctx_.prefs));
}

void MainMenuGUI::OnClickReturnFromOptionMenu() {
    OptionMenu().GoDown();
    MainMenu().Popup();
    otherGames_->UpdateButton();
    // The volume is stored when the menu closes, as stored by the match's option menu.
    const float stored = 1.0f - soundBar_->value();
    // Compared with a small tolerance, because taking the complement in floating point can leave a
    // rounding error that would otherwise cause a write on every closing.
    if (std::abs(presentation::ReadSoundVolume(ctx_.prefs) - soundBar_->value()) > 1e-6f) {
        prefs_.SetFloat(presentation::GameGUIController::kSoundVolumeKey, stored);
        prefs_.Flush();
    }
}

void MainMenuGUI::OnClickChangeLanguageButton() {
    Swap(LanguageMenu(), OptionMenu());
}

void MainMenuGUI::OnChangeLanguage(int number) {
    device_.UseLanguage(number);
    title_.UseLanguage(number, false);
    // `number` indexes the language table, so it must be one of the three button numbers 0..2.
    ctx_.localisation.SetLanguage(platform::kLanguageNames[static_cast<std::size_t>(number)]);
    presentation::Report(ctx_.events, "language " + std::to_string(number));
    // The main menu comes back before the scene is requested, so there is a menu on show even when
    // no request callback is set.
    Swap(MainMenu(), LanguageMenu());
    otherGames_->UpdateButton();
    // Every text of the scene (the setup menus' too) is made again in the new language.
    if (ctx_.request) ctx_.request("MainMenu");
}

void MainMenuGUI::OnClickChangeThemesButton() {
    // Nothing is repainted here: the manager stores the theme and tells its `onThemeChanged`
    // listener, which does that.
    manager_.NextTheme();
}

void MainMenuGUI::OnLoadQuitMenu() {
    // Works as a switch for both the Quit button and the back key: an open quit menu closes, a
    // showing main menu gives way to it, and with any other panel on show nothing happens.
    if (QuitMenu().showing()) {
        OnClickReturnFromQuitMenuButton();
    } else if (MainMenu().showing()) {
        Swap(QuitMenu(), MainMenu());
    }
}

void MainMenuGUI::OnClickReturnFromQuitMenuButton() {
    Swap(MainMenu(), QuitMenu());
    otherGames_->UpdateButton();
}

void MainMenuGUI::OnClickQuitGameButton() {
    // The quit menu is showing at this point, so this call brings the main menu back before the
    // exit is asked for. If `onExit` is not set, the player is left in a usable menu.
    OnLoadQuitMenu();
    device_.ApplicationExit();
}

void MainMenuGUI::OnClickBackFromNoInternetMenu() {
    Swap(MainMenu(), NoInternetPanel());
    otherGames_->UpdateButton();
}

void MainMenuGUI::OnClickBackFromNetworkUI() {
    MainMenu().Popup();
    if (showDisconnectAd) {
        // Cleared before the advertisement is scheduled, so one lost connection leads to one
        // disconnect moment, however often the network menus are left later.
        showDisconnectAd = false;
        ctx_.scheduler.Delay(
            0.5, [this] { DisplayDisconnectFullScreenAd(); }, uiRoot_);
    }
}

void MainMenuGUI::CallFromNoInternetMenuShowMenu() {
    Swap(NoInternetPanel(), MainMenu());
}

void MainMenuGUI::CallFromNoInternetMenuContinuePlay(bool isAllowPlay) {
    // The allowed way ends where the connected way of OnClickMultiMenu does, with the same
    // half-second wait before the advertisement, but it leaves the failure counter as it is.
    if (isAllowPlay) {
        MultiMenu().Popup();
        MainMenu().GoDown();
        NoInternetPanel().GoDown();
        ctx_.scheduler.Delay(
            0.5, [this] { DisplayMultiPlayFullScreenAd(); }, uiRoot_);
    } else {
        Swap(MainMenu(), NoInternetPanel());
        otherGames_->UpdateButton();
    }
}

std::vector<std::string_view> MainMenuGUI::TextKeys() {
    // Listed by hand and not gathered from the panels, so the key of a new button or label has to
    // be added here as well.
    return {"MenuMainTitle",
            "MenuSinglePlay",
            "MenuMultiplayer",
            "MenuOptions",
            "MenuThemes",
            "MenuQuit",
            "MenuRateIt",
            "MenuFacebook",
            "MenuMoreGames",
            "MenuOtherGames",
            "MenuLocalMulti",
            "MenuNetHost",
            "MenuNetJoin",
            "MenuBack",
            "MenuLanguage",
            "MenuPrivacy",
            "MenuLanguageTitle",
            "MenuEnglish",
            "MenuChineseT",
            "MenuChineseS",
            "MenuQuitTitle",
            "MenuContinue",
            "MenuNoInternetTitle",
            "k_noInternetMessage",
            "k_noIncomeMessage",
            "k_notAllowPlayMessage",
            "MenuStart",
            "MenuResume",
            "MenuResumeDamagedTitle",
            "MenuResumeDamaged"};
}

}  // namespace skyrace::frontend
