#pragma once
// The game's network manager: it hosts a room (one seat per device, announced on the LAN) or
// joins one, starts the match when every seat is taken and ready, changes every device to the
// network match scene and makes the match players there. It lives for the whole run.
//
// Driving it, on the host and on a client alike, once per frame:
//
//   GameNetworkControl net(factory, discovery, "model name");
//   net.events = [](std::string_view line) { print("net ", line); };
//   net.onLoadScene = [&](const std::string& scene) { build the match scene with
//       net.matchHub() as its core::NetworkHub, then net.StartMatchScene(centre, config, colours)
//       };
//   net.CreateBattle(2);            // host;  or  net.JoinBattle("192.168.1.20");  client
//   every frame:  run the match frame (if any), then  net.Update(dt);
//
// All its waits (the 0.05 s and 0.2 s delays, the hub's login waits, the leaving messages) run
// on its own scheduler, stepped by the dt given to Update; nothing reads the wall clock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/net_player_manager.hpp"
#include "net/net_players.hpp"
#include "net/network_address_control.hpp"
#include "net/network_layer.hpp"
#include "net/network_menu_ports.hpp"
#include "platform/clock.hpp"
#include "platform/task.hpp"

namespace skyrace::net {

/// The port the host listens on for the devices of its room.
inline constexpr std::uint16_t kGamePort = 25328;
/// The name of the network match scene.
inline constexpr std::string_view kNetworkGameScene = "NetworkGame";
/// The most hosts one search lists.
inline constexpr std::size_t kMaxFoundBattles = 5;

class GameNetworkControl final : public BattleService {
  public:
    GameNetworkControl(platform::NetworkFactory& factory, NetworkAddressControl& addressControl,
                       std::string deviceModel);
    ~GameNetworkControl() override;

    /// The app's one network manager, null when none exists.
    static GameNetworkControl* share;

    // ---- Wiring ----
    /// One line per room and connection event ("listening 25328", "left Green", ...): the app
    /// prints them after "net ".
    std::function<void(std::string_view line)> events;
    /// The lobby changes this device to `scene`: the app builds it (with matchHub()) and calls
    /// StartMatchScene.
    std::function<void(const std::string& scene)> onLoadScene;
    /// The network menus while the main menu is open, else null (set through SetMenus).
    NetworkMenus* menus = nullptr;
    /// The network menus came (`m`) or went (null): when they go, every room player lets go of
    /// its seat label, which went with them.
    void SetMenus(NetworkMenus* m);
    std::uint16_t port = kGamePort;
    std::string matchSceneName{kNetworkGameScene};

    // ---- State ----
    bool isHost = false;
    int playerNumberCount = 0;
    int playerIndex = 0;
    std::optional<std::map<std::string, std::string>> foundBattleAddress;
    NetworkAddressControl& addressControl;

    // ---- BattleService ----
    [[nodiscard]] bool isNetworkPortAvailable() override;
    void CreateBattle(int numberOfPlayer) override;
    void StopCreateBattle() override;
    void FindBattle() override;
    void StopFindingBattle() override;
    void StopDiscovery() override { addressControl.StopNetwork(); }
    [[nodiscard]] bool CanJoinNewBattle() const override { return !layer_.running(); }
    void JoinBattle(const std::string& ipAddress) override;
    [[nodiscard]] bool isDisconnected() const override { return isDisconnected_; }
    void SetDisconnected(bool value) override { isDisconnected_ = value; }
    void SubscribeAddBattleDetail(
        std::function<void(const std::string&, const std::string&)> subscriber) override {
        addBattleDetail_ = std::move(subscriber);
    }

    void FoundBattleDetail(const std::string& battleAddress, const std::string& battleName);
    void GameDisconnected();
    /// The lobby changes every device to the match scene.
    void LoadGame();
    /// The app was paused: a running network game ends for good.
    void OnApplicationPause();

    /// Steps the clock by `dt`, announces or listens, delivers the network's messages and runs
    /// the waits that are due.
    void Update(platform::Micros dt);

    /// The network match scene's hub, from the scene change until the next one.
    [[nodiscard]] NetPlayerManager* matchHub() const { return hub_; }
    /// The match scene is built: the hub starts (see NetPlayerManager::Start) and the host
    /// learns that this device has loaded the scene.
    void StartMatchScene(core::CentreGameControl& centre, core::GameRule& config,
                         ColourSettings colours);

    /// The match scene closes: its hub goes (after the match that used it).
    void EndMatchScene();

    /// Where the host's secret dice seeds come from (one per match): the system's random
    /// device unless given another source, such as SeededDiceSecrets(seed) for a seeded host.
    void UseDiceSecrets(std::unique_ptr<platform::Random> source) {
        diceSecrets_ = std::move(source);
    }
    [[nodiscard]] platform::Random& diceSecrets() { return *diceSecrets_; }

    [[nodiscard]] NetworkLayer& layer() { return layer_; }
    [[nodiscard]] platform::Scheduler& scheduler() { return scheduler_; }
    [[nodiscard]] const platform::Node& node() const { return node_; }
    [[nodiscard]] const std::string& deviceModel() const { return deviceModel_; }
    /// Host: the room player of a connection, or null.
    [[nodiscard]] GameRoomData* RoomPlayerOf(ConnectionId connection) const;
    void Event(const std::string& line) const;

  private:
    void AddRoomPlayer(ConnectionId connection, int seat);
    void AddMatchPlayer(ConnectionId connection);
    void SceneChanged(const std::string& scene);

    platform::Clock clock_{0};
    platform::Scheduler scheduler_{clock_};
    platform::Node node_{"GameNetworkControl"};
    NetworkLayer layer_;
    std::string deviceModel_;
    bool isDisconnected_ = false;
    std::string joinAddress_;
    NetPlayerManager* hub_ = nullptr;
    std::unique_ptr<platform::Random> diceSecrets_ = std::make_unique<SystemRandom>();
    std::function<void(const std::string&, const std::string&)> addBattleDetail_;
};

}  // namespace skyrace::net
