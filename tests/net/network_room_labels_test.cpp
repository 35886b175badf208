// The room players and the network menus' seat labels: the labels live in the menus, the room
// players outlive them (they cross into the match scene), so when the menus go every room player
// must let go of its label before anything shows a name on it again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/net_players.hpp"
#include "tests/support/net_devices.hpp"

namespace skyrace::net {
namespace {

/// Menus that hand out seat labels and keep what each shows.
class SeatMenus final : public NetworkMenus {
  public:
    struct Label final : RoomLabel {
        void SetText(const std::string& t) override { text = t; }
        std::string text;
    };
    void GameroomFullClientCannotJoin() override {}
    void ClientLostConnectionInGameroom() override {}
    void CreateGameroomSpace(int) override {}
    RoomLabel* RequestGameroomPlayerLabel() override {
        return labels.emplace_back(std::make_unique<Label>()).get();
    }
    void RemoveGameroomPlayerLabel(RoomLabel*) override {}
    std::vector<std::unique_ptr<Label>> labels;
};

std::vector<GameRoomData*> RoomPlayers(GameNetworkControl& control) {
    std::vector<GameRoomData*> out;
    for (NetObject* o : control.layer().objects()) {
        if (o->targetClass() == TargetClass::GameRoomData)
            out.push_back(static_cast<GameRoomData*>(o));
    }
    return out;
}

TEST(NetworkRoomLabels, RoomPlayersLetGoOfTheirLabelsWhenTheMenusGo) {
    test_support::NetDevices net(2, [](int, GameNetworkControl&) {});
    auto menus = std::make_unique<SeatMenus>();
    for (auto& control : net.controls)
        control->SetMenus(menus.get());
    net.Open();
    // Each device's room screen shows both names.
    ASSERT_TRUE(net.UpdateUntil([&] {
        int named = 0;
        for (auto& l : menus->labels)
            named += l->text.rfind("Device ", 0) == 0;
        return named == 4;
    }));
    for (auto& control : net.controls)
        control->SetMenus(nullptr);
    menus.reset();
    for (auto& control : net.controls) {
        const std::vector<GameRoomData*> players = RoomPlayers(*control);
        ASSERT_EQ(players.size(), 2u);
        for (GameRoomData* p : players) {
            EXPECT_EQ(p->label, nullptr);
            p->ChangePlayerNameLabel("renamed");  // no label to show it on any more
        }
    }
}

}  // namespace
}  // namespace skyrace::net
