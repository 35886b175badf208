// The network menus on virtual time against a fake network manager: the room's seats (layout,
// hand-out order, labels given back), the found-matches list, joining once however often an
// entry is pressed, the three popups and what their buttons ask, and the module's registration.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/network_ui_module.hpp"
#include "platform/frame_loop.hpp"
#include "platform/memory_preferences.hpp"
#include "tests/support/fake_battle_service.hpp"
#include "tests/support/frame_rig.hpp"

namespace skyrace::frontend {
namespace {

using Calls = std::vector<std::string>;

/// The network menus below a "UI Root" on their own frame loop, with the main menu's four
/// events recorded.
struct NetMenus : ::testing::Test, test_support::FrameRig {
    NetMenus() : FrameRig("MainMenu") {}
    void SetUp() override {
        // Set before the module is built, because construction already reports the menus through
        // this hook and destruction reports null. The last test counts exactly those two reports.
        ctx.networkMenus = [this](net::NetworkMenus* m) { told.push_back(m); };
        module = std::make_unique<NetworkUIModule>(uiRoot, ctx, service);
        module->onClickBackFromFindBattleUI = [this] { raised.emplace_back("backFromFind"); };
        module->onClickBackFromGameRoomUI = [this] { raised.emplace_back("backFromRoom"); };
        module->onClickBackFromNetworkUI = [this] { raised.emplace_back("backFromNetwork"); };
        module->disableMainmenu = [this] { raised.emplace_back("disableMainmenu"); };
    }
    void Run(double seconds) {
        // Thirty frames make a second, and the added half rounds to the nearest frame instead of
        // cutting down: Run(0.1) gives 3.5, so three frames, and Run(0.5) gives 15.5, so fifteen.
        for (int f = 0; f < static_cast<int>(seconds * 30 + 0.5); ++f)
            loop.Frame();
    }
    /// Presses a button by its widget name (without letting time pass).
    void Press(const std::string& name) {
        platform::Node* node = Find(uiRoot, name);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on with the failure recorded.
        ASSERT_NE(node, nullptr) << name;
        // The handler is called directly, so no layout or pointer hit test takes part in these
        // tests.
        node->GetBehaviour<platform::UIButton>()->onClick();
    }
    // Depth first, a node before its children and children in order, so the first of several equal
    // names wins. Hidden nodes are searched too, which lets Up ask about a panel that is down.
    static platform::Node* Find(platform::Node& node, const std::string& name) {
        if (node.name() == name) return &node;
        for (std::size_t i = 0; i < node.childCount(); ++i) {
            if (platform::Node* hit = Find(node.child(i), name)) return hit;
        }
        return nullptr;
    }
    /// The local heights of the children of `node`, in order.
    static std::vector<float> Heights(const platform::Node& node) {
        std::vector<float> y;
        for (std::size_t i = 0; i < node.childCount(); ++i)
            y.push_back(node.child(i).localPosition().y);
        return y;
    }
    // Reads the panel's own flag, not that of its parents. The panel must exist below uiRoot,
    // shown or hidden, because the pointer from Find is dereferenced directly.
    [[nodiscard]] bool Up(const std::string& panel) { return Find(uiRoot, panel)->activeSelf(); }

