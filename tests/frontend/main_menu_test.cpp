// The main menu flow, the app settings and the demonstration board on virtual time, without a
// window: the panels a handler pops up and down, the back key, the offline gate's count as
// stored, the first run, theme cycling repainting board, pieces and lights, the stored theme's
// checks, and the demonstration pieces' places and headings.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/board.hpp"
#include "core/render_ids.hpp"
#include "device/recording_device.hpp"
#include "frontend/demo_chess.hpp"
#include "frontend/game_manager.hpp"
#include "frontend/menu_scene.hpp"
#include "platform/audio.hpp"
#include "platform/frame_loop.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"
#include "presentation/ui_components.hpp"
#include "tests/support/fake_battle_service.hpp"

namespace skyrace::frontend {
namespace {

/// A menu scene on its own frame loop, with the recording binding of the device services.
struct Menu {
    // Building the fixture does not open the scene. A test first puts its values into the store or
    // the bindings, for example the first-run mark, and then calls Open.
    explicit Menu(int localeLanguage = 0) : localeLanguage_(localeLanguage) {}
    void Open() {
        scene = std::make_unique<MenuScene>(
            scheduler, tweens,
            MenuSceneParts{audio,
                           prefs,
                           manager,
                           device,
                           rule,
                           sink,
                           [this](std::string_view s) { scenes.emplace_back(s); },
                           {},
                           localeLanguage_,
                           7,
                           battle,
                           {}});
        // The loop runs over the scene's node tree, so the scene has to exist first. The one
        // second that follows is 30 frames, enough for the welcome moment at 0.7 s to have passed
        // when Open returns.
        loop = std::make_unique<platform::FrameLoop>(clock, scheduler, tweens, scene->board.root);
        Run(1.0);
    }
    ~Menu() {
        // The loop refers to the scene's nodes and goes first. The scene follows while the bridge,
        // the store and the clock it was given are still alive.
        loop.reset();
        scene.reset();
    }
    /// Runs `seconds` of frames.
    void Run(double seconds) {
        // A frame stands for a thirtieth of a second and fractions are dropped, so 0.5 s runs 15
        // frames.
        for (int f = 0; f < static_cast<int>(seconds * 30); ++f)
            loop->Frame();
    }
    /// Presses a button by its widget name and lets the panels settle.
    void Click(std::string_view name) {
        // A failed ASSERT leaves only this helper, not the test that called it. The handler is
        // called directly, without a pointer position, and it is not checked whether the button's
        // panel is up, so callers check the panels themselves.
        platform::Node* node = Find(scene->board.uiRoot, name);
        ASSERT_NE(node, nullptr) << name;
        auto* button = node->GetBehaviour<platform::UIButton>();
        ASSERT_TRUE(button != nullptr && button->hitArea) << name;
        button->onClick();
        Run(0.5);
    }
    void Back() {
        // Goes straight to the menu's handler. The way through the device bridge has a test of its
        // own, which uses the bridge's Update.
        scene->gui->BackKey();
        Run(0.5);
    }
    static platform::Node* Find(platform::Node& node, std::string_view name) {
        // Searches depth first and returns the first node of that name, or null. Hidden nodes are
        // found too, which the privacy button's test needs.
        if (node.name() == name) return &node;
        for (std::size_t i = 0; i < node.childCount(); ++i) {
            if (platform::Node* hit = Find(node.child(i), name)) return hit;
        }
        return nullptr;
    }
    /// The names of the panels up.
    [[nodiscard]] std::vector<std::string> Up() {
        // Looks at a fixed list of panels, in this order. The network menus are not among them, so
        // an empty result means that none of these is up, not that the screen is bare. The names
        // come from the nodes: NoInternetPanel() appears as "NoInternetMenu".
        std::vector<std::string> up;
        MainMenuGUI& g = *scene->gui;
        for (presentation::MenuEffect* e :
             {&g.MainMenu(), &g.MultiMenu(), &g.OptionMenu(), &g.LanguageMenu(), &g.QuitMenu(),
              &g.NoInternetPanel(), g.setupMenus().single.effect}) {
            if (e->up()) up.push_back(e->panel().name());
        }
        return up;
    }
    [[nodiscard]] bool Said(std::string_view line) const {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    }

