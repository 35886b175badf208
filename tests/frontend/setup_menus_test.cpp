// The setup menus and the rule editor, pressed through the widgets on virtual time: stored
// choices restored (and damaged ones read as the defaults), the seat check, Start writing the
// match configuration and asking for the match scene, and a user rule slot edited, stored and
// then played by.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/match.hpp"
#include "frontend/start_game_menu.hpp"
#include "platform/frame_loop.hpp"
#include "platform/input.hpp"
#include "platform/localisation.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"
#include "tests/presentation/hud_fixture.hpp"
#include "tests/support/frame_rig.hpp"

namespace skyrace::frontend {
namespace {

using core::AILevelType;
using core::PlayerType;
using presentation::kDimmedLook;
using presentation::kNormalLook;
using presentation::kSelectedLook;
using presentation::testing::FindNamed;

// Each menu keeps its choices under its own number in the preference keys: 0 for Single, 1 for
// Multi and 2 for Net, as in PlayMenu-0-1 or PlayerID-2-3.
enum class Menu { Single, Multi, Net };

/// The menu screen: the three setup menus and the rule editor under "UI Root", laid out for a
/// 1280x720 screen, pressed by scripted taps through UIPointer.
class MenuScreen : public test_support::FrameRig {
  public:
    explicit MenuScreen(const platform::MemoryPreferences::Entries& stored = {})
        : FrameRig("MainMenu") {
        // Written straight to the store before any menu exists, so these values leave no "pref"
        // line in `events` and PrefLines counts only what the menus store.
        for (const auto& [key, value] : stored)
            prefs.Write(key, value);
        uiRoot.SetLayer(platform::Layer::UI);
        uiRoot.AddBehaviour<platform::UIRoot>();
        // The path starts from the source directory, so the test does not depend on where it is
        // run. EXPECT is used because ASSERT returns, which a constructor cannot do with a value.
        EXPECT_TRUE(localisation.LoadFile(SKYRACE_SOURCE_DIR "/assets/localisation.json"));
        menus = std::make_unique<SetupMenus>(uiRoot, ctx);
        // Gives the widgets their first rectangles, since Tap aims at the centre of one.
        Layout();
    }

    StartGameMenu& Of(Menu m) const {
        // The casts give all branches one type; references to the different menu classes have no
        // common type for the conditional operator.
        return m == Menu::Single  ? static_cast<StartGameMenu&>(menus->single)
               : m == Menu::Multi ? static_cast<StartGameMenu&>(menus->multi)
                                  : static_cast<StartGameMenu&>(menus->net);
    }
    /// Opens a menu as the main menu does and waits until it is full size.
    StartGameMenu& Open(Menu m) {
        StartGameMenu& menu = Of(m);
        menu.Open();
        // Waits for the pop-up to end, so that taps meet widgets at their final size and place.
        EXPECT_TRUE(RunUntil([&] { return menu.effect().up(); }));
        return menu;
    }

    void Layout() { platform::LayoutUI(uiRoot, {1280, 720}, {{0.0f, 0.0f}, {1280.0f, 720.0f}}); }
    void Frame() {
        loop.Frame();
        // Comes after the loop so that the rectangles match what this frame moved. The input steps
        // on last, when Tap has already let the pointer read it.
        Layout();
        input.BeginFrame();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds = 5.0) {
        // The limit is in frames: the default 5 seconds allow 150. RunVirtual does no layout, so
        // one full Frame follows it before anything is tapped.
        loop.RunVirtual(done, static_cast<std::uint64_t>(seconds * 30.0));
        Frame();
        // Asked again after the extra frame, so running out of time shows up as false rather than
        // as an endless wait.
        return done();
    }
    /// Lets every pop-up and go-down finish.
    void Settle() {
        // The condition never holds, so the whole second passes: 30 frames plus the closing one.
        RunUntil([] { return false; }, 1.0);
    }