    platform::MemoryPreferences prefs;
    platform::Localisation localisation{prefs};
    std::vector<std::string> events;
    core::GameRule rule;
    test_support::FakeBattleService service;
    // The initialiser names prefs, localisation, events, rule and service, so these are declared
    // above it and outlive it.
    FrontEndContext ctx{scheduler,
                        tweens,
                        prefs,
                        localisation,
                        [this](std::string_view line) { events.emplace_back(line); },
                        {},
                        rule,
                        &service,
                        {}};
    std::vector<net::NetworkMenus*> told;
    std::vector<std::string> raised;
    // Declared last and so destroyed first: its farewell report still finds `told`, the service
    // and the context alive.
    std::unique_ptr<NetworkUIModule> module;
};

// Follows one room through its seats. Free seats form a queue: they are taken from the front and
// given back at the end.
TEST_F(NetMenus, ARoomForThreeLaysOutThreeSeatsAndHandsThemOutTopToBottom) {
    module->CreateBattle(3);
    EXPECT_EQ(service.calls, Calls{"CreateBattle 3"});
    Run(0.5);
    EXPECT_TRUE(module->gameRoomMenu.menuEffet.panel().effect().up());
    module->CreateGameroomSpace(3);
    module->CreateGameroomSpace(2);  // a later room player reuses the seats
    const platform::Node& seats = *module->gameRoomMenu.playersName;
    // Seats stand 120 apart from 240 downwards, so seat i is at 240 - 120 * i and the third lands
    // on 0. The second, smaller request must not add or remove any.
    EXPECT_EQ(Heights(seats), (std::vector<float>{240.0f, 120.0f, 0.0f}));
    using Seat = GameRoomMenu::SeatLabel;
    // The module hands out the networking layer's label type; the cast reaches the plate and text
    // that the menu's own seat adds.
    auto* first = static_cast<Seat*>(module->RequestGameroomPlayerLabel());
    auto* second = static_cast<Seat*>(module->RequestGameroomPlayerLabel());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->plate().name(), "Seat0");
    EXPECT_EQ(second->plate().name(), "Seat1");
    first->SetText("Tablet");
    module->RemoveGameroomPlayerLabel(first);  // its device left
    EXPECT_EQ(first->text(), "- - -");
    // Seat2 had never been handed out and was already waiting when Seat0 came back, so it goes
    // first.
    EXPECT_EQ(static_cast<Seat*>(module->RequestGameroomPlayerLabel())->plate().name(), "Seat2");
    EXPECT_EQ(module->RequestGameroomPlayerLabel(), first) << "the seat given back comes last";
    EXPECT_EQ(module->RequestGameroomPlayerLabel(), nullptr) << "every seat is taken";
}

// Covers a label that outlives its room: the networking side may still hold the pointer after the
// person has closed the room.
TEST_F(NetMenus, ARoomPlayerRemovedWhileTheRoomIsDownKeepsItsLabel) {
    module->CreateBattle(2);
    module->CreateGameroomSpace(2);
    net::RoomLabel* label = module->RequestGameroomPlayerLabel();
    label->SetText("Phone");
    Run(0.5);
    Press("GameRoomClose");
    EXPECT_EQ(service.calls, (Calls{"CreateBattle 2", "StopCreateBattle"}));
    EXPECT_EQ(raised, Calls{"backFromRoom"});
    module->RemoveGameroomPlayerLabel(label);
    EXPECT_EQ(static_cast<GameRoomMenu::SeatLabel*>(label)->text(), "Phone");
    // Two seats less the one handed out leaves one. A second entry would mean that the closed room
    // had taken the label back.
    EXPECT_EQ(module->gameRoomMenu.empty.size(), 1u) << "given back nowhere";
    // The next room starts from no seats; the old label is gone but may still be written to.
    module->CreateBattle(2);
    // Opening a room clears the old seats at once, without a frame passing and before
    // CreateGameroomSpace lays out new ones.
    EXPECT_EQ(module->gameRoomMenu.playersName->childCount(), 0u);
    label->SetText("Phone");
    // `full` holds the seats handed out. Writing through the old pointer must not bring its seat
    // back into the new room.
    EXPECT_TRUE(module->gameRoomMenu.full.empty());
}

TEST_F(NetMenus, FoundHostsStandAtTheirHeightsAndANewSearchStartsAnEmptyList) {
    FindBattleMenu& list = module->findBattle;
    module->FindBattle();
    EXPECT_EQ(service.calls, Calls{"FindBattle"});
    // The message and the title take turns: the message stands while the list is empty, and the
    // first host found swaps them.
    EXPECT_TRUE(list.message->activeSelf());
    EXPECT_FALSE(list.title->activeSelf());
    for (int i = 0; i < 5; ++i)
        service.Announce("10.0.0." + std::to_string(i), "Host " + std::to_string(i));
    // The same spacing as the seats: the fifth entry is at 240 - 4 * 120 = -240.
    EXPECT_EQ(Heights(*list.GameRooms),
              (std::vector<float>{240.0f, 120.0f, 0.0f, -120.0f, -240.0f}));
    EXPECT_FALSE(list.message->activeSelf());
    EXPECT_TRUE(list.title->activeSelf());
    EXPECT_EQ(list.entries()[3]->ipAddress, "10.0.0.3");
    EXPECT_EQ(list.entries()[3]->nameLabel->text, "Host 3");
    Run(0.5);
    Press("FindBattleClose");
    EXPECT_EQ(service.calls, (Calls{"FindBattle", "StopFindingBattle"}));
    EXPECT_EQ(raised, Calls{"backFromFind"});
    Run(0.5);
    module->FindBattle();
    // The old entries go as the new search starts, not when its first host answers, so nobody can
    // press a host from the earlier search.
    EXPECT_EQ(list.GameRooms->childCount(), 0u);
    EXPECT_TRUE(list.message->activeSelf());
    service.Announce("10.0.0.9", "Later");
    EXPECT_EQ(Heights(*list.GameRooms), std::vector<float>{240.0f});
    // Looks the text up through the node tree, which shows that numbering starts again at
    // GameRoom0 and that the new entry carries the new name.
    EXPECT_EQ(
        Find(*list.GameRooms, "GameRoom0")->Find("Text")->GetBehaviour<platform::UILabel>()->text,
        "Later");
}

TEST_F(NetMenus, AnEntryPressedTwiceWithinTheDelayJoinsOnce) {
    module->FindBattle();
    service.Announce("10.0.0.7", "Tablet");
    Run(0.5);
    Press("GameRoom0");
    Press("GameRoom0");
    // Each press stops the listening, but only one join may be pending however many presses arrive
    // before it is due.
    EXPECT_EQ(service.calls, (Calls{"FindBattle", "StopDiscovery", "StopDiscovery"}))
        << "listening stops at once, the join waits";
    // Three frames are enough for the delayed join to fire; a second one would show up as an extra
    // call.
    Run(0.1);
    EXPECT_EQ(service.calls,
              (Calls{"FindBattle", "StopDiscovery", "StopDiscovery", "JoinBattle 10.0.0.7"}));
    Run(0.5);
    EXPECT_TRUE(module->gameRoomMenu.isEnable);
    EXPECT_TRUE(module->gameRoomMenu.menuEffet.panel().effect().up());
    EXPECT_FALSE(Up("FindBattleMenu"));
    // With the networking layer already running a press only stops the listening.
    module->FindBattle();
    service.Announce("10.0.0.8", "Phone");
    Press("GameRoom0");
    Run(0.1);
    // `calls` is never cleared, so its last element is what counts: a join after this press would
    // have been appended behind StopDiscovery.
    EXPECT_EQ(service.calls.back(), "StopDiscovery");
}

struct Unavailable {
    const char* name;
    // A plain function pointer, so the rows can use only lambdas without captures.
    void (*open)(NetworkUIModule& module);
    const char* screen;  // what would have opened
};

// NetMenus is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class NoNetwork : public NetMenus, public ::testing::WithParamInterface<Unavailable> {};

TEST_P(NoNetwork, ShowsTheNetworkErrorWhoseButtonLeadsBackToTheMainMenu) {
    service.portAvailable = false;
    // Set beforehand so that the popup's button has a flag to clear, which the fake logs as
    // SetDisconnected 0.
    service.disconnected = true;
    GetParam().open(*module);
    Run(0.5);
    EXPECT_TRUE(service.calls.empty()) << "nothing started";
    EXPECT_TRUE(Up("NetworkErrorMenu"));
    EXPECT_FALSE(Up(GetParam().screen));
    Press("NetworkErrorOkay");
    EXPECT_EQ(service.calls, Calls{"SetDisconnected 0"});
    EXPECT_EQ(raised, Calls{"backFromNetwork"});
    Run(0.5);
    EXPECT_FALSE(Up("NetworkErrorMenu"));
}

INSTANTIATE_TEST_SUITE_P(
    Open, NoNetwork,
    ::testing::Values(
        Unavailable{"Host", [](NetworkUIModule& m) { m.CreateBattle(2); }, "GameRoomMenu"},
        Unavailable{"Join", [](NetworkUIModule& m) { m.FindBattle(); }, "FindBattleMenu"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(NetMenus, AFullRoomHidesTheRoomAtOnceAndItsButtonClosesIt) {
    module->CreateBattle(2);
    Run(0.5);
    module->GameroomFullClientCannotJoin();
    // Asked before any frame has run, so a panel still animating down would fail here.
    EXPECT_FALSE(Up("GameRoomMenu")) << "no animation";
    EXPECT_FALSE(module->gameRoomMenu.isEnable);
    Run(0.5);
    EXPECT_TRUE(Up("FullGameroomMenu"));
    Press("FullGameroomOkay");
    EXPECT_EQ(raised, Calls{"backFromNetwork"});
    // Hosting is stopped once in the whole sequence, however the room went down.
    EXPECT_EQ(service.calls, (Calls{"CreateBattle 2", "StopCreateBattle"}));
}

TEST_F(NetMenus, ALostConnectionTakesTheRoomDownAndShowsItsNotice) {
    module->CreateBattle(2);
    Run(0.5);
    module->ClientLostConnectionInGameroom();
    Run(0.5);
    EXPECT_FALSE(Up("GameRoomMenu"));
    EXPECT_FALSE(module->gameRoomMenu.isEnable);
    EXPECT_TRUE(Up("DisconnectedMenu"));
    EXPECT_FALSE(module->CheckLostConnection()) << "the manager says nothing was lost";
    service.disconnected = true;
    EXPECT_TRUE(module->CheckLostConnection());
    // Two checks but one event: the one that returned false raised nothing.
    EXPECT_EQ(raised, Calls{"disableMainmenu"});
    Press("DisconnectedOkay");
    EXPECT_FALSE(service.disconnected);
    EXPECT_EQ(raised, (Calls{"disableMainmenu", "backFromNetwork"}));
}

TEST_F(NetMenus, TheModuleIsSharedAndKnownToTheManagerOnlyWhileItLives) {
    EXPECT_EQ(NetworkUIModule::share, module.get());
    EXPECT_TRUE(service.subscribed());
    module.reset();
    EXPECT_EQ(NetworkUIModule::share, nullptr);
    EXPECT_FALSE(service.subscribed());
    // One report for the construction and one for the destruction, the second being null so that
    // no holder keeps a dead pointer.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_NE(told[0], nullptr);
    EXPECT_EQ(told[1], nullptr);
    EXPECT_TRUE(uiRoot.childCount() == 0) << "its screens went with it";
}

}  // namespace
}  // namespace skyrace::frontend
