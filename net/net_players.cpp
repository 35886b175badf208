/*
 * Carries a device's wishes to the host and brings the host's answers back as replicated state,
 * first for the room and then for the match. A Cmd method encodes a record and hands it to
 * SendCommand; on the host, OnCommand decodes and validates it, then changes `state_` or relays it
 * through the hub. Changed state leaves through the Write methods once the object is marked dirty,
 * and a client's Read methods put it into `copy_`. The getters choose between the two by
 * isServer().
 */
#include "net/net_players.hpp"

#include <variant>

#include "net/game_network_control.hpp"
#include "net/net_player_manager.hpp"
#include "platform/log.hpp"

namespace skyrace::net {

namespace {

/// How long after its creation a device's own room player reports ready.
constexpr double kReadyDelaySeconds = 0.2;

/// Sends `call` through `object` as a command (encoding cannot fail for these records but a
/// string that is too long).
template <class Call, class Send>
void SendAsCommand(std::uint32_t netId, const Call& call, Send&& send) {
    auto frame = EncodeMessage(GameMessage{netId, call});
    if (!frame.ok()) {
        platform::LogError("Command {} not sent: {}", Call::kCall.method, frame.error().Describe());
        return;
    }
    send(Call::kCall, frame.value());
}

/// Decodes and validates a frame for `target`; the reason to drop it, or the call.
std::variant<std::string, WireCall> DecodeChecked(std::span<const std::uint8_t> frame,
                                                  TargetClass target) {
    auto message = DecodeMessage(frame, target);
    if (!message.ok()) return std::string("bad-frame");
    if (Validate(message.value().call)) return std::string("bad-value");
    return std::move(message).value().call;
}

}  // namespace

// ---- GameRoomData ----------------------------------------------------------------------------

GameRoomData::GameRoomData(GameNetworkControl& control)
    : NetObject(TargetClass::GameRoomData), control_(control) {}

const std::string& GameRoomData::playerName() const {
    return isServer() ? state_.values().playerName : copy_.values.playerName;
}

int GameRoomData::numberOfPlayer() const {
    return isServer() ? state_.values().numberOfPlayer : copy_.values.numberOfPlayer;
}

LobbySlot GameRoomData::lobby() const {
    // The host asks the layer's connection table each time, since the seat and ready flag are kept
    // there; a device without a seat yields an empty slot.
    if (isServer()) return layer()->LobbyOf(owner()).value_or(LobbySlot{});
    return copy_.lobby.value_or(LobbySlot{});
}

void GameRoomData::SetPlayerName(const std::string& name) {
    // On the host ChangePlayerNameLabel calls back into this method, and the flag breaks that
    // circle. Entered here first, the nested call finds the flag set and just updates the label.
    // Entered through ChangePlayerNameLabel, control comes here and the nested call stops in the
    // same way.
    if (!changingLabel_) {
        changingLabel_ = true;
        ChangePlayerNameLabel(name);
        changingLabel_ = false;
    }
    state_.SetPlayerName(name);
    MarkDirty();
}

void GameRoomData::SetNumberOfPlayer(int number) {
    state_.SetNumberOfPlayer(number);
    MarkDirty();
}

void GameRoomData::ChangePlayerNameLabel(const std::string& labelName) {
    if (isServer()) {
        if (!changingLabel_) SetPlayerName(labelName);
    } else {
        copy_.values.playerName = labelName;
    }
    if (label != nullptr) label->SetText(labelName);
}

void GameRoomData::CmdUpdatePlayerName(const std::string& nameOfPlayer) {
    // The `net::` prefix matters: inside the class the bare name means this member function, not
    // the record.
    SendAsCommand(
        netId(), net::CmdUpdatePlayerName{.nameOfPlayer = nameOfPlayer},
        [this](const CallInfo& c, std::span<const std::uint8_t> f) { SendCommand(c, f); });
}

void GameRoomData::SendIamReady() {
    if (isLocalPlayer() && layer() != nullptr) layer()->SendReady();
}

Result<std::vector<std::uint8_t>> GameRoomData::WriteInitialState() {
    // The seat and ready flag are copied in just before writing, because the layer changes them
    // without going through a setter here; MarkReady merely marks the object dirty.
    state_.SetLobby(lobby());
    return state_.WriteInitial();
}

Result<StateBlock> GameRoomData::WriteDeltaState() {
    state_.SetLobby(lobby());
    return state_.WriteDelta();
}

// Runs before the layer installs the object, so it must not rely on layer() or the label;
// OnStartClient shows the name afterwards. `copy_` is replaced once both checks have passed, so a
// bad block leaves it as it was.
std::optional<WireError> GameRoomData::ReadInitialState(std::span<const std::uint8_t> bytes) {
    auto block = ReadGameRoomInitial(bytes);
    if (!block.ok()) return block.error();
    if (auto bad = Validate(block.value())) return bad;
    copy_ = std::move(block).value();
    return std::nullopt;
}

std::optional<WireError> GameRoomData::ReadDeltaState(std::span<const std::uint8_t> bytes) {
    auto block = ReadGameRoomDelta(bytes);
    if (!block.ok()) return block.error();
    if (auto bad = Validate(block.value())) return bad;
    ApplyDelta(block.value(), copy_);
    if (block.value().mask & GameRoomDataState::kPlayerNameBit)
        ChangePlayerNameLabel(copy_.values.playerName);
    const bool ready = copy_.lobby && copy_.lobby->readyToBegin;
    // Reports the step from not ready to ready, not the state itself: flags false, true, true over
    // three blocks in seat 2 give one `ready 2` event.
    if (ready && !wasReady_ && isLocalPlayer())
        control_.Event("ready " + std::to_string(copy_.lobby->seat));
    wasReady_ = ready;
    return std::nullopt;
}

std::string GameRoomData::OnCommand(std::span<const std::uint8_t> frame, std::uint32_t,
                                    ConnectionId) {
    auto call = DecodeChecked(frame, TargetClass::GameRoomData);
    if (auto* reason = std::get_if<std::string>(&call)) return *reason;
    if (auto* name = std::get_if<net::CmdUpdatePlayerName>(&std::get<WireCall>(call)))
        SetPlayerName(name->nameOfPlayer);
    return "";
}

// The label is requested before the name command because on the host that command runs at once,
// down to SetPlayerName, which writes to the label. Without menus the label stays null, and its
// users test for that.
void GameRoomData::OnStartClient() {
    if (control_.menus != nullptr) {
        control_.menus->CreateGameroomSpace(numberOfPlayer());
        label = control_.menus->RequestGameroomPlayerLabel();
    }
    if (isLocalPlayer()) {
        CmdUpdatePlayerName(control_.deviceModel());
        // The lambda holds a bare `this`, so the delay is tied to `node_`, a member that ends with
        // the object.
        control_.scheduler().Delay(
            kReadyDelaySeconds, [this] { SendIamReady(); }, node_);
    }
    // Covers a name that came with the initial state, before there was a label to show it.
    if (!playerName().empty() && label != nullptr) label->SetText(playerName());
}

void GameRoomData::OnStopClient() {
    if (control_.menus != nullptr && label != nullptr)
        control_.menus->RemoveGameroomPlayerLabel(label);
    label = nullptr;
}

// ---- NetPlayerData ---------------------------------------------------------------------------

NetPlayerData::NetPlayerData(GameNetworkControl& control)
    : NetObject(TargetClass::NetPlayerData), control_(control) {}

const NetPlayerValues& NetPlayerData::values() const {
    return isServer() ? state_.values() : copy_;
}

template <class Call>
void NetPlayerData::Send(const Call& call) {
    SendAsCommand(netId(), call, [this](const CallInfo& c, std::span<const std::uint8_t> f) {
        SendCommand(c, f);
    });
}

void NetPlayerData::CmdAllClientReady() {
    Send(net::CmdAllClientReady{});
}
void NetPlayerData::CmdPlayerColor(int myColor) {
    Send(net::CmdPlayerColor{.myColor = myColor});
}
void NetPlayerData::CmdReadyForNextAction() {
    Send(net::CmdReadyForNextAction{});
}
void NetPlayerData::CmdStopRollingDice() {
    Send(net::CmdStopRollingDice{});
}
void NetPlayerData::CmdPlayerTouched(int playerColor, int touchedNumber, bool isManualAction) {
    net::CmdPlayerTouched call;
    call.playerColor = playerColor;
    call.touchedNumber = touchedNumber;
    call.isManualAction = isManualAction;
    Send(call);
}
void NetPlayerData::CmdPlayerSelectHowManyChess(int playerColor, int numberOfChess) {
    net::CmdPlayerSelectHowManyChess call;
    call.playerColor = playerColor;
    call.numberOfChess = numberOfChess;
    Send(call);
}
void NetPlayerData::CmdPlayerConfirmMovement() {
    Send(net::CmdPlayerConfirmMovement{});
}

void NetPlayerData::CmdTurnDigest(const net::CmdTurnDigest& digest) {
    Send(digest);
}

// `kExtra` supplies the log text should SendCommand refuse; the frame itself carries `callId`, by
// which the host's hub finds the handler.
void NetPlayerData::SendExtraCommand(std::uint32_t callId, std::span<const std::uint8_t> args) {
    static constexpr CallInfo kExtra{TargetClass::NetPlayerData, MessageKind::Command,
                                     "an added command", 0};
    SendCommand(kExtra, EncodeFrame(MessageKind::Command, callId, netId(), args));
}

Result<std::vector<std::uint8_t>> NetPlayerData::WriteInitialState() {
    return state_.WriteInitial();
}

Result<StateBlock> NetPlayerData::WriteDeltaState() {
    return state_.WriteDelta();
}

std::optional<WireError> NetPlayerData::ReadInitialState(std::span<const std::uint8_t> bytes) {
    auto values = ReadNetPlayerInitial(bytes);
    if (!values.ok()) return values.error();
    if (auto bad = Validate(values.value())) return bad;
    copy_ = std::move(values).value();
    return std::nullopt;
}

std::optional<WireError> NetPlayerData::ReadDeltaState(std::span<const std::uint8_t> bytes) {
    auto delta = ReadNetPlayerDelta(bytes);
    if (!delta.ok()) return delta.error();
    if (auto bad = Validate(delta.value())) return bad;
    ApplyDelta(delta.value(), copy_);
    return std::nullopt;
}

std::string NetPlayerData::OnCommand(std::span<const std::uint8_t> frame, std::uint32_t callId,
                                     ConnectionId from) {
    NetPlayerManager* hub = control_.matchHub();
    if (hub != nullptr) {
        // Added commands are looked up first, since they stand beside the wire tables that
        // DecodeChecked works from. The header is used without a test because HostCommand has
        // already read it from the same frame. A handler that returns false has the frame dropped
        // as `bad-frame`.
        if (const auto* extra = hub->CommandFor(callId)) {
            auto h = ReadFrameHeader(frame);
            return (*extra)(*this, h.value().arguments) ? "" : "bad-frame";
        }
    }
    auto decoded = DecodeChecked(frame, TargetClass::NetPlayerData);
    if (auto* reason = std::get_if<std::string>(&decoded)) return *reason;
    const WireCall& call = std::get<WireCall>(decoded);
    // Decisions are relayed only for the colour on turn, and only from the device that plays it.
    const bool decision = std::holds_alternative<net::CmdPlayerTouched>(call) ||
                          std::holds_alternative<net::CmdPlayerSelectHowManyChess>(call) ||
                          std::holds_alternative<net::CmdPlayerConfirmMovement>(call) ||
                          std::holds_alternative<net::CmdStopRollingDice>(call);
    // Without a hub there is no turn to compare with, so a decision is refused; other calls pass
    // this line and end at the next one with no effect and no drop reason.
    if (decision && (hub == nullptr || !hub->ColourOnTurnBelongsTo(from))) return "not-on-turn";
    if (hub == nullptr) return "";
    return std::visit(
        [&](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, net::CmdAllClientReady>) {
                state_.SetAllClientReady(true);
                MarkDirty();
            } else if constexpr (std::is_same_v<T, net::CmdPlayerColor>) {
                // The colour follows from the seat, and a device can only confirm it. With seat
                // colour 2, a call with 1 is dropped and the state stays unchanged.
                if (c.myColor != hub->SeatColourOf(from)) return "wrong-colour";
                state_.SetPlayerColor(c.myColor);
                MarkDirty();
            } else if constexpr (std::is_same_v<T, net::CmdReadyForNextAction>) {
                isReadyForNextAction = true;
            } else if constexpr (std::is_same_v<T, net::CmdStopRollingDice>) {
                hub->RpcStopRollingDice();
            } else if constexpr (std::is_same_v<T, net::CmdPlayerTouched>) {
                // The right device may still name another colour, so the argument is compared as
                // well: with colour 3 on turn, a call for 1 is dropped before it is relayed.
                if (c.playerColor != hub->centre->control().currentPlayer()) return "not-on-turn";
                hub->RpcPlayerTouched(c.playerColor, c.touchedNumber, c.isManualAction);
            } else if constexpr (std::is_same_v<T, net::CmdPlayerSelectHowManyChess>) {
                if (c.playerColor != hub->centre->control().currentPlayer()) return "not-on-turn";
                hub->RpcPlayerSelectHowManyChess(c.playerColor, c.numberOfChess);
            } else if constexpr (std::is_same_v<T, net::CmdPlayerConfirmMovement>) {
                hub->RpcPlayerConfirmMovement();
            } else if constexpr (std::is_same_v<T, net::CmdTurnDigest>) {
                hub->TurnDigestFrom(*this, c);
            }
            return "";
        },
        call);
}

// The coroutine takes the object as a parameter, not as a capture: the lambda is a temporary and
// is gone when the task resumes, whereas parameters live in the coroutine's frame. The reference
// to the object is covered by `node_`, which owns the task.
void NetPlayerData::OnStartClient() {
    // The hub is the scene's; a match player may arrive before the scene has made it.
    control_.scheduler().Start(
        [](NetPlayerData& self) -> platform::Task {
            co_await platform::WaitUntil([&self] { return self.control_.matchHub() != nullptr; });
            self.netManager = self.control_.matchHub();
            self.netManager->PlayerLogin(self, self.isLocalPlayer());
        }(*this),
        node_);
}

void NetPlayerData::OnStopClient() {
    // `netManager` is set just before PlayerLogin, so an object that leaves while still waiting
    // for the hub has no login to undo.
    if (netManager != nullptr) netManager->PlayerLogout(*this);
    netManager = nullptr;
}

}  // namespace skyrace::net