    [[nodiscard]] UIButtonClick& Button(std::string_view name) const {
        platform::Node* node = FindNamed(uiRoot, name);
        EXPECT_NE(node, nullptr) << name;
        // Returned when the widget is missing, so that the caller can read on while the EXPECT
        // above records the failure. It is shared between calls.
        static UIButtonClick none;
        if (node == nullptr) return none;
        auto* button = node->GetBehaviour<UIButtonClick>();
        EXPECT_NE(button, nullptr) << name;
        return button != nullptr ? *button : none;
    }
    /// A tap in the middle of the widget named `name`, then the panels settle.
    void Tap(std::string_view name) {
        platform::Node* node = FindNamed(uiRoot, name);
        ASSERT_NE(node, nullptr) << name;
        // A widget below a hidden panel counts as hidden too. Being disabled is allowed, since
        // several tests tap a disabled button to show that nothing happens.
        ASSERT_TRUE(node->ActiveInHierarchy()) << name << " is hidden";
        // The tap goes through the pointer and its hit test rather than to the handler, so a
        // button that is covered or disabled behaves as it would for a person.
        input.ScriptTap(node->GetBehaviour<platform::UIElement>()->rect().centre());
        pointer.Update(uiRoot, input);
        Frame();
        Settle();
    }
    [[nodiscard]] bool Saw(std::string_view line) const {
        // Matches the whole line anywhere in the history. `events` is never cleared, so a line
        // from an earlier step still counts.
        return std::find(events.begin(), events.end(), line) != events.end();
    }
    [[nodiscard]] int PrefLines() const {
        // rfind with position 0 can only match at the start, which makes it a prefix test.
        return static_cast<int>(std::count_if(
            events.begin(), events.end(), [](const auto& e) { return e.rfind("pref ", 0) == 0; }));
    }

