/*
 * Brings the devices of a match together and carries its decisions between them. Start launches
 * the login waits, and on the host these lead to InitialSequence, which sends the rules, the dice
 * commitment, the first numbers and the colour setup in that order. During play a decision leaves
 * as a command of the local player and takes effect when the matching remote call comes back
 * through OnRemoteCall, InTurn and Apply. The flag isReadyForNextAction and the queue held_ keep
 * that order intact: while the flag is set or calls are waiting, new ones join the queue until
 * ApplyHeldCalls runs them.
 */
#include "net/net_player_manager.hpp"

#include <algorithm>
#include <utility>
#include <variant>

#include "net/game_network_control.hpp"
#include "net/net_players.hpp"
#include "platform/log.hpp"

namespace skyrace::net {

using core::PlayerType;

NetPlayerManager* NetPlayerManager::share = nullptr;

// Seats count only the Human colours. With Human at colours 0 and 2, seat 0 gives 0, seat 1 gives
// 2 and seat 2 gives -1; a negative seat never matches the count and also gives -1.
int SeatColour(const core::GameRule& config, int seat) {
    int count = 0;
    for (int c = 0; c < core::kColors; ++c) {
        if (config.player[c] != PlayerType::Human) continue;
        if (count == seat) return c;
        ++count;
    }
    return -1;
}

NetPlayerManager::NetPlayerManager(GameNetworkControl& control)
    : NetObject(TargetClass::NetPlayerManager),
      control_(control),
      checks_({.toEveryDevice =
                   [this](const CheckCall& call) {
                       // The visit recovers the concrete call type, which SendRpc needs for its
                       // kCall description.
                       std::visit([this](const auto& c) { SendRpc(c); }, call);
                   },
               .toHost =
                   [this](const CmdTurnDigest& digest) {
                       if (localPlayer != nullptr) localPlayer->CmdTurnDigest(digest);
                   },
               .event = [this](const std::string& line) { Event(line); }}) {}

NetPlayerManager::~NetPlayerManager() {
    // The players point back at the hub, so those still in the room are detached before it goes.
    for (NetPlayerData* p : playersRoom)
        p->netManager = nullptr;
    // Another hub may have taken the place since, and its pointer must stay.
    if (share == this) share = nullptr;
}

void NetPlayerManager::OnStartClient() {
    share = this;
}

void NetPlayerManager::OnStopClient() {
    if (share == this) share = nullptr;
}

void NetPlayerManager::Event(const std::string& line) const {
    control_.Event(line);
}

std::string NetPlayerManager::Localised(const std::string& text) const {
    return localisation != nullptr ? localisation->Text(text) : text;
}

template <class Call>
void NetPlayerManager::SendRpc(const Call& call) {
    auto frame = EncodeMessage(GameMessage{netId(), call});
    // A call that cannot be encoded is logged and goes to no device; the caller gets no sign of
    // it.
    if (!frame.ok()) {
        platform::LogError("RPC {} not sent: {}", Call::kCall.method, frame.error().Describe());
        return;
    }
    SendRemoteCall(Call::kCall, frame.value());
}

// ---- The scene's start and its waits ---------------------------------------------------------

void NetPlayerManager::Start(core::CentreGameControl& centreControl, core::GameRule& config,
                             ColourSettings colours) {
    centre = &centreControl;
    config_ = &config;
    colours_ = colours;
    const bool host = control_.layer().isServer();
    centre->isMaster = host;
    platform::Scheduler& scheduler = control_.scheduler();
    // The host runs both tasks: its wait needs the ready command that ClientLoginCheck sends for
    // its own player as well.
    if (host) scheduler.Start(HostLoginWait(), node_);
    LocalMessage("connecting", 0);
    scheduler.Start(ClientLoginCheck(), node_);
}

platform::Task NetPlayerManager::HostLoginWait() {
    const auto expected = static_cast<std::size_t>(control_.playerNumberCount);
    co_await platform::WaitUntil([this, expected] { return playersRoom.size() >= expected; },
                                 timeOutConstant);
    // The ready flags only shorten the wait. If some never arrive, the sequence goes on after the
    // timeout, since the test below looks at the number of players alone. An empty room passes
    // this wait at once, because all_of holds for an empty range.
    co_await platform::WaitUntil(
        [this] {
            return std::all_of(playersRoom.begin(), playersRoom.end(),
                               [](const NetPlayerData* p) { return p->allClientReady(); });
        },
        timeOutConstant);
    co_await platform::WaitSeconds(0.5);
    if (playersRoom.size() == expected) {
        co_await InitialSequence();
        co_return;
    }
    RpcShowMessage("Timeout", 1);
    co_await platform::WaitSeconds(1.0);
    control_.GameDisconnected();
}

platform::Task NetPlayerManager::ClientLoginCheck() {
    // This wait has no time limit, since the expected number of players is known only from the
    // first player that appears.
    co_await platform::WaitUntil([this] { return !playersRoom.empty(); });
    numberOfPlayer = playersRoom.front()->numberOfPlayer();
    co_await platform::WaitUntil(
        [this] { return static_cast<int>(playersRoom.size()) >= numberOfPlayer; }, timeOutConstant);
    // The expected number gives way to the number present: if 4 were expected and 3 came before
    // the timeout, it becomes 3.
    numberOfPlayer = static_cast<int>(playersRoom.size());
    if (localPlayer != nullptr) localPlayer->CmdAllClientReady();
}

platform::Task NetPlayerManager::InitialSequence() {
    // The host sets its own colours here because Apply ignores the rule-set calls on the host.
    centre->colorIndex = colours_.colorIndex;
    centre->themes = colours_.themes;
    for (const WireCall& call : RuleSetSequence(*config_, colours_))
        std::visit([this](const auto& c) { SendRpc(c); }, call);
    co_await platform::EndOfFrame();
    // The commitment has to leave before the first number: MatchChecks::Commitment ignores one
    // that arrives once a number has been received.
    checks_.Commit(control_.diceSecrets(), centre->rollDice());
    for (int i = 0; i < 6; ++i)
        NextDiceNumber();
    co_await platform::WaitSeconds(0.5);
    // The colours come last because SetupColour works out a seat's colour from the rule set, which
    // a client must have received by then.
    RpcSetupLocalPlayerColor();
}

// ---- Players ---------------------------------------------------------------------------------

void NetPlayerManager::PlayerLogin(NetPlayerData& player, bool islocal) {
    playersRoom.push_back(&player);
    if (islocal) localPlayer = &player;
}

void NetPlayerManager::PlayerLogout(NetPlayerData& player) {
    const auto it = std::find(playersRoom.begin(), playersRoom.end(), &player);
    // A player that is not in the room, such as one logged out before, changes nothing.
    if (it == playersRoom.end()) return;
    playersRoom.erase(it);
    if (localPlayer == &player) localPlayer = nullptr;
    // A device that stopped its own network sees its players go; nobody left the match.
    if (!control_.layer().running() || centre == nullptr || config_ == nullptr) return;
    // The colour is worked out now and captured by value, since a held departure may run on a
    // later update and must not depend on `player`.
    const int colour = SeatColour(*config_, player.playerIndex());
    if (colour < 0) return;
    (void)InTurn([this, colour] {
        // The devices pass a last barrier together before their game over: a device that goes
        // after it leaves a finished match, not the match.
        if (centre->control().state().over != 0) return std::string();
        centre->RemotePlayerLeft(colour);
        Event("left " + std::string(core::kColorLabel[colour]));
        if (centre->control().stage != core::GameStage::STAGE_GAMEOVER)
            control_.scheduler().Start(LeavingMessage(colour), node_);
        return std::string();
    });
}

platform::Task NetPlayerManager::LeavingMessage(int playerColor) {
    // Departure messages take turns. One occupies the screen for 4 seconds, 2 for the name and 2
    // for the change to the computer, and a second departure waits until the flag is cleared.
    co_await platform::WaitUntil([this] { return !showingLogoutMessage; });
    showingLogoutMessage = true;
    LocalOrginalMessage(Localised(playerName[playerColor]) + Localised("disconnected"), 2);
    co_await platform::WaitSeconds(2.0);
    LocalMessage("changeToAI", 2);
    co_await platform::WaitSeconds(2.0);
    showingLogoutMessage = false;
}

void NetPlayerManager::DisconnectGame() {
    control_.GameDisconnected();
}

void NetPlayerManager::LocalMessage(const std::string& text, float displaytime) {
    LocalOrginalMessage(Localised(text), displaytime);
}

// Expects text that is already localised; LocalMessage is the entry for keys. Without a running
// client or a message receiver the text is dropped.
void NetPlayerManager::LocalOrginalMessage(const std::string& text, float displaytime) {
    if (control_.layer().clientRunning() && message) message(text, displaytime);
}

// Each device finds its own colour from its seat, so the call carries none. If the player, the
// configuration, the match or the colour is missing, allPlayersInitialized_ stays false.
void NetPlayerManager::SetupColour() {
    if (localPlayer == nullptr || config_ == nullptr || centre == nullptr) return;
    const int colour = SeatColour(*config_, localPlayer->playerIndex());
    if (colour < 0) return;
    LocalOrginalMessage(
        Localised("youAreUsing") + Localised(playerName[colour]) + Localised("kChess"), 2);
    centre->SetupLocalPlayerColor(colour);
    localPlayer->CmdPlayerColor(colour);
    allPlayersInitialized_ = true;
}

int NetPlayerManager::SeatColourOf(ConnectionId from) const {
    if (config_ == nullptr) return -1;
    for (const NetPlayerData* p : playersRoom) {
        if (p->owner() == from) return SeatColour(*config_, p->playerIndex());
    }
    return -1;
}

bool NetPlayerManager::ColourOnTurnBelongsTo(ConnectionId from) const {
    if (centre == nullptr || config_ == nullptr) return false;
    const int onTurn = centre->control().currentPlayer();
    if (!core::IsColor(onTurn)) return false;
    if (SeatColourOf(from) == onTurn) return true;
    // Other devices decide for their own colour only. If the host has colour 0, a device has
    // colour 1 and the computer has 2 and 3, the host may decide for 2 and 3, and for 1 once that
    // player has left playersRoom.
    if (from != kLocalConnection) return false;
    // The host decides for every colour that no device in the match plays.
    return std::none_of(playersRoom.begin(), playersRoom.end(), [&](const NetPlayerData* p) {
        return SeatColour(*config_, p->playerIndex()) == onTurn;
    });
}

// ---- Remote calls ----------------------------------------------------------------------------

void NetPlayerManager::RpcShowMessage(const std::string& text, float displaytime) {
    SendRpc(net::RpcShowMessage{.text = text, .displaytime = displaytime});
}
void NetPlayerManager::RpcUpdateDiceNumber(int number) {
    SendRpc(net::RpcUpdateDiceNumber{.number = number});
}
void NetPlayerManager::RpcReadyForNextAction() {
    SendRpc(net::RpcReadyForNextAction{});
}
void NetPlayerManager::RpcStopRollingDice() {
    SendRpc(net::RpcStopRollingDice{});
}
void NetPlayerManager::RpcPlayerTouched(int playerColor, int touchedNumber, bool isManualAction) {
    net::RpcPlayerTouched call;
    call.playerColor = playerColor;
    call.touchedNumber = touchedNumber;
    call.isManualAction = isManualAction;
    SendRpc(call);
}
void NetPlayerManager::RpcPlayerSelectHowManyChess(int playerColor, int numberOfChess) {
    net::RpcPlayerSelectHowManyChess call;
    call.playerColor = playerColor;
    call.numberOfChess = numberOfChess;
    SendRpc(call);
}
void NetPlayerManager::RpcPlayerConfirmMovement() {
    SendRpc(net::RpcPlayerConfirmMovement{});
}
void NetPlayerManager::RpcSetupLocalPlayerColor() {
    SendRpc(net::RpcSetupLocalPlayerColor{});
}

std::string NetPlayerManager::OnRemoteCall(std::span<const std::uint8_t> frame,
                                           std::uint32_t callId) {
    // Added calls are looked up before the wire tables and run at once, even while calls of the
    // match are held, so a handler cannot rely on its order among those.
    if (const auto extra = extraCalls_.find(callId); extra != extraCalls_.end()) {
        auto h = ReadFrameHeader(frame);
        return extra->second(h.value().arguments) ? "" : "bad-frame";
    }
    auto message = DecodeMessage(frame, TargetClass::NetPlayerManager);
    if (!message.ok()) return "bad-frame";
    if (Validate(message.value().call)) return "bad-value";
    if (centre == nullptr || config_ == nullptr) return "no-match";
    // The action owns the decoded call, because it may run on a later update when `message` no
    // longer exists.
    return InTurn([this, call = std::move(message.value().call)] { return Apply(call); });
}

std::string NetPlayerManager::InTurn(std::function<std::string()> action) {
    // An empty queue is required too: after the release is taken, older calls may still be
    // waiting, and a new one must not overtake them.
    if (!isReadyForNextAction && held_.empty()) return action();
    held_.push_back(std::move(action));
    // A held action has no result yet, so the caller sees success; a reason to drop it reaches the
    // layer later through ApplyHeldCalls.
    return "";
}

void NetPlayerManager::ApplyHeldCalls() {
    // The flag is tested again before every action, since a held release sets it. With a touch, a
    // release and a confirmation in the queue, the first two run and the confirmation stays until
    // the match has taken that release.
    while (!isReadyForNextAction && !held_.empty() && control_.layer().running()) {
        // The action leaves the queue before it runs, so held_ is already in order if the action
        // reaches it again.
        const std::function<std::string()> action = std::move(held_.front());
        held_.pop_front();
        if (const std::string reason = action(); !reason.empty()) control_.layer().Drop(reason);
    }
}

std::string NetPlayerManager::Apply(const WireCall& call) {
    const bool host = control_.layer().isServer();
    return std::visit(
        [&](const auto& c) -> std::string {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, net::RpcShowMessage>) {
                // The comparison uses the key as sent; LocalMessage translates it only afterwards.
                if (c.text == "Timeout") Event("timeout");
                LocalMessage(c.text, c.displaytime);
            } else if constexpr (std::is_same_v<T, net::RpcReceiveIntParameter> ||
                                 std::is_same_v<T, net::RpcReceiveBoolParameter>) {
                // The single parameters are only collected here; they take effect together when
                // RpcUpdateReceivedParameter arrives. The host skips them because its own
                // configuration is their source.
                if (!host) receiver_.Receive(c);
            } else if constexpr (std::is_same_v<T, net::RpcUpdateReceivedParameter>) {
                if (host) return "";
                ColourSettings colours;
                // A result that is set means the collected rule set was refused; the colours then
                // keep their old values and the call is dropped.
                if (receiver_.Apply(*config_, colours)) return "bad-rule-set";
                colours_ = colours;
                centre->colorIndex = colours.colorIndex;
                centre->themes = colours.themes;
            } else if constexpr (std::is_same_v<T, net::RpcSetupLocalPlayerColor>) {
                SetupColour();
            } else if constexpr (std::is_same_v<T, net::RpcUpdateDiceNumber>) {
                // Numbers are recorded in the order they are applied, which is the order the
                // reveal is checked against.
                checks_.DiceReceived(c.number);
                centre->DiceNumber(c.number);
            } else if constexpr (std::is_same_v<T, net::RpcReadyForNextAction>) {
                // From here InTurn holds what follows, until ConsumeReadyForNextAction clears the
                // flag.
                isReadyForNextAction = true;
            } else if constexpr (std::is_same_v<T, net::RpcStopRollingDice>) {
                centre->StopLocalRollingDice();
            } else if constexpr (std::is_same_v<T, net::RpcPlayerTouched>) {
                centre->RemotePlayerTouched(c.playerColor, c.touchedNumber, c.isManualAction);
            } else if constexpr (std::is_same_v<T, net::RpcPlayerSelectHowManyChess>) {
                centre->RemotePlayerSelectHowManyChess(c.playerColor, c.numberOfChess);
            } else if constexpr (std::is_same_v<T, net::RpcPlayerConfirmMovement>) {
                centre->RemotePlayerConfirmMovement();
            } else if constexpr (std::is_same_v<T, net::RpcDesync>) {
                checks_.Desync(c);
            } else if constexpr (std::is_same_v<T, net::RpcDiceCommitment>) {
                checks_.Commitment(c);
            } else if constexpr (std::is_same_v<T, net::RpcDiceReveal>) {
                checks_.Reveal(c);
            }
            // A call type without a branch above is accepted and has no effect.
            return "";
        },
        call);
}

