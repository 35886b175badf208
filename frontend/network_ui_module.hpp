#pragma once
// The network menus of the menu scene: the room of a network game being gathered (its seats),
// the list of matches found on the local network, and three popups (lost connection, network
// error, full room). NetworkUIModule owns them, drives the network manager through
// net::BattleService and is what the network manager and the room players reach the menus
// through (net::NetworkMenus). The main menu opens the list (Join) and the host's setup menu the
// room (Start); the module hands the main menu back through its four events.
//
// Widgets below "UI Root" (docs/menus.md lists what a script clicks):
//   FindBattleMenu    the found matches: GameRoom0..GameRoom4 (one per host), FindBattleClose
//   GameRoomMenu      the room: Seat0.. (one label per seat), GameRoomClose
//   DisconnectedMenu  the lost connection: DisconnectedOkay
//   NetworkErrorMenu  the network cannot be used: NetworkErrorOkay
//   FullGameroomMenu  the room was full: FullGameroomOkay
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/front_end_context.hpp"
#include "frontend/menu_panel.hpp"
#include "net/network_menu_ports.hpp"

namespace skyrace::frontend {

/// One network screen and its pop-up and go-down (the figures of every menu panel: shown at
/// scale 0, 0.1 s later scaled to 1 over 0.15 s, linear; scaled to 0 over 0.15 s, then hidden).
/// `onShown` and `onHidden` hear each Popup and GoDown, for the screen's own bookkeeping.
class NetworkUIMenuEffect {
  public:
    NetworkUIMenuEffect(platform::Node& parent, std::string name, glm::vec2 size,
                        std::string_view titleKey, FrontEndContext& ctx);

    std::function<void()> onShown;
    std::function<void()> onHidden;

    void Popup();
    void GoDown();
    /// Hidden at once, without the animation.
    void HideAtOnce();
    [[nodiscard]] bool showing() { return panel_.effect().showing(); }
    [[nodiscard]] MenuPanel& panel() { return panel_; }

  private:
    MenuPanel panel_;
};

class NetworkUIModule;

/// One entry of the found-matches list: the host's announced name on a button; pressing it
/// stops listening and joins 0.05 s later, unless the networking layer runs by then.
class GameBattleDetail {
  public:
    static constexpr double kJoinDelay = 0.05;

    GameBattleDetail(presentation::UIButtonClick& button, NetworkUIModule& control,
                     FrontEndContext& ctx);
    void Initial(const std::string& battleAddress, const std::string& battleName);
    void JoinBattle();
    void DelayJoinAction();

    std::string ipAddress;
    platform::UILabel* nameLabel = nullptr;

  private:
    presentation::UIButtonClick& button_;
    NetworkUIModule& control_;
    FrontEndContext& ctx_;
};

/// The found-matches screen: `message` while nothing was heard, `title` (the screen's heading)
/// once a host is listed; entries stand at heights 240, 120, 0, -120, -240 in `GameRooms`.
class FindBattleMenu {
  public:
    static constexpr float kFirstHeight = 240.0f;
    static constexpr float kStep = 120.0f;

    FindBattleMenu(NetworkUIMenuEffect& screen, NetworkUIModule& control, FrontEndContext& ctx);
    ~FindBattleMenu();
    FindBattleMenu(const FindBattleMenu&) = delete;
    FindBattleMenu& operator=(const FindBattleMenu&) = delete;

    /// Subscribes AddBattleDetail to the network manager's newly heard hosts.
    void Initial();
    void AddBattleDetail(const std::string& battleAddress, const std::string& battleName);

    platform::Node* GameRooms = nullptr;
    platform::Node* message = nullptr;
    platform::Node* title = nullptr;
    int count = 0;
    [[nodiscard]] const std::vector<std::unique_ptr<GameBattleDetail>>& entries() const {
        return entries_;
    }

  private:
    void Shown();
    void RemoveEntries();

