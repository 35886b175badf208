#pragma once
// The two replicated player objects of a device: the room player `GameRoomData` (from the moment
// the device joins a room; names the device and gives the lobby its ready signal) and the match
// player `NetPlayerData` (made by the host once the match scene has loaded for the device; holds
// the seat and colour, and carries every command the device sends during the match). Both are
// owned by their device and authoritative on the host.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "net/network_layer.hpp"
#include "net/network_menu_ports.hpp"
#include "net/sync_state.hpp"
#include "platform/scene.hpp"

namespace skyrace::net {

class GameNetworkControl;
class NetPlayerManager;

/// The room player. On the host its state lives in `state_`; a client keeps the copy it read.
class GameRoomData final : public NetObject {
  public:
    explicit GameRoomData(GameNetworkControl& control);

    [[nodiscard]] const std::string& playerName() const;
    [[nodiscard]] int numberOfPlayer() const;
    /// The lobby seat and ready flag as last known on this device.
    [[nodiscard]] LobbySlot lobby() const;
    RoomLabel* label = nullptr;

    /// Host: the synchronised setters (the name first shows on the label, once).
    void SetPlayerName(const std::string& name);
    void SetNumberOfPlayer(int number);

    void CmdUpdatePlayerName(const std::string& nameOfPlayer);
    void SendIamReady();
    void ChangePlayerNameLabel(const std::string& labelName);

    [[nodiscard]] Result<std::vector<std::uint8_t>> WriteInitialState() override;
    [[nodiscard]] Result<StateBlock> WriteDeltaState() override;
    [[nodiscard]] std::optional<WireError> ReadInitialState(
        std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] std::optional<WireError> ReadDeltaState(
        std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] std::string OnCommand(std::span<const std::uint8_t> frame, std::uint32_t callId,
                                        ConnectionId from) override;
    void OnStartClient() override;
    void OnStopClient() override;

  private:
    GameNetworkControl& control_;
    GameRoomDataState state_;  // host
    GameRoomBlock copy_;       // client
    bool changingLabel_ = false;
    bool wasReady_ = false;                // client: the ready flag of the last block
    platform::Node node_{"GameRoomData"};  // owns the delayed ready signal
};

/// The match player.
class NetPlayerData final : public NetObject {
  public:
    explicit NetPlayerData(GameNetworkControl& control);

    [[nodiscard]] const NetPlayerValues& values() const;
    [[nodiscard]] int playerIndex() const { return values().playerIndex; }
    [[nodiscard]] int playerColor() const { return values().playerColor; }
    [[nodiscard]] int numberOfPlayer() const { return values().numberOfPlayer; }
    [[nodiscard]] bool allClientReady() const { return values().allClientReady; }
    /// Host only: the device has reported that it is ready for the next step.
    bool isReadyForNextAction = false;
    NetPlayerManager* netManager = nullptr;

    /// Host: the synchronised variables.
    [[nodiscard]] NetPlayerDataState& state() { return state_; }
    void MarkChanged() { MarkDirty(); }

    void CmdAllClientReady();
    void CmdPlayerColor(int myColor);
    void CmdReadyForNextAction();
    void CmdStopRollingDice();
    void CmdPlayerTouched(int playerColor, int touchedNumber, bool isManualAction);
    void CmdPlayerSelectHowManyChess(int playerColor, int numberOfChess);
    void CmdPlayerConfirmMovement();
    void CmdTurnDigest(const net::CmdTurnDigest& digest);
    /// A command added beside the wire tables (handled by NetPlayerManager::RegisterCommand).
    void SendExtraCommand(std::uint32_t callId, std::span<const std::uint8_t> arguments);

    [[nodiscard]] Result<std::vector<std::uint8_t>> WriteInitialState() override;
    [[nodiscard]] Result<StateBlock> WriteDeltaState() override;
    [[nodiscard]] std::optional<WireError> ReadInitialState(
        std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] std::optional<WireError> ReadDeltaState(
        std::span<const std::uint8_t> bytes) override;
    [[nodiscard]] std::string OnCommand(std::span<const std::uint8_t> frame, std::uint32_t callId,
                                        ConnectionId from) override;
    void OnStartClient() override;
    void OnStopClient() override;

  private:
    template <class Call>
    void Send(const Call& call);

    GameNetworkControl& control_;
    NetPlayerDataState state_;              // host
    NetPlayerValues copy_;                  // client
    platform::Node node_{"NetPlayerData"};  // owns the login task
};

}  // namespace skyrace::net