// ---- core::NetworkHub ------------------------------------------------------------------------

void NetPlayerManager::CmdPlayerTouched(int playerColor, int touchedNumber, bool isManualAction) {
    // Nothing changes in the match here, even on the deciding device. Without a local player the
    // decision is lost, and the same holds for the four commands below.
    if (localPlayer != nullptr)
        localPlayer->CmdPlayerTouched(playerColor, touchedNumber, isManualAction);
}
void NetPlayerManager::CmdPlayerSelectHowManyChess(int playerColor, int numberOfChess) {
    if (localPlayer != nullptr)
        localPlayer->CmdPlayerSelectHowManyChess(playerColor, numberOfChess);
}
void NetPlayerManager::CmdPlayerConfirmMovement() {
    if (localPlayer != nullptr) localPlayer->CmdPlayerConfirmMovement();
}
void NetPlayerManager::CmdStopRollingDice() {
    if (localPlayer != nullptr) localPlayer->CmdStopRollingDice();
}
void NetPlayerManager::CmdReadyForNextAction() {
    if (localPlayer != nullptr) localPlayer->CmdReadyForNextAction();
}

void NetPlayerManager::NextDiceNumber() {
    // A client may call this without effect; its number arrives as a remote call from the host, as
    // does the host's own.
    if (!control_.layer().isServer() || centre == nullptr) return;
    RpcUpdateDiceNumber(checks_.Draw(centre->rollDice()));
}