    NetworkUIModule& control_;
    FrontEndContext& ctx_;
    std::vector<std::unique_ptr<GameBattleDetail>> entries_;
};

/// The room screen: one label per seat at heights 240, 120, 0, ..., handed out top to bottom;
/// a label given back shows "- - -" and is handed out last.
class GameRoomMenu {
  public:
    static constexpr float kFirstHeight = 240.0f;
    static constexpr float kStep = 120.0f;
    static constexpr std::string_view kFreeSeat = "- - -";

    /// One seat label (its text lies on a plate "Seat<i>"); once the room screen has removed
    /// it, writing to it does nothing.
    class SeatLabel final : public net::RoomLabel {
      public:
        explicit SeatLabel(platform::UILabel& label) : label_(label), life_(label.node().life()) {}
        void SetText(const std::string& text) override;
        [[nodiscard]] std::string text() const { return alive() ? label_.text : std::string(); }
        [[nodiscard]] bool alive() const { return !life_.expired(); }
        /// The plate the text lies on.
        [[nodiscard]] platform::Node& plate() const { return *label_.node().parent(); }

      private:
        platform::UILabel& label_;
        platform::WeakLife life_;
    };

    GameRoomMenu(platform::Node& parent, FrontEndContext& ctx);

    NetworkUIMenuEffect menuEffet;
    platform::Node* playersName = nullptr;
    std::vector<SeatLabel*> empty;
    std::vector<SeatLabel*> full;
    bool isEnable = false;

    void CreatePlayerSpace(int number);
    [[nodiscard]] SeatLabel* RequestPlayerLabel();
    void RemovePlayerLabel(net::RoomLabel* player);
    void Popup();
    void GoDown();
    /// Hidden at once (the room was full).
    void HideAtOnce();

  private:
    FrontEndContext& ctx_;
    // Every label made, alive or removed: a room player may still hold one the screen removed.
    std::vector<std::unique_ptr<SeatLabel>> made_;
};

class NetworkUIModule final : public net::NetworkMenus {
  public:
    /// Builds every network screen (hidden) below `uiRoot`; `control` is the network manager.
    /// Both must outlive the module. The module is `share` until it is removed.
    NetworkUIModule(platform::Node& uiRoot, FrontEndContext& ctx, net::BattleService& control);
    ~NetworkUIModule() override;
    NetworkUIModule(const NetworkUIModule&) = delete;
    NetworkUIModule& operator=(const NetworkUIModule&) = delete;

    /// The module of the open main menu; null while none is open (during a match).
    static NetworkUIModule* share;

    GameRoomMenu gameRoomMenu;
    NetworkUIMenuEffect findBattleMenu;
    NetworkUIMenuEffect disconnectedMenu;
    NetworkUIMenuEffect networkErrorMenu;
    NetworkUIMenuEffect fullGameroom;
    FindBattleMenu findBattle;

    std::function<void()> onClickBackFromFindBattleUI;
    std::function<void()> onClickBackFromGameRoomUI;
    std::function<void()> onClickBackFromNetworkUI;
    std::function<void()> disableMainmenu;

    [[nodiscard]] net::BattleService& control() const { return control_; }

    void CreateBattle(int numberOfPlayer);
    void FindBattle();
    void OnClickCloseFindBattleButton();
    void OnClickCloseGameRoomButton();
    void JoinedBattleGotoGameroom();
    /// True (and the lost-connection popup up) when the last network game lost its connection.
    bool CheckLostConnection();
    void OnClickConnectionLostButton();
    void OnClickNetworkErrorButton();
    void OnClickFullGameroomButton();

    // net::NetworkMenus
    void GameroomFullClientCannotJoin() override;
    void ClientLostConnectionInGameroom() override;
    void CreateGameroomSpace(int numberOfPlayer) override;
    [[nodiscard]] net::RoomLabel* RequestGameroomPlayerLabel() override;
    void RemoveGameroomPlayerLabel(net::RoomLabel* playerLabel) override;

    /// Every localisation key the network menus show.
    [[nodiscard]] static std::vector<std::string_view> TextKeys();

  private:
    static void Raise(const std::function<void()>& event) {
        if (event) event();
    }

    FrontEndContext& ctx_;
    net::BattleService& control_;
};

}  // namespace skyrace::frontend
