#pragma once
// The seam between the network services and the network menus. The menus (front end) drive the
// network manager through BattleService; the network manager and the room players reach the
// menus through NetworkMenus, which exists only while the main menu is open. Both sides are
// tested against fakes of the other.
#include <functional>
#include <string>

namespace skyrace::net {

/// One seat label of the room screen.
class RoomLabel {
  public:
    virtual ~RoomLabel() = default;
    virtual void SetText(const std::string& text) = 0;
};

/// What the network menus ask of the network manager (`GameNetworkControl`).
class BattleService {
  public:
    virtual ~BattleService() = default;

    /// The discovery service can start (false: the menus show the network error popup).
    [[nodiscard]] virtual bool isNetworkPortAvailable() = 0;
    /// Hosts a room for `numberOfPlayer` devices, this one included.
    virtual void CreateBattle(int numberOfPlayer) = 0;
    /// Closes the room (host) or leaves it (joined device).
    virtual void StopCreateBattle() = 0;
    virtual void FindBattle() = 0;
    virtual void StopFindingBattle() = 0;
    /// Stops announcing or listening (`NetworkAddressControl.StopNetwork`).
    virtual void StopDiscovery() = 0;
    [[nodiscard]] virtual bool CanJoinNewBattle() const = 0;
    virtual void JoinBattle(const std::string& ipAddress) = 0;
    /// The last network game ended by a lost connection or by pausing the app.
    [[nodiscard]] virtual bool isDisconnected() const = 0;
    virtual void SetDisconnected(bool value) = 0;
    /// Raised for each newly heard host while searching (address, announced name); one
    /// subscriber, replaced by the next.
    virtual void SubscribeAddBattleDetail(
        std::function<void(const std::string& battleAddress, const std::string& battleName)>
            subscriber) = 0;
};

/// What the network manager and the room players ask of the network menus.
class NetworkMenus {
  public:
    virtual ~NetworkMenus() = default;
    virtual void GameroomFullClientCannotJoin() = 0;
    virtual void ClientLostConnectionInGameroom() = 0;
    virtual void CreateGameroomSpace(int numberOfPlayer) = 0;
    /// A free seat label, or null when every label is taken.
    [[nodiscard]] virtual RoomLabel* RequestGameroomPlayerLabel() = 0;
    virtual void RemoveGameroomPlayerLabel(RoomLabel* playerLabel) = 0;
};

}  // namespace skyrace::net