bool NetPlayerManager::ReleaseIfAllReady() {
    // An empty room must be refused here, since the loop below would find nobody unready and send
    // a release.
    if (!control_.layer().isServer() || playersRoom.empty()) return false;
    for (const NetPlayerData* p : playersRoom) {
        if (!p->isReadyForNextAction) return false;
    }
    // Flags are cleared only after all were found set, so a failed attempt loses no readiness.
    // Clearing them before the release is sent makes later reports count for the next barrier.
    for (NetPlayerData* p : playersRoom)
        p->isReadyForNextAction = false;
    RpcReadyForNextAction();
    return true;
}

bool NetPlayerManager::ConsumeReadyForNextAction() {
    // Reading clears the flag, so one release lets the match pass one barrier. Held calls are not
    // run here but on the next ApplyHeldCalls.
    return std::exchange(isReadyForNextAction, false);
}

void NetPlayerManager::OrderPassed(const core::Order& order, const core::MatchState& after) {
    checks_.OrderPassed(order, after);
}

void NetPlayerManager::TurnDigestFrom(const NetPlayerData& from, const CmdTurnDigest& digest) {
    // Built from the players present now, so a device that left no longer keeps a turn open. Seats
    // 0 and 2 give 0b101.
    std::uint8_t seats = 0;
    for (const NetPlayerData* p : playersRoom) {
        if (p->playerIndex() >= 0 && p->playerIndex() < core::kColors)
            seats = static_cast<std::uint8_t>(seats | 1u << p->playerIndex());
    }
    checks_.DigestFrom(from.playerIndex(), from.owner() == kLocalConnection, digest, seats);
}

// ---- Added calls -----------------------------------------------------------------------------

void NetPlayerManager::RegisterRemoteCall(std::uint32_t callId, RemoteCallHandler handler) {
    // Registering an id again replaces its handler.
    extraCalls_[callId] = std::move(handler);
}

void NetPlayerManager::RegisterCommand(std::uint32_t callId, CommandHandler handler) {
    extraCommands_[callId] = std::move(handler);
}

void NetPlayerManager::SendExtraRemoteCall(std::uint32_t callId,
                                           std::span<const std::uint8_t> arguments) {
    // Added calls share this description; the receiver tells them apart by the callId in the
    // frame.
    static constexpr CallInfo kExtra{TargetClass::NetPlayerManager, MessageKind::RemoteCall,
                                     "an added remote call", 0};
    SendRemoteCall(kExtra, EncodeFrame(MessageKind::RemoteCall, callId, netId(), arguments));
}

const NetPlayerManager::CommandHandler* NetPlayerManager::CommandFor(std::uint32_t callId) const {
    const auto it = extraCommands_.find(callId);
    // The pointer leads into the map and stays valid while other ids are registered; registering
    // the same id again changes the handler it points to.
    return it == extraCommands_.end() ? nullptr : &it->second;
}

}  // namespace skyrace::net