    // Members are built in this order: the clock before what runs on it, and the store, the lines
    // and the sink before the manager and the bridge that receive them.
    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::SilentAudio audio;
    platform::MemoryPreferences prefs;
    std::vector<std::string> lines;
    std::vector<std::string> scenes;
    // Captures the address of this fixture, as the scene callback does, so a Menu has to stay
    // where it was constructed.
    presentation::EventSink sink = [this](std::string_view l) { lines.emplace_back(l); };
    // Reads the stored theme in its constructor, before a test can reach prefs. A theme put into
    // the store afterwards would not be picked up by this manager.
    GameManager manager{prefs, sink};
    device::RecordingDevice binding{clock};
    device::RecordingPrivacy privacy{clock};
    device::DeviceCallManager device{binding, privacy, prefs, sink};
    core::GameRule rule;
    net::BattleService* battle = nullptr;  // the network manager; none: no network play
    std::unique_ptr<MenuScene> scene;
    std::unique_ptr<platform::FrameLoop> loop;

  private:
    int localeLanguage_;
};

using Panels = std::vector<std::string>;

TEST(MainMenu, TheFirstRunShowsTheLanguageMenuAtOnceWithTheLocaleHighlighted) {
    Menu m(2);
    m.Open();
    EXPECT_EQ(m.Up(), Panels{"LanguageMenu"});
    // Written when the scene opens and not when a language is chosen, so leaving at this point
    // still makes the next start a second run.
    EXPECT_EQ(m.prefs.GetInt("Initialization"), 1) << "stored before any choice";
    // Reads the colour the button rests in, which is how the menu marks the language of the
    // locale. The locale here is 2, so ChineseSButton carries the selected look.
    const auto tint = [&](std::string_view name) {
        return Menu::Find(m.scene->board.uiRoot, name)
            ->GetBehaviour<presentation::UIButtonClick>()
            ->initialColor;
    };
    EXPECT_EQ(tint("ChineseSButton"), presentation::kSelectedLook);
    EXPECT_EQ(tint("EnglishButton"), presentation::kNormalLook);
    EXPECT_EQ(m.scene->gui->title().shown(), -1);
    m.Click("ChineseTButton");
    EXPECT_EQ(m.Up(), Panels{"MainMenu"});
    EXPECT_EQ(m.scene->gui->title().shown(), 1);
    EXPECT_EQ(m.prefs.GetString("Language"), "Chinese-T");
    EXPECT_TRUE(m.Said("language 1"));
    // Choosing a language asks for the scene to be loaded again. The callback only notes the name,
    // so the same scene object stays open and can still be examined.
    EXPECT_EQ(m.scenes, std::vector<std::string>{"MainMenu"}) << "the texts are made again";
}

/// A second run: the main menu in front.
struct Started : ::testing::Test {
    void SetUp() override {
        // Has to be stored before Open, otherwise the language menu would come up. If the check
        // below fails, the test bodies are not run.
        m.prefs.SetInt("Initialization", 1);
        m.Open();
        ASSERT_EQ(m.Up(), Panels{"MainMenu"});
    }
    Menu m;
};

TEST_F(Started, EachHandlerShowsItsPanelAndTheWayBackShowsTheOneBefore) {
    struct Step {
        const char* click;
        Panels up;
    };
    // The steps form one chain, each starting from the panel the previous one left, so they can't
    // be reordered freely. LanguageButton, for example, is pressed inside the option menu, and
    // choosing English leads to the main menu rather than back to the options.
    for (const Step& s :
         {Step{"OptionButton", {"OptionMenu"}}, Step{"LanguageButton", {"LanguageMenu"}},
          Step{"EnglishButton", {"MainMenu"}}, Step{"MultiplayerButton", {"MultiMenu"}},
          Step{"MultiBackButton", {"MainMenu"}}, Step{"SinglePlayButton", {"SinglePlayMenu"}},
          Step{"SingleBack", {"MainMenu"}}, Step{"QuitButton", {"QuitMenu"}},
          Step{"QuitReturnButton", {"MainMenu"}}}) {
        m.Click(s.click);
        EXPECT_EQ(m.Up(), s.up) << "after " << s.click;
    }
    m.Click("SinglePlayButton");
    m.Click("SingleStart");
    EXPECT_EQ(m.scenes.back(), "NormalGame");
    EXPECT_EQ(m.rule.player[0], core::PlayerType::Human);
}

TEST_F(Started, TheBackKeyTogglesTheQuitMenuFromTheMainMenuOnly) {
    m.Back();
    EXPECT_EQ(m.Up(), Panels{"QuitMenu"});
    m.Back();
    EXPECT_EQ(m.Up(), Panels{"MainMenu"});
    m.Click("OptionButton");
    m.Back();
    EXPECT_EQ(m.Up(), Panels{"OptionMenu"}) << "nothing while a sub-menu is in front";
    m.Click("OptionBackButton");
    m.Click("QuitButton");
    m.Click("QuitGameButton");
    // The recording device does not end the process, so the panels can be examined after the quit
    // request.
    EXPECT_TRUE(m.Said("device ApplicationExit"));
    EXPECT_EQ(m.Up(), Panels{"MainMenu"}) << "the quit menu closes first";
}

TEST_F(Started, TheThreeFullScreenMomentsAskTheBridgeAndNoPanelWaitsForThem) {
    const device::CallRecord& calls = m.binding.record;
    // Times are in microseconds. The tolerance of 34,000 is just over one frame of 33,333, because
    // a delayed action can only run when a frame does.
    EXPECT_NEAR(static_cast<double>(calls.LastAt("ShowFullScreenAd 0")), 700'000.0, 34'000.0)
        << "the welcome moment, 0.7 s after the menu opened";
    // The first multiplayer moment only starts the ten minutes.
    platform::Micros clicked = m.clock.now();
    m.Click("MultiplayerButton");
    EXPECT_EQ(calls.Count("ShowFullScreenAd 1"), 0);
    EXPECT_TRUE(m.prefs.HasKey("WelcomeTime-1"));
    m.Click("MultiBackButton");
    // Moves the device's UTC time on by 11 minutes without running frames, which takes it past the
    // ten minutes stored by the first click.
    m.binding.ShiftTime(11 * 60);
    // Taken again right before the click, because Click itself runs half a second of frames and
    // the delay is measured from the press.
    clicked = m.clock.now();
    m.Click("MultiplayerButton");
    ASSERT_EQ(calls.Count("ShowFullScreenAd 1"), 1);
    EXPECT_NEAR(static_cast<double>(calls.LastAt("ShowFullScreenAd 1") - clicked), 500'000.0,
                34'000.0);
    // The advertisement never reports that it closed, and the menu goes on regardless.
    m.Click("MultiBackButton");
    EXPECT_EQ(m.Up(), Panels{"MainMenu"});
    // Back from the network menus after a lost connection: the disconnect moment, once.
    m.scene->gui->showDisconnectAd = true;
    m.scene->gui->OnClickBackFromNetworkUI();
    m.scene->gui->OnClickBackFromNetworkUI();
    m.Run(1.0);
    EXPECT_EQ(calls.Count("ShowFullScreenAd 2"), 1);
}

TEST_F(Started, ThePrivacyButtonShowsOnlyToUsersInTheUnionOnceConsentIsSettled) {
    const auto shown = [&] {
        return Menu::Find(m.scene->board.uiRoot, "PrivacyButton")->activeSelf();
    };
    m.Click("OptionButton");
    EXPECT_FALSE(shown()) << "outside the union";
    m.Click("OptionBackButton");
    m.privacy.eu = true;
    // The option menu has to be closed and opened again after each change, because the consent
    // answers are asked for when the panel shows and not while it is up.
    m.Click("OptionButton");
    ASSERT_TRUE(shown());
    m.Click("PrivacyButton");
    EXPECT_EQ(m.privacy.record.Count("ChangePrivacy"), 1);
    m.Click("OptionBackButton");
    m.privacy.initialized = false;
    m.Click("OptionButton");
    EXPECT_FALSE(shown()) << "consent not settled";
}

TEST_F(Started, TheBackKeyAndTheTabletFlagGoThroughTheDeviceBridge) {
    // The press enters at the bridge, which calls the handler the scene has set on it.
    m.device.Update(m.clock.now(), true);
    m.Run(0.5);
    EXPECT_EQ(m.Up(), Panels{"QuitMenu"});
    // The same two numbers in both orders: it is the shape that counts, with wide setting the flag
    // and tall clearing it.
    m.scene->SetScreenSize(1280, 720);
    EXPECT_TRUE(m.device.isTabletResolution);
    m.scene->SetScreenSize(720, 1280);
    EXPECT_FALSE(m.device.isTabletResolution);
    m.loop.reset();
    m.scene.reset();
    // The bridge outlives the scene, so a handler left behind would be called on a destroyed menu
    // at the next press.
    EXPECT_FALSE(m.device.backKey) << "the scene took its handler with it";
}

TEST_F(Started, AStoredNegativeOfflineCountRefusesAtOnceAndAConnectionResetsIt) {
    m.prefs.SetInt("NoInternetTimes", -5);
    m.binding.reachable = false;
    m.Click("MultiplayerButton");
    EXPECT_EQ(m.Up(), Panels{"NoInternetMenu"});
    // A negative count is not counted up from -5, which would allow many more offline entries. It
    // is treated as past the limit and stored as 101.
    EXPECT_EQ(m.prefs.GetInt("NoInternetTimes"), 101);
    m.Click("NoInternetConfirm");
    EXPECT_EQ(m.Up(), Panels{"MainMenu"});
    m.binding.reachable = true;
    m.Click("MultiplayerButton");
    EXPECT_EQ(m.Up(), Panels{"MultiMenu"});
    EXPECT_EQ(m.prefs.GetInt("NoInternetTimes"), 0);
    m.Click("MultiBackButton");
    m.binding.reachable = false;
    m.Click("MultiplayerButton");
    // The successful connection set the count to 0, so this next offline attempt is the first
    // again and not a continuation from 101.
    EXPECT_EQ(m.scene->gui->noInternet().enterTimes, 1);
    EXPECT_EQ(NoInternetMenu::MessageKey(1), "k_noInternetMessage");
}

TEST_F(Started, ThemeCyclingRepaintsBoardPiecesAndLightsEverywhereAtOnce) {
    const auto material = [&](int entry) {
        return m.scene->chess.chess[static_cast<std::size_t>(entry)].node->render.material;
    };
    // The pieces stand in groups of four, so entry 4 belongs to group 4 / 4 = 1. The second number
    // is the colour scheme, which is 1 for theme 0.
    EXPECT_EQ(material(4), core::render_ids::ChessMaterial(1, 1));
    // Turns the view 20 degrees away first, so the reset at the theme change can be told from a
    // view that was never turned. In the half second after the click it may drift by less than one
    // degree.
    m.scene->camPosition.SetLocalEuler({3.0f, 20.0f, 1.0f});
    m.Click("ThemesButton");
    EXPECT_EQ(m.manager.themes(), 1);
    EXPECT_EQ(material(4), core::render_ids::ChessMaterial(1, 0));
    EXPECT_EQ(m.scene->board.scheme(), 0);
    EXPECT_FALSE(m.scene->board.lights->isDarkMode());
    // The turning view is set straight at the change (and has turned a little since).
    EXPECT_LT(glm::angle(m.scene->camPosition.localRotation()), glm::radians(1.0f));
    m.Click("ThemesButton");
    // Scheme and light are separate settings: themes 0 and 2 both use colour scheme 1, but only
    // theme 2 is dark. Checking the material alone would not tell them apart.
    EXPECT_TRUE(m.scene->board.lights->isDarkMode()) << "theme 1 to 2: dark";
    EXPECT_EQ(material(4), core::render_ids::ChessMaterial(1, 1));
    m.Click("ThemesButton");
    m.Click("ThemesButton");
    EXPECT_EQ(m.manager.themes(), 0);
    EXPECT_FALSE(m.scene->board.lights->isDarkMode()) << "theme 3 to 0: light";
    EXPECT_EQ(m.prefs.GetInt("Themes"), 0);
    EXPECT_TRUE(m.Said("theme 3"));
    EXPECT_TRUE(m.Said("pref Themes 3"));
}

struct StoredTheme {
    const char* name;
    std::function<void(platform::Preferences&)> store;
    int theme;
    int colorIndex;
    // Whether loading has to correct the store. The test takes any reported line as the sign of a
    // write.
    bool written;
};

class GameManagerLoad : public ::testing::TestWithParam<StoredTheme> {};

TEST_P(GameManagerLoad, ReadsTheStoredThemeAndRewritesOnlyABadOne) {
    platform::MemoryPreferences prefs;
    GetParam().store(prefs);
    std::vector<std::string> lines;
    GameManager manager(prefs, [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(manager.themes(), GetParam().theme);
    EXPECT_EQ(manager.colorIndex(), GetParam().colorIndex);
    EXPECT_EQ(!lines.empty(), GetParam().written);
    // An absent key may stay absent, and value_or lets that pass. In the other cases the key must
    // now hold the theme in use as an integer, including those that held another type.
    EXPECT_EQ(prefs.FindInt("Themes").value_or(GetParam().theme), GetParam().theme);
}

// The valid themes are 0 to 3. Nine and Negative fall outside and become 0. Text and Float look
// like theme 2 but have the wrong type, so they are replaced rather than converted.
INSTANTIATE_TEST_SUITE_P(
    Stores, GameManagerLoad,
    ::testing::Values(StoredTheme{"Absent", [](auto&) {}, 0, 1, false},
                      StoredTheme{"One", [](auto& p) { p.SetInt("Themes", 1); }, 1, 0, false},
                      StoredTheme{"Three", [](auto& p) { p.SetInt("Themes", 3); }, 3, 1, false},
                      StoredTheme{"Nine", [](auto& p) { p.SetInt("Themes", 9); }, 0, 1, true},
                      StoredTheme{"Negative", [](auto& p) { p.SetInt("Themes", -1); }, 0, 1, true},
                      StoredTheme{"Text", [](auto& p) { p.SetString("Themes", "2"); }, 0, 1, true},
                      StoredTheme{"Float", [](auto& p) { p.SetFloat("Themes", 2.0f); }, 0, 1,
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GameManager, CyclesThroughTheFourThemesWithTheirColourSchemes) {
    platform::MemoryPreferences prefs;
    GameManager manager(prefs, {});
    int heard = -1;
    manager.onThemeChanged = [&](int t) { heard = t; };
    // Only theme 1 uses scheme 0. The array is indexed by the step, so schemes[0] belongs to the
    // theme reached by the first call, which is theme 1.
    const int schemes[] = {0, 1, 1, 1};  // after 0 -> 1, 1 -> 2, 2 -> 3, 3 -> 0
    for (int i = 0; i < 4; ++i) {
        manager.NextTheme();
        EXPECT_EQ(manager.themes(), (i + 1) % 4);
        EXPECT_EQ(manager.colorIndex(), schemes[i]);
        EXPECT_EQ(heard, (i + 1) % 4);
    }
}

TEST(Locale, NamesTheLanguageTheFirstRunHighlights) {
    // The region decides between the two Chinese scripts: TW and HK give 1, CN and SG give 2. An
    // encoding suffix makes no difference, and every other locale tried here falls back to 0.
    EXPECT_EQ(LanguageOfLocale("zh_TW.UTF-8"), 1);
    EXPECT_EQ(LanguageOfLocale("zh_HK"), 1);
    EXPECT_EQ(LanguageOfLocale("zh_CN.UTF-8"), 2);
    EXPECT_EQ(LanguageOfLocale("zh_SG"), 2);
    EXPECT_EQ(LanguageOfLocale("en_GB.UTF-8"), 0);
    EXPECT_EQ(LanguageOfLocale("C"), 0);
    EXPECT_EQ(LanguageOfLocale(""), 0);
}

TEST(DemoChess, StandsSixteenPiecesOnTheirCellsSideBySideAndTurnedToTheCell) {
    platform::Node root("root");
    core::MakeBoard maker(root.AddChild("Board"));
    // The board has to be created before the demonstration pieces, which are placed on its cells
    // and counted there.
    maker.Create(1);
    DemoChess demo(root, maker.board, 1);
    const auto& roads = maker.board.roads;
    EXPECT_EQ(roads[51].numberOfChess(), 2);
    EXPECT_EQ(roads[61].numberOfChess(), 2);
    EXPECT_EQ(roads[5].numberOfChess(), 2);
    EXPECT_EQ(roads[2].numberOfChess(), 3);
    EXPECT_EQ(roads[80].numberOfChess(), 1);
    // Blue's three on cell 2 stand at three places.
    const glm::vec3 a = demo.chess[8].node->WorldPosition();
    const glm::vec3 b = demo.chess[9].node->WorldPosition();
    const glm::vec3 c = demo.chess[10].node->WorldPosition();
    EXPECT_GT(glm::distance(a, b), 0.1f);
    EXPECT_GT(glm::distance(b, c), 0.1f);
    // Cells 80 and 83 take entries 76 and 79: 0 and 90 degrees.
    const auto yaw = [&](int entry) {
        // Turns the forward direction (0, 0, 1) by the piece's rotation and reads the heading from
        // x and z: a result along z gives 0 degrees and one along x gives 90.
        const glm::vec3 f = demo.chess[static_cast<std::size_t>(entry)].node->localRotation() *
                            glm::vec3(0.0f, 0.0f, 1.0f);
        return glm::degrees(std::atan2(f.x, f.z));
    };
    EXPECT_NEAR(yaw(2), 0.0f, 0.01f);
    EXPECT_NEAR(yaw(12), 90.0f, 0.01f);
    demo.RenewChess(0);
    EXPECT_EQ(demo.chess[15].node->render.material, core::render_ids::ChessMaterial(3, 0));
}

/// A second run with a network manager.
struct Networked : ::testing::Test {
    void SetUp() override {
        m.prefs.SetInt("Initialization", 1);
        // Open copies this pointer into the scene's parts, so it has to be set before. SetUp
        // leaves opening to the tests, which may first change the service's state.
        m.battle = &service;
    }
    [[nodiscard]] bool NetUp(std::string_view panel) {
        // The network panels are not in the list Up goes through, so their nodes are asked
        // directly. The name must exist in the tree, since the result of the search is used at
        // once.
        return Menu::Find(m.scene->board.uiRoot, panel)->activeSelf();
    }
    // Declared before the menu, so it is destroyed after it and outlives the scene that holds its
    // address.
    test_support::FakeBattleService service;
    Menu m;
};

TEST_F(Networked, BackFromALostNetworkGameTheNoticeStandsInsteadOfTheMainMenu) {
    service.disconnected = true;
    m.Open();
    EXPECT_EQ(m.Up(), Panels{});
    EXPECT_TRUE(m.scene->gui->netModule()->disconnectedMenu.panel().effect().up());
    EXPECT_FALSE(m.Said("device ShowFullScreenAd 0")) << "no welcome moment";
    m.Click("DisconnectedOkay");
    EXPECT_EQ(m.Up(), Panels{"MainMenu"});
    EXPECT_FALSE(service.disconnected);
    m.Run(1.0);
    // Confirming the notice leads to the disconnect advertisement, requested exactly once. The
    // second of frames before it allows for the delay.
    EXPECT_EQ(std::count(m.lines.begin(), m.lines.end(), "device ShowFullScreenAd 2"), 1);
}

TEST_F(Networked, JoinOpensTheFoundMatchesAndTheHostsStartOpensTheRoom) {
    m.Open();
    EXPECT_TRUE(m.Said("device ShowFullScreenAd 0"));
    m.Click("MultiplayerButton");
    m.Click("NetJoinButton");
    EXPECT_TRUE(NetUp("FindBattleMenu"));
    EXPECT_EQ(m.Up(), Panels{});
    m.Click("FindBattleClose");
    EXPECT_EQ(m.Up(), Panels{"MultiMenu"});
    m.Click("NetHostButton");
    m.Click("NetStart");  // four persons by default
    EXPECT_TRUE(NetUp("GameRoomMenu"));
    EXPECT_FALSE(NetUp("NetPlayNotice"));
    m.Click("GameRoomClose");
    EXPECT_EQ(m.Up(), Panels{"MultiMenu"});
    // Closing a menu has to end what opening it began: each start is followed by its stop before
    // the next one begins. The 4 is the number of persons left at its default.
    EXPECT_EQ(service.calls, (std::vector<std::string>{"FindBattle", "StopFindingBattle",
                                                       "CreateBattle 4", "StopCreateBattle"}));
    EXPECT_TRUE(m.scenes.empty()) << "no match scene";
}

TEST(SelfRotation, TurnsItsNodeAndLetsTheViewBreatheBetweenItsLimits) {
    platform::Clock clock;
    platform::Scheduler scheduler(clock);
    platform::Tweens tweens(clock);
    platform::Node root("root");
    platform::Node& turning = root.AddChild("Turning");
    // No camera is given to this one, so it only turns its node. The one on the view node gets a
    // camera and also changes its field of view.
    auto& plain = turning.AddBehaviour<SelfRotation>(clock);
    plain.speed = 30.0f;
    platform::Node& viewNode = root.AddChild("View");
    auto& camera = viewNode.AddBehaviour<platform::Camera>();
    // Starts just below the upper limit of 17, so the turn at the top comes early and the rest of
    // the run is left for the way down to about 9.5.
    camera.fieldOfView = 16.99f;
    auto& breathing = viewNode.AddBehaviour<SelfRotation>(clock);
    breathing.cam = &camera;
    platform::FrameLoop loop(clock, scheduler, tweens, root);
    // Both starting values lie outside the range of the view, so the first frame replaces them. 30
    // * 30 frames are 30 seconds, long enough to reach the lower limit.
    float lowest = 90.0f, highest = 0.0f;
    for (int f = 0; f < 30 * 30; ++f) {
        loop.Frame();
        lowest = std::min(lowest, camera.fieldOfView);
        highest = std::max(highest, camera.fieldOfView);
    }
    EXPECT_GT(glm::angle(turning.localRotation()), glm::radians(100.0f));
    EXPECT_GT(highest, 17.0f);
    EXPECT_LE(highest, 17.0201f) << "it turns back one step above the limit";
    EXPECT_LT(lowest, 9.5f);
    EXPECT_GT(lowest, 9.45f);
}

}  // namespace
}  // namespace skyrace::frontend
