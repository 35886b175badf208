#pragma once
// The replication hub of a network match scene: one object owned by the host that every device
// holds. It waits until every device's match player has logged in, sends the host's rule set and
// dice numbers to every device, tells each device its colour, relays every game decision to every
// device (the sender included) and reports devices that leave. The match controller talks to it
// through core::NetworkHub.
//
// A device applies another device's decision only after its own match has passed the barrier
// before it: once a barrier's release has arrived, every later remote call of the match (and a
// departure) is held, in order, until the match has taken the release (ConsumeReadyForNextAction)
// and is applied on the next update (ApplyHeldCalls). A release and the decision after it may
// arrive in one batch on a device slower than the others.
//
// Its waits are resumable tasks on the network manager's scheduler, so they advance with the
// clock the app steps through GameNetworkControl::Update.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "core/centre_game_control.hpp"
#include "core/game_rule.hpp"
#include "core/network_hub.hpp"
#include "net/match_checks.hpp"
#include "net/network_layer.hpp"
#include "net/rule_sync.hpp"
#include "platform/localisation.hpp"
#include "platform/task.hpp"

namespace skyrace::net {

class GameNetworkControl;
class NetPlayerData;

/// The colour that seat `seat` plays under `config`: the seat-th Human colour in colour order,
/// or -1.
[[nodiscard]] int SeatColour(const core::GameRule& config, int seat);

class NetPlayerManager final : public NetObject, public core::NetworkHub {
  public:
    static constexpr double timeOutConstant = 5.0;

    explicit NetPlayerManager(GameNetworkControl& control);
    ~NetPlayerManager() override;

    /// The hub of the running network match scene, null when there is none.
    static NetPlayerManager* share;

    /// Receives every on-screen network message (text, seconds); unset, messages are dropped.
    std::function<void(const std::string& text, float displaytime)> message;
    /// Localises LocalMessage and RpcShowMessage texts when set (otherwise the key is shown).
    const platform::Localisation* localisation = nullptr;

    std::vector<NetPlayerData*> playersRoom;
    NetPlayerData* localPlayer = nullptr;
    int numberOfPlayer = 0;
    bool showingLogoutMessage = false;
    bool isReadyForNextAction = false;
    core::CentreGameControl* centre = nullptr;
    static constexpr std::array<const char*, 4> playerName = {"Red", "Green", "Blue", "Yellow"};

    /// The network match scene starts: `config` is this device's match configuration (a client
    /// replaces it with the host's), `colours` the host's colour scheme and theme.
    void Start(core::CentreGameControl& centreControl, core::GameRule& config,
               ColourSettings colours);

    void PlayerLogin(NetPlayerData& player, bool islocal);
    void PlayerLogout(NetPlayerData& player);
    void DisconnectGame();
    void LocalMessage(const std::string& text, float displaytime);
    void LocalOrginalMessage(const std::string& text, float displaytime);

    // ---- Remote calls (host only; every device receives them) ----
    void RpcShowMessage(const std::string& text, float displaytime);
    void RpcUpdateDiceNumber(int number);
    void RpcReadyForNextAction();
    void RpcStopRollingDice();
    void RpcPlayerTouched(int playerColor, int touchedNumber, bool isManualAction);
    void RpcPlayerSelectHowManyChess(int playerColor, int numberOfChess);
    void RpcPlayerConfirmMovement();
    void RpcSetupLocalPlayerColor();

    // ---- core::NetworkHub ----
    [[nodiscard]] bool allPlayersInitialized() const override { return allPlayersInitialized_; }
    void CmdPlayerTouched(int playerColor, int touchedNumber, bool isManualAction) override;
    void CmdPlayerSelectHowManyChess(int playerColor, int numberOfChess) override;
    void CmdPlayerConfirmMovement() override;
    void CmdStopRollingDice() override;
    void CmdReadyForNextAction() override;
    void NextDiceNumber() override;
    bool ReleaseIfAllReady() override;
    bool ConsumeReadyForNextAction() override;
    void OrderPassed(const core::Order& order, const core::MatchState& after) override;

    // ---- The checks between devices (turn digests, verifiable dice) ----
    [[nodiscard]] MatchChecks& checks() { return checks_; }
    /// Host: a turn digest from the match player `from` (owned by the sending device).
    void TurnDigestFrom(const NetPlayerData& from, const CmdTurnDigest& digest);

    // ---- Calls added beside the wire tables (desync checks, verifiable dice, ...) ----
    /// A remote call on the hub, received on every device. False from the handler drops it.
    using RemoteCallHandler = std::function<bool(std::span<const std::uint8_t> arguments)>;
    /// A command of a match player, received on the host from its owner `from`.
    using CommandHandler =
        std::function<bool(NetPlayerData& from, std::span<const std::uint8_t> arguments)>;
    void RegisterRemoteCall(std::uint32_t callId, RemoteCallHandler handler);
    void RegisterCommand(std::uint32_t callId, CommandHandler handler);
    /// Host: sends an added remote call to every device.
    void SendExtraRemoteCall(std::uint32_t callId, std::span<const std::uint8_t> arguments);
    /// The handler of an added command, or null.
    [[nodiscard]] const CommandHandler* CommandFor(std::uint32_t callId) const;

    /// Host: whether the colour on turn may be decided by `from` (its seat's colour; for the
    /// host also every colour that no device plays any more and the computer's colours).
    [[nodiscard]] bool ColourOnTurnBelongsTo(ConnectionId from) const;
    /// The colour of the match player owned by `from`, -1 if none.
    [[nodiscard]] int SeatColourOf(ConnectionId from) const;

    /// Applies the calls held behind a release the match has taken since, up to the next release.
    void ApplyHeldCalls();

    [[nodiscard]] std::string OnRemoteCall(std::span<const std::uint8_t> frame,
                                           std::uint32_t callId) override;
    void OnStartClient() override;
    void OnStopClient() override;

  private:
    template <class Call>
    void SendRpc(const Call& call);
    [[nodiscard]] std::string Localised(const std::string& text) const;
    [[nodiscard]] platform::Task HostLoginWait();
    [[nodiscard]] platform::Task ClientLoginCheck();
    [[nodiscard]] platform::Task InitialSequence();
    [[nodiscard]] platform::Task LeavingMessage(int playerColor);
    void SetupColour();
    /// Applies a received call of the match; a reason to drop it, or empty.
    [[nodiscard]] std::string Apply(const WireCall& call);
    /// Runs `action` at once, or holds it behind a release the match has not taken yet.
    [[nodiscard]] std::string InTurn(std::function<std::string()> action);
    void Event(const std::string& line) const;

    GameNetworkControl& control_;
    core::GameRule* config_ = nullptr;
    ColourSettings colours_;
    RuleSetReceiver receiver_;
    bool allPlayersInitialized_ = false;
    MatchChecks checks_;
    std::map<std::uint32_t, RemoteCallHandler> extraCalls_;
    std::map<std::uint32_t, CommandHandler> extraCommands_;
    std::deque<std::function<std::string()>> held_;
    platform::Node node_{"NetPlayerManager"};  // owns the hub's tasks
};

}  // namespace skyrace::net
