// The network menus in the real window, played by a script on the virtual clock with a fake
// network manager in the window's options: Join lists the hosts the manager hears, pressing one
// joins it and shows the room with the seats its room players fill, and the room's Close leaves
// it. SKYRACE_SHOT_DIR keeps the two pictures (the docs' pictures are made this way).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/memory_preferences.hpp"
#include "tests/render/render_fixture.hpp"
#include "tests/support/fake_battle_service.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::render_test {
namespace {

bool Has(const std::vector<std::string>& lines, const std::string& start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

TEST(NetworkMenusWindow, JoinListsTheHeardHostsAndAnEntryJoinsIntoTheRoom) {
    const test_support::ScratchDir dir;
    const char* keep = std::getenv("SKYRACE_SHOT_DIR");
    const std::filesystem::path shots = keep != nullptr ? keep : dir.path();
    platform::MemoryPreferences prefs;
    prefs.SetInt("Initialization", 1);
    std::vector<std::string> lines;
    test_support::FakeBattleService service;
    net::NetworkMenus* menus = nullptr;
    // What the real manager would do: hosts heard while searching, room players once joined.
    service.onCall = [&](const std::string& call) {
        lines.push_back("net " + call);
        if (call == "FindBattle") {
            service.Announce("192.168.1.20", "Living Room Tablet");
            service.Announce("192.168.1.23", "Desk PC");
        } else if (call.rfind("JoinBattle", 0) == 0 && menus != nullptr) {
            menus->CreateGameroomSpace(3);
            for (const char* name : {"Desk PC", "Kitchen Phone"})
                menus->RequestGameroomPlayerLabel()->SetText(name);
        }
    };
    app::BoardWindowOptions o = TestWindow(0);
    o.menus = true;
    o.prefs = &prefs;
    o.seed = 1;
    o.events = [&](std::string_view l) { lines.emplace_back(l); };
    o.battle = &service;
    o.networkMenus = [&](net::NetworkMenus* m) { menus = m; };
    auto window = app::BoardWindow::Open(o);
    ASSERT_NE(window, nullptr);

    const std::string script =
        "await panel MainMenu up\n"
        "click MultiplayerButton\n"
        "await panel MultiMenu up\n"
        "click NetJoinButton\n"
        "await panel FindBattleMenu up\n"
        "shot " +
        (shots / "network_find.png").string() +
        "\n"
        "tree\n"
        "click GameRoom1\n"
        "await net JoinBattle 192.168.1.23\n"
        "await panel GameRoomMenu up\n"
        "shot " +
        (shots / "network_room.png").string() +
        "\n"
        "tree\n"
        "click GameRoomClose\n"
        "await panel MultiMenu up\n";
    const PlayedScript played = PlayScript(*window, script, lines);
    const std::vector<std::string>& tree = played.out;
    EXPECT_EQ(played.status, 0);
    EXPECT_TRUE(Has(tree, "ui FindBattleMenu/Frame/GameRooms/GameRoom0/Text ") &&
                Has(tree, "ui FindBattleMenu/Frame/GameRooms/GameRoom1/Text "));
    const auto shows = [&](const std::string& path, const std::string& text) {
        return std::any_of(tree.begin(), tree.end(), [&](const std::string& l) {
            return l.rfind("ui " + path + " ", 0) == 0 && l.size() > text.size() &&
                   l.compare(l.size() - text.size(), text.size(), text) == 0;
        });
    };
    EXPECT_TRUE(shows("FindBattleMenu/Frame/GameRooms/GameRoom1/Text", "Desk PC"));
    EXPECT_TRUE(shows("GameRoomMenu/Frame/playersName/Seat0/Text", "Desk PC"));
    EXPECT_TRUE(shows("GameRoomMenu/Frame/playersName/Seat1/Text", "Kitchen Phone"));
    EXPECT_TRUE(Has(tree, "ui GameRoomMenu/Frame/playersName/Seat2/Text "));
    EXPECT_TRUE(std::filesystem::file_size(shots / "network_room.png") > 0);
    EXPECT_EQ(service.calls,
              (std::vector<std::string>{"FindBattle", "StopDiscovery", "JoinBattle 192.168.1.23",
                                        "StopCreateBattle"}));
    window.reset();
    EXPECT_EQ(menus, nullptr) << "the menus went with the menu scene";
}

}  // namespace
}  // namespace skyrace::render_test