    platform::MemoryPreferences prefs;
    platform::Localisation localisation{prefs};
    std::vector<std::string> events;
    std::vector<std::string> scenes;
    core::GameRule rule;
    // The null service means that there is no network manager here; a test of the network menu
    // that needs a room puts its own callback in place.
    FrontEndContext ctx{scheduler,
                        tweens,
                        prefs,
                        localisation,
                        [this](std::string_view line) { events.emplace_back(line); },
                        [this](std::string_view scene) { scenes.emplace_back(scene); },
                        rule,
                        nullptr,
                        {}};
    // Declared after the context and the stores it works on, so the menus are destroyed before
    // them.
    std::unique_ptr<SetupMenus> menus;
    platform::ScriptedInput input;
    platform::UIPointer pointer;
};

// Compares the colour exactly, which works because a button is given one of the three looks whole.
// The name goes into the message, since many buttons are checked in a loop.
void ExpectLook(const UIButtonClick& button, glm::vec4 look, std::string_view name) {
    EXPECT_EQ(button.colour, look) << name;
}

TEST(SinglePlayMenu, RestoresItsStoredChoicesAndStartsTheMatchWithThem) {
    // Keys 0 to 3 are the rule slot, automatic rolling, automatic moving and confirmation; AI0 to
    // AI3 are the strengths by colour. Red is 0, Green 1 and Blue 2, so YourID 2 makes Blue the
    // person.
    MenuScreen s({{"PlayMenu-0-0", 1},
                  {"PlayMenu-0-1", 1},
                  {"PlayMenu-0-2", 0},
                  {"PlayMenu-0-3", 1},
                  {"PlayMenu-0-AI0", 2},
                  {"PlayMenu-0-AI1", 1},
                  {"PlayMenu-0-AI2", 0},
                  {"PlayMenu-0-AI3", 2},
                  {"YourID", 2},
                  {"PlayMenu-1-0", 3}});  // another menu's key
    s.Open(Menu::Single);
    // Selected marks the current choice, normal one that may be pressed, dimmed one that may not.
    // Blue's computer and strength buttons are dimmed because the person plays Blue; rule editing
    // is dimmed because slot 1 is fixed.
    for (const auto& [name, look] :
         std::vector<std::pair<std::string, glm::vec4>>{{"SingleBlueHuman", kSelectedLook},
                                                        {"SingleBlueAI", kDimmedLook},
                                                        {"SingleBlueLow", kDimmedLook},
                                                        {"SingleRedAI", kSelectedLook},
                                                        {"SingleRedHuman", kNormalLook},
                                                        {"SingleRedHigh", kSelectedLook},
                                                        {"SingleRedLow", kNormalLook},
                                                        {"SingleGreenMid", kSelectedLook},
                                                        {"SingleRule1", kSelectedLook},
                                                        {"SingleRule3", kNormalLook},
                                                        {"SingleEditRule", kDimmedLook},
                                                        {"SingleAutoRollOn", kSelectedLook},
                                                        {"SingleAutoMoveOff", kSelectedLook},
                                                        {"SingleConfirmOn", kSelectedLook},
                                                        {"SingleStart", kNormalLook}})
        ExpectLook(s.Button(name), look, name);
    // The one-person menu has no button for an empty seat: the other three colours are the
    // computer's.
    EXPECT_EQ(FindNamed(s.uiRoot, "SingleRedNone"), nullptr);
    EXPECT_EQ(s.PrefLines(), 0) << "opening a menu stores nothing";

    // Taken here so that only flushes caused by Start are measured.
    const int flushes = s.prefs.flushCount();
    s.Tap("SingleStart");
    EXPECT_EQ(s.scenes, std::vector<std::string>{"NormalGame"});
    EXPECT_EQ(s.rule.player,
              (std::array{PlayerType::AI, PlayerType::AI, PlayerType::Human, PlayerType::AI}));
    // Strengths 2, 1, 0, 2 in colour order. Blue's entry is carried along although a person plays
    // it.
    EXPECT_EQ(s.rule.AILevel, (std::array{AILevelType::High, AILevelType::Mid, AILevelType::Low,
                                          AILevelType::High}));
    // The slot number is part of the rule set and is compared too, so the expected set has to
    // carry slot 1.
    core::RuleParameter setB = core::RuleParameter::SetB();
    setB.ruleIndex = 1;
    EXPECT_EQ(s.rule.rule(), setB);
    EXPECT_TRUE(s.rule.isAutoRoll);
    EXPECT_FALSE(s.rule.isAutoMove);
    EXPECT_TRUE(s.rule.isNeedConfirm);
    for (const char* line :
         {"pref PlayMenu-0-0 1", "pref PlayMenu-0-1 1", "pref PlayMenu-0-2 0",
          "pref PlayMenu-0-3 1", "pref PlayMenu-0-AI0 2", "pref PlayMenu-0-AI3 2", "pref YourID 2"})
        EXPECT_TRUE(s.Saw(line)) << line;
    // Writing a preference is not enough: Start must also flush, before the match scene takes
    // over.
    EXPECT_GT(s.prefs.flushCount(), flushes);
    EXPECT_FALSE(s.prefs.HasKey("PlayerID-1-0")) << "the one-person menu stores no player types";
}

TEST(SinglePlayMenu, ThePersonPicksAColourByItsHumanButton) {
    MenuScreen s({{"PlayMenu-0-AI0", 1}});
    s.Open(Menu::Single);
    // A colour becomes the computer's only by the person choosing another one, so in this menu the
    // computer button is a display and not a choice.
    EXPECT_FALSE(s.Button("SingleGreenAI").clickEnable());
    s.Tap("SingleRedHigh");  // Red is the person's: no strength to choose
    // Blue is still the computer's here, so this press counts, unlike the one on Red just before.
    s.Tap("SingleBlueHigh");
    // Moves the person from Red to Blue. Red falls to the computer with its stored strength 1,
    // which is Mid.
    s.Tap("SingleBlueHuman");
    ExpectLook(s.Button("SingleRedAI"), kSelectedLook, "SingleRedAI");
    ExpectLook(s.Button("SingleRedMid"), kSelectedLook, "SingleRedMid");
    ExpectLook(s.Button("SingleBlueHigh"), kDimmedLook, "SingleBlueHigh");
    s.Tap("SingleStart");
    EXPECT_EQ(s.prefs.GetInt("YourID"), 2);
    EXPECT_EQ(s.rule.player,
              (std::array{PlayerType::AI, PlayerType::AI, PlayerType::Human, PlayerType::AI}));
    // Red at its stored strength; Blue keeps the strength chosen while it was the computer's.
    EXPECT_EQ(s.rule.AILevel, (std::array{AILevelType::Mid, AILevelType::Low, AILevelType::High,
                                          AILevelType::Low}));
}

// Expert, the fourth strength, is stored as 3 and comes back; a copy that knows three strengths
// reads the 3 as out of range, so it opens on its default strength (the damaged-store rows).
TEST(SinglePlayMenu, ExpertIsChosenStoredAndRestored) {
    {
        MenuScreen s({{"PlayMenu-0-AI1", 3}});
        s.Open(Menu::Single);
        ExpectLook(s.Button("SingleGreenExpert"), kSelectedLook, "SingleGreenExpert");
        s.Tap("SingleBlueExpert");
        s.Tap("SingleStart");
        // Green's Expert comes from the store and Blue's from the tap, so reading and choosing are
        // both covered.
        EXPECT_EQ(s.rule.AILevel[1], AILevelType::Expert);
        EXPECT_EQ(s.rule.AILevel[2], AILevelType::Expert);
        EXPECT_TRUE(s.Saw("pref PlayMenu-0-AI2 3"));
    }
}

TEST(SinglePlayMenu, BackForgetsWhatWasNotStarted) {
    MenuScreen s;
    // Counts both ways out, the button and the back key, which must each raise the event once.
    int backs = 0;
    s.menus->single.onBack = [&] { ++backs; };
    s.Open(Menu::Single);
    s.Tap("SingleBlueHuman");
    s.Tap("SingleAutoRollOn");
    s.Tap("SingleBack");
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(s.Saw("panel SinglePlayMenu down"));
    EXPECT_EQ(s.PrefLines(), 0);
    // Opening reads the store again, and nothing was written there, so the defaults return: Red is
    // the person and rolling is by hand.
    s.Open(Menu::Single);
    ExpectLook(s.Button("SingleRedHuman"), kSelectedLook, "SingleRedHuman");
    ExpectLook(s.Button("SingleAutoRollOff"), kSelectedLook, "SingleAutoRollOff");
    s.menus->single.BackKey();  // the back key does the same
    EXPECT_EQ(backs, 2);
}

/// A damaged or foreign stored value: the menu opens on its defaults all the same.
struct Damaged {
    const char* name;
    Menu menu;
    const char* key;
    // The type matters as much as the number: the text "2" or the float 2.0 must not be taken for
    // the integer 2, although either would be in range.
    platform::PreferenceValue value;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of Damaged.
// Without it a failure would print the raw bytes of the row.
void PrintTo(const Damaged& d, std::ostream* os) {
    *os << d.name;
}

class DamagedStore : public ::testing::TestWithParam<Damaged> {};

TEST_P(DamagedStore, OpensOnTheDefaults) {
    const Damaged& d = GetParam();
    // One bad entry in an otherwise empty store, so any result that is not a default comes from
    // that entry.
    MenuScreen s({{d.key, d.value}});
    StartGameMenu& menu = s.Open(d.menu);
    ASSERT_TRUE(menu.effect().up());
    // A bad value must not lock the menu either: the default seats have to pass the seat check.
    ASSERT_TRUE(menu.startAvailable());
    s.Tap(d.menu == Menu::Single  ? "SingleStart"
          : d.menu == Menu::Multi ? "MultiStart"
                                  : "NetStart");
    // With nothing usable stored, the one-person menu gives Red to the person and the rest to the
    // computer, while the other two menus seat a person at every colour.
    const PlayerType others = d.menu == Menu::Single ? PlayerType::AI : PlayerType::Human;
    EXPECT_EQ(s.rule.player, (std::array{PlayerType::Human, others, others, others}));
    EXPECT_EQ(s.rule.AILevel,
              (std::array{AILevelType::Low, AILevelType::Low, AILevelType::Low, AILevelType::Low}));
    EXPECT_EQ(s.rule.rule(), core::RuleParameter::SetA());
    EXPECT_FALSE(s.rule.isAutoRoll || s.rule.isAutoMove || s.rule.isNeedConfirm);
}

// Each row leaves the accepted values by number or by type. Accepted are 0 to 3 for rule slot,
// colour and strength, 0 or 1 for a switch, and 0 to 2 for a player type. So 4 is the first
// strength outside, and 2 the first switch value outside.
INSTANTIATE_TEST_SUITE_P(
    Values, DamagedStore,
    ::testing::Values(Damaged{"RuleIndexFive", Menu::Single, "PlayMenu-0-0", 5},
                      Damaged{"RuleIndexNegative", Menu::Multi, "PlayMenu-1-0", -1},
                      Damaged{"RuleIndexAsText", Menu::Net, "PlayMenu-2-0", std::string("2")},
                      Damaged{"YourIdSeven", Menu::Single, "YourID", 7},
                      Damaged{"YourIdAsText", Menu::Single, "YourID", std::string("2")},
                      Damaged{"LevelAsFloat", Menu::Single, "PlayMenu-0-AI1", 2.0f},
                      Damaged{"LevelFour", Menu::Net, "PlayMenu-2-AI0", 4},
                      Damaged{"AutoRollTwo", Menu::Single, "PlayMenu-0-1", 2},
                      Damaged{"ConfirmAsText", Menu::Multi, "PlayMenu-1-3", std::string("1")},
                      Damaged{"PlayerTypeNine", Menu::Multi, "PlayerID-1-2", 9},
                      Damaged{"NetPlayerTypeAsFloat", Menu::Net, "PlayerID-2-1", 1.0f}),
    [](const auto& info) { return std::string(info.param.name); });

/// Who plays each colour in a multiplayer menu, and whether Start may be pressed.
struct Seats {
    const char* name;
    Menu menu;
    // One entry per colour as stored: 0 a person, 1 the computer, 2 nobody.
    std::array<int, 4> players;
    bool available;
};

// Lets a failing row show its name instead of its bytes.
void PrintTo(const Seats& c, std::ostream* os) {
    *os << c.name;
}

class SeatCheck : public ::testing::TestWithParam<Seats> {};

TEST_P(SeatCheck, StartNeedsEnoughSeatsTaken) {
    const Seats& c = GetParam();
    platform::MemoryPreferences::Entries stored;
    const std::string prefix = c.menu == Menu::Net ? "PlayerID-2-" : "PlayerID-1-";
    // All four colours are written, so no row depends on the default seats.
    for (int k = 0; k < 4; ++k)
        stored[prefix + std::to_string(k)] = c.players[static_cast<std::size_t>(k)];
    MenuScreen s(stored);
    StartGameMenu& menu = s.Open(c.menu);
    const std::string start = c.menu == Menu::Net ? "NetStart" : "MultiStart";
    EXPECT_EQ(menu.startAvailable(), c.available);
    ExpectLook(s.Button(start), c.available ? kNormalLook : kDimmedLook, start);
    // Tapped even when Start is dimmed, because the look alone does not prove that the press is
    // refused.
    s.Tap(start);
    // The two menus show a start differently: Multi asks for a scene, while Net, having no network
    // menus in this fixture, puts up its notice.
    const bool started = c.menu == Menu::Net ? s.Saw("panel NetPlayNotice up") : !s.scenes.empty();
    EXPECT_EQ(started, c.available);
    EXPECT_TRUE(s.scenes.empty() || c.menu == Menu::Multi) << "a network match needs a room";
}

// Multi needs two seats taken and a person among them: one person alone fails, four computers
// fail, one person against one computer passes. Net needs two people, so a person with three
// computers fails although every seat is taken.
INSTANTIATE_TEST_SUITE_P(
    Menus, SeatCheck,
    ::testing::Values(Seats{"NoneStored", Menu::Multi, {0, 0, 0, 0}, true},
                      Seats{"ThreeNone", Menu::Multi, {2, 2, 2, 0}, false},
                      Seats{"TwoNoneTwoHumans", Menu::Multi, {2, 0, 2, 0}, true},
                      Seats{"FourComputers", Menu::Multi, {1, 1, 1, 1}, false},
                      Seats{"OneHumanOneComputer", Menu::Multi, {1, 2, 0, 2}, true},
                      Seats{"NetOneHumanThreeComputers", Menu::Net, {0, 1, 1, 1}, false},
                      Seats{"NetTwoHumansTwoNone", Menu::Net, {0, 0, 2, 2}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MultiPlayMenu, ChoosingNobodyUpdatesTheSeatCheckAndIsStored) {
    MenuScreen s;
    StartGameMenu& menu = s.Open(Menu::Multi);
    s.Tap("MultiRedNone");
    s.Tap("MultiGreenNone");
    // Blue and the fourth colour are still people, so two seats are taken. Emptying Blue next
    // leaves one and closes Start.
    EXPECT_TRUE(menu.startAvailable());
    s.Tap("MultiBlueNone");
    EXPECT_FALSE(menu.startAvailable());
    s.Tap("MultiStart");
    // The refused tap must not have asked for a scene; otherwise the list checked further down
    // would hold two.
    EXPECT_TRUE(s.scenes.empty());
    // Fills the empty seat again, which reopens Start and makes Blue's strength buttons usable.
    s.Tap("MultiBlueAI");
    s.Tap("MultiBlueHigh");
    s.Tap("MultiStart");
    EXPECT_EQ(s.scenes, std::vector<std::string>{"NormalGame"});
    // In colour order the seats are stored as 2, 2, 1, 0, and Blue's High as 2.
    for (const char* line : {"pref PlayerID-1-0 2", "pref PlayerID-1-1 2", "pref PlayerID-1-2 1",
                             "pref PlayerID-1-3 0", "pref PlayMenu-1-AI2 2"})
        EXPECT_TRUE(s.Saw(line)) << line;
    EXPECT_EQ(s.rule.player,
              (std::array{PlayerType::None, PlayerType::None, PlayerType::AI, PlayerType::Human}));
}

TEST(NetPlayMenu, StartHandsTheNumberOfPeopleToTheNetworkMenus) {
    // Empties the last two colours. The other two are not stored and so default to people, which
    // makes the count handed over 2.
    MenuScreen s({{"PlayerID-2-2", 2}, {"PlayerID-2-3", 2}});
    std::vector<int> rooms;
    // Stands where the network menus would connect. With a callback set, Start hands over to it
    // instead of showing the notice.
    s.menus->net.createBattle = [&](int humans) { rooms.push_back(humans); };
    s.Open(Menu::Net);
    s.Tap("NetStart");
    EXPECT_EQ(rooms, std::vector<int>{2});
    EXPECT_TRUE(s.Saw("panel NetPlayMenu down"));
    // The match scene has to wait for the room, so Start only takes the menu down and stores the
    // choices.
    EXPECT_TRUE(s.scenes.empty());
    EXPECT_TRUE(s.Saw("pref PlayerID-2-2 2"));
}

TEST(NetPlayMenu, WithoutNetworkMenusStartSaysNetworkPlayIsNotAvailableYet) {
    MenuScreen s;
    s.Open(Menu::Net);
    s.Tap("NetStart");
    EXPECT_TRUE(s.Saw("panel NetPlayNotice up"));
    // Searched inside the notice, not from the root, so that a node of the same name in another
    // panel cannot be picked up.
    const platform::Node* message = FindNamed(*FindNamed(s.uiRoot, "NetPlayNotice"), "Message");
    ASSERT_NE(message, nullptr);
    // Compared through the localisation key, so the test holds in whichever language is loaded.
    EXPECT_EQ(message->GetBehaviour<platform::UILabel>()->text,
              s.localisation.Text("k_netPlayUnavailable"));
    EXPECT_TRUE(s.menus->net.effect().up()) << "the menu stays for another try";
    // True means that the key was used. It closes only the notice on top and leaves the menu
    // beneath it up.
    EXPECT_TRUE(s.menus->BackKey());
    s.Settle();
    EXPECT_TRUE(s.Saw("panel NetPlayNotice down"));
    EXPECT_TRUE(s.menus->net.effect().up());
}

// ---- The rule editor. ----

/// Pieces out of their airports after a short all-computer match under `rules`: the play-order
/// rolls, then eight rolls of 4 and 2 (an even roll takes off pieces under rule set A; under
/// "only a 6 takes off" nothing does).
int PiecesTakenOff(const core::RuleParameter& rules) {
    // The match has its own clock, loop and root, so it shares no time or nodes with the menu
    // screen of the test that calls it.
    platform::Clock clock;
    platform::Scheduler scheduler{clock};
    platform::Tweens tweens{clock};
    platform::Node root{"NormalGame"};
    platform::FrameLoop loop{clock, scheduler, tweens, root};
    core::GameRule config;
    config.rule() = rules;
    // Nobody is there to press the dice, so rolling has to go by itself.
    config.isAutoRoll = true;
    for (int c = 0; c < core::kColors; ++c)
        config.SetPlayer(c, PlayerType::AI);
    // Fixed seeds make the choices the same on every run, so two calls differ only by their rules.
    platform::SeededRandom diceRandom{3}, choiceRandom{4};
    core::RollDice dice{diceRandom};
    // The first four rolls differ from each other, so the play order is settled without a tie.
    // None of the eight after them is a 6, which is what tells the two rule sets apart.
    dice.scripted = {6, 5, 3, 1, 4, 4, 4, 4, 2, 2, 2, 2};
    core::Match match(scheduler, tweens, root, config, core::Ports::Null(), dice);
    match.control.random = &choiceRandom;
    match.Start();
    // Ends once the script is used up and the match is idle. The limit of 18000 frames, ten
    // minutes of virtual time, only keeps a stuck match from running for ever.
    loop.RunVirtual([&] { return dice.scripted.empty() && !match.busy(); }, 30 * 600);
    loop.RunVirtual([&] { return false; }, 30 * 3);
    int out = 0;
    for (int c = 0; c < core::kColors; ++c) {
        // Airport cells are numbered from kFirstAirportCell upwards, so a smaller cell number
        // means that the piece has left.
        for (int k = 0; k < core::kPiecesPerColor; ++k)
            out += match.control.state().Cell(c, k) < core::kFirstAirportCell ? 1 : 0;
    }
    return out;
}

TEST(GameRuleMenu, AnEditedUserSlotIsStoredAndTheMatchPlaysByIt) {
    MenuScreen s;
    s.Open(Menu::Single);
    // Slots 0 and 1 are fixed and 2 and 3 belong to the user, so choosing slot 2 turns the edit
    // button from dimmed to normal.
    s.Tap("SingleRule2");
    ExpectLook(s.Button("SingleEditRule"), kNormalLook, "SingleEditRule");
    s.Tap("SingleEditRule");
    GameRuleMenu& editor = s.menus->ruleMenu;
    ASSERT_TRUE(editor.effect().up());
    EXPECT_TRUE(s.Saw("panel SinglePlayMenu down"));
    // A slot never saved shows rule set A.
    EXPECT_EQ(editor.ruleButtons[0].index, 0);
    // Yes and no rows are checked against yesPosition, because the place of the Yes button is not
    // the value it stands for.
    EXPECT_EQ(editor.ruleButtons[4].index, editor.ruleButtons[4].yesPosition());
    // Row 9 depends on row 4, which is on Yes under rule set A and so keeps it locked.
    EXPECT_FALSE(s.Button("RuleRow9Yes").clickEnable());

    s.Tap("RuleRow0Value2");  // only a 6 takes off
    s.Tap("RuleRow1Value3");
    s.Tap("RuleRow4No");  // a larger stack blocks; flying follows; row 9 opens
    s.Tap("RuleRow9Yes");
    s.Tap("RuleRow10Yes");
    EXPECT_EQ(s.PrefLines(), 0) << "nothing is stored before Save";
    s.Tap("RuleSave");
    EXPECT_TRUE(s.Saw("panel GameRuleMenu down"));
    EXPECT_TRUE(s.menus->single.effect().up());
    // Pairs of field and stored number, where Yes is stored as 1 and No as 0 wherever the buttons
    // stand. Field 8 was never tapped: its 0 follows from the No in row 4.
    const std::vector<std::pair<int, int>> stored{{0, 2}, {1, 3}, {2, 1}, {3, 0}, {4, 0}, {5, 1},
                                                  {6, 0}, {7, 1}, {8, 0}, {9, 1}, {10, 1}};
    for (const auto& [k, value] : stored) {
        const std::string key = core::RuleParameter::Key(2, k);
        EXPECT_EQ(s.prefs.FindInt(key), value) << key;
        EXPECT_TRUE(s.Saw("pref " + key + " " + std::to_string(value))) << key;
    }
    // Saving slot 2 must leave the other user slot untouched, so slot 3 still has no keys.
    EXPECT_FALSE(s.prefs.HasKey(core::RuleParameter::Key(3, 0)));

    s.Tap("SingleStart");
    ASSERT_EQ(s.scenes, std::vector<std::string>{"NormalGame"});
    EXPECT_TRUE(s.Saw("pref PlayMenu-0-0 2"));
    // The match configuration made from the slot, as a fresh one loads it.
    core::GameRule loaded;
    loaded.LoadRule(2, s.prefs);
    EXPECT_EQ(s.rule.rule(), loaded.rule());
    // Built by hand from set A plus the taps above, so an error shared by saving and loading would
    // still be noticed.
    core::RuleParameter edited = core::RuleParameter::SetA();
    edited.ruleIndex = 2;
    edited.startNumber = 2;
    edited.triple6 = 3;
    edited.canInterceptMoreChess = edited.canFlyThrough = false;
    edited.isCanNotFlyThenJump = edited.isOnePlayerFinishEngGame = true;
    EXPECT_EQ(s.rule.rule(), edited);

    // Under this set only a 6 takes off, and the eight rolls after the play order are 4s and 2s,
    // so every piece stays at home.
    EXPECT_EQ(PiecesTakenOff(s.rule.rule()), 0);
    // The counter-check: the same rolls under set A do take pieces off, so the zero above comes
    // from the edited rule and not from a match that never moved.
    EXPECT_GT(PiecesTakenOff(core::RuleParameter::SetA()), 0);
}

class FixedSlot : public ::testing::TestWithParam<int> {};

TEST_P(FixedSlot, IsShownButNeverEdited) {
    const int slot = GetParam();
    MenuScreen s;
    s.Open(Menu::Single);
    s.Tap("SingleRule" + std::to_string(slot));
    EXPECT_FALSE(s.Button("SingleEditRule").clickEnable());
    // Tapped although disabled: the editor must stay down and the setup menu up.
    s.Tap("SingleEditRule");
    GameRuleMenu& editor = s.menus->ruleMenu;
    EXPECT_FALSE(editor.effect().showing());
    EXPECT_TRUE(s.menus->single.effect().up());

    // Opens the same editor panel as editing does, only with isEditable off, so one panel serves
    // both uses.
    s.Tap("SingleShowRule");
    ASSERT_TRUE(editor.effect().up());
    EXPECT_FALSE(editor.isEditable);
    // Slot 0 shows set A and slot 1 set B.
    const core::RuleParameter fixed =
        slot == 0 ? core::RuleParameter::SetA() : core::RuleParameter::SetB();
    EXPECT_EQ(editor.ruleButtons[0].index, fixed.startNumber);
    EXPECT_EQ(editor.ruleButtons[1].index, fixed.triple6);
    for (const SimpleSelectButtons& row : editor.ruleButtons) {
        for (const UIButtonClick* b : row.buttons)
            EXPECT_FALSE(b->clickEnable()) << b->node().name();
    }
    ExpectLook(*editor.saveButton, kDimmedLook, "RuleSave");
    EXPECT_FALSE(editor.saveButton->clickEnable());
    // Remembered so that the taps on a row and on Save can be shown to change nothing and to leave
    // the editor open.
    const int before = editor.ruleButtons[2].index;
    s.Tap("RuleRow2No");
    s.Tap("RuleSave");
    EXPECT_EQ(editor.ruleButtons[2].index, before);
    EXPECT_TRUE(editor.effect().up());

    // Cancel stays usable in the read-only view; it is the way back to the setup menu.
    s.Tap("RuleCancel");
    EXPECT_TRUE(s.menus->single.effect().up());
    EXPECT_EQ(s.PrefLines(), 0);
    // Neither user slot may receive a copy of the fixed rules, whichever field is asked for.
    for (int k = 0; k < core::RuleParameter::kFields; ++k) {
        EXPECT_FALSE(s.prefs.HasKey(core::RuleParameter::Key(2, k)));
        EXPECT_FALSE(s.prefs.HasKey(core::RuleParameter::Key(3, k)));
    }
}

INSTANTIATE_TEST_SUITE_P(Slots, FixedSlot, ::testing::Values(0, 1));

TEST(GameRuleMenu, DependentRowsFollowTheRowsThatGovernThem) {
    MenuScreen s({{"PlayMenu-0-0", 3}});
    s.Open(Menu::Single);
    s.Tap("SingleEditRule");  // slot 3, never saved: rule set B
    GameRuleMenu& editor = s.menus->ruleMenu;
    ASSERT_TRUE(editor.effect().up());
    // A reference, not a copy, so each check below sees the rows as the last tap left them.
    auto& rows = editor.ruleButtons;
    // Row 3 follows row 2: emptied and locked, then back with its earlier value.
    s.Tap("RuleRow3Yes");
    s.Tap("RuleRow2No");
    // The row loses its choice altogether instead of falling to No, and its buttons stop taking
    // presses.
    EXPECT_EQ(rows[3].index, -1);
    EXPECT_FALSE(s.Button("RuleRow3Yes").clickEnable());
    ExpectLook(s.Button("RuleRow3Yes"), kDimmedLook, "RuleRow3Yes");
    s.Tap("RuleRow2Yes");
    // The Yes chosen before row 2 was switched off comes back, so the editor must remember it
    // while the row shows nothing.
    EXPECT_EQ(rows[3].index, rows[3].yesPosition());
    // Row 4 sets flying (row 8, never pressable) and locks row 9; row 5 locks row 6.
    s.Tap("RuleRow9Yes");
    s.Tap("RuleRow4Yes");
    // The rule behind the buttons has to follow too, since it is what Save would store.
    EXPECT_TRUE(editor.rule.canFlyThrough);
    EXPECT_EQ(rows[8].index, rows[8].yesPosition());
    // Row 9 had just been set to Yes. The Yes in row 4 empties it, the reverse of the saving test,
    // where a No opened it.
    EXPECT_EQ(rows[9].index, -1);
    EXPECT_FALSE(s.Button("RuleRow9No").clickEnable());
    EXPECT_FALSE(s.Button("RuleRow8No").clickEnable());
    s.Tap("RuleRow5Yes");
    EXPECT_EQ(rows[6].index, -1);
    EXPECT_FALSE(s.Button("RuleRow6Yes").clickEnable());
    // Cancel forgets the edits: the slot opens again as stored.
    s.menus->BackKey();
    // BackKey does not pass through Tap, so the panels need their time to settle here.
    s.Settle();
    EXPECT_TRUE(s.menus->single.effect().up());
    s.Tap("SingleEditRule");
    core::RuleParameter setB = core::RuleParameter::SetB();
    setB.ruleIndex = 3;
    EXPECT_EQ(editor.rule, setB);
    // In a row of two buttons, 1 minus the position of Yes is the position of No, whichever comes
    // first. Set B has No here, so the Yes tapped before is gone.
    EXPECT_EQ(rows[4].index, 1 - rows[4].yesPosition());
    EXPECT_EQ(s.PrefLines(), 0);
}

}  // namespace
}  // namespace skyrace::frontend
