/*
 * Runs a network game from room to match by reacting to callbacks of the network layer. The host
 * announces and listens, seats connections as room players, and changes the scene once all are
 * ready; each connection that has loaded the scene then gets a match player. A client searches,
 * joins and follows the scene changes. Delays and messages advance only through Update, which the
 * app must keep calling. The layer owns the networked objects, so hub_ is a borrowed pointer that
 * is cleared when the scene's objects go.
 */
#include "net/game_network_control.hpp"

#include <utility>

#include "net/unicode.hpp"
#include "platform/log.hpp"

namespace skyrace::net {

GameNetworkControl* GameNetworkControl::share = nullptr;

namespace {
/// How long after the room is closed the network stops (announcing stops at once).
constexpr double kStopDelaySeconds = 0.05;
/// How long after every seat is ready the match scene loads.
constexpr double kLoadGameDelaySeconds = 0.2;
}  // namespace

GameNetworkControl::GameNetworkControl(platform::NetworkFactory& factory,
                                       NetworkAddressControl& addresses, std::string deviceModel)
    : addressControl(addresses), layer_(factory), deviceModel_(std::move(deviceModel)) {
    share = this;
    addressControl.broadcastData = deviceModel_;
    layer_.RegisterSpawner(TargetClass::GameRoomData,
                           [this] { return std::make_unique<GameRoomData>(*this); });
    layer_.RegisterSpawner(TargetClass::NetPlayerData,
                           [this] { return std::make_unique<NetPlayerData>(*this); });
    layer_.onListening = [this](std::uint16_t p) { Event("listening " + std::to_string(p)); };
    layer_.onAddPlayer = [this](ConnectionId c, int seat) { AddRoomPlayer(c, seat); };
    layer_.onReady = [this](int seat) { Event("ready " + std::to_string(seat)); };
    // A one-player room loads at once. With more players announcing stops first, and the scene
    // change waits for the scheduler.
    layer_.onAllReady = [this] {
        Event("start");
        if (playerNumberCount < 2) {
            LoadGame();
            return;
        }
        addressControl.StopNetwork();
        scheduler_.Delay(
            kLoadGameDelaySeconds, [this] { LoadGame(); }, node_);
    };
    layer_.onSceneChange = [this](const std::string& scene) { SceneChanged(scene); };
    layer_.onSceneLoadedFor = [this](ConnectionId c) { AddMatchPlayer(c); };
    layer_.onLeft = [this](ConnectionId) {
        // A seat of the open room came free: the room is announced again.
        if (isHost && layer_.scene().empty() && !addressControl.announcing())
            addressControl.BroadcastAddress();
    };
    layer_.onConnected = [this] { Event("joined " + joinAddress_); };
    // A full room is a refused join, so it leaves isDisconnected_ alone and tells just the menus.
    // Any other stop counts as a lost host and also reaches the hub, if a match scene has one.
    layer_.onStopped = [this](bool full) {
        if (full) {
            Event("full");
            if (menus != nullptr) menus->GameroomFullClientCannotJoin();
            return;
        }
        isDisconnected_ = true;
        Event("lost-host");
        if (hub_ != nullptr) hub_->checks().HostLost();
        if (menus != nullptr) menus->ClientLostConnectionInGameroom();
    };
    layer_.onDropped = [this](const std::string& reason) { Event("dropped " + reason); };
    layer_.onSeat = [this](int seat) { Event("seat " + std::to_string(seat)); };
}

// The layer is stopped here, while all members are still alive: its callbacks capture this and use
// members declared after layer_, which are destroyed before it.
GameNetworkControl::~GameNetworkControl() {
    layer_.Stop();
    layer_.ClearSceneObjects();
    // A newer instance may have taken share over, and its pointer must stay.
    if (share == this) share = nullptr;
}

void GameNetworkControl::Event(const std::string& line) const {
    if (events) events(line);
}

void GameNetworkControl::SetMenus(NetworkMenus* m) {
    menus = m;
    if (m != nullptr) return;
    // The room players outlive the menus, so a label left set would point at a destroyed object.
    for (NetObject* o : layer_.objects()) {
        if (o->targetClass() == TargetClass::GameRoomData)
            static_cast<GameRoomData*>(o)->label = nullptr;
    }
}

bool GameNetworkControl::isNetworkPortAvailable() {
    return addressControl.isPortAvailable();
}

void GameNetworkControl::CreateBattle(int numberOfPlayer) {
    if (layer_.running()) return;
    // These are set before StartHost because the layer's callbacks read them. Resetting
    // playerIndex makes the match players of a new room count from 0 again.
    playerIndex = 0;
    playerNumberCount = numberOfPlayer;
    isHost = true;
    addressControl.BroadcastAddress();
    std::string error;
    // Announcing has already begun by now, so a failed start has to take it back.
    if (!layer_.StartHost(port, numberOfPlayer, error)) {
        platform::LogError("cannot host: {}", error);
        addressControl.StopNetwork();
    }
}

void GameNetworkControl::StopCreateBattle() {
    addressControl.StopNetwork();
    // The wait runs on Update's dt, so the layer keeps running until enough frames have passed.
    // GameDisconnected does nothing if it has stopped by then.
    scheduler_.Delay(
        kStopDelaySeconds, [this] { GameDisconnected(); }, node_);
}

void GameNetworkControl::FindBattle() {
    // Replaces any earlier list with an empty one, so hosts found in a previous search can be
    // reported again.
    foundBattleAddress.emplace();
    addressControl.foundBattleDetail = [this](const std::string& a, const std::string& n) {
        FoundBattleDetail(a, n);
    };
    addressControl.ListenBroadcastedAddress();
}

void GameNetworkControl::StopFindingBattle() {
    // With no list, FoundBattleDetail ignores an announcement that still arrives.
    foundBattleAddress.reset();
    addressControl.foundBattleDetail = nullptr;
    addressControl.StopNetwork();
}

void GameNetworkControl::FoundBattleDetail(const std::string& battleAddress,
                                           const std::string& battleName) {
    // The list's existence is tested first, since the other tests read it. A host repeats its
    // announcement, so a known address is dropped and keeps its first name; a sixth address is
    // dropped as well.
    if (!foundBattleAddress || foundBattleAddress->size() >= kMaxFoundBattles ||
        foundBattleAddress->count(battleAddress) != 0)
        return;
    (*foundBattleAddress)[battleAddress] = battleName;
    if (addBattleDetail_) addBattleDetail_(battleAddress, battleName);
    Event("found " + battleAddress + " " + Escaped(battleName));
}

void GameNetworkControl::JoinBattle(const std::string& ipAddress) {
    if (layer_.running()) return;
    isHost = false;
    joinAddress_ = ipAddress;
    std::string error;
    // A join that cannot even start is reported just like a host lost later, so the menus need one
    // path for both.
    if (!layer_.StartClient(ipAddress, port, error)) {
        platform::LogError("cannot join {}: {}", ipAddress, error);
        isDisconnected_ = true;
        Event("lost-host");
        if (hub_ != nullptr) hub_->checks().HostLost();
        if (menus != nullptr) menus->ClientLostConnectionInGameroom();
    }
}

void GameNetworkControl::GameDisconnected() {
    if (layer_.running()) layer_.Stop();
}

void GameNetworkControl::LoadGame() {
    layer_.ChangeScene(matchSceneName);
}

void GameNetworkControl::OnApplicationPause() {
    // A one-player game has no other device waiting on it and survives the pause.
    if (!layer_.running() || playerNumberCount == 1) return;
    isDisconnected_ = true;
    GameDisconnected();
}

// The order matters: the clock moves first so that waits see the new time, held calls go to the
// hub before new messages arrive, and states are sent last so that changes made by messages and
// tasks leave in the same frame.
void GameNetworkControl::Update(platform::Micros dt) {
    clock_.Advance(dt);
    addressControl.Update(dt);
    // The match has had a frame since it last took a release: what came after it is due now.
    if (hub_ != nullptr) hub_->ApplyHeldCalls();
    layer_.Update();
    scheduler_.Step();
    scheduler_.StepEndOfFrame();
    layer_.SendDirtyStates();
}

void GameNetworkControl::StartMatchScene(core::CentreGameControl& centre, core::GameRule& config,
                                         ColourSettings colours) {
    if (hub_ == nullptr) return;
    // The hub starts before the scene is reported as loaded, because that report is what leads the
    // host to make this device's match player.
    hub_->Start(centre, config, colours);
    layer_.SceneLoaded();
}

void GameNetworkControl::EndMatchScene() {
    // Cleared before the layer removes the object it points to, so matchHub() cannot return a
    // dangling pointer.
    hub_ = nullptr;
    layer_.ClearSceneObjects();
}

GameRoomData* GameNetworkControl::RoomPlayerOf(ConnectionId connection) const {
    for (NetObject* o : layer_.objects()) {
        if (o->targetClass() == TargetClass::GameRoomData && o->owner() == connection)
            return static_cast<GameRoomData*>(o);
    }
    return nullptr;
}

void GameNetworkControl::AddRoomPlayer(ConnectionId connection, int) {
    auto player = std::make_unique<GameRoomData>(*this);
    player->SetNumberOfPlayer(playerNumberCount);
    // Spawn takes ownership and leaves player null, so the object is reached through the returned
    // reference from here on.
    NetObject& placed = layer_.Spawn(std::move(player), connection);
    layer_.SetLobbyPlayer(connection, &placed);
    int taken = 0;
    for (NetObject* o : layer_.objects())
        taken += o->targetClass() == TargetClass::GameRoomData;
    // In a room for two, the second seat makes taken 2 and ends announcing; onLeft starts it again
    // if a seat comes free.
    if (taken >= playerNumberCount) addressControl.StopNetwork();  // the room is full
}

void GameNetworkControl::AddMatchPlayer(ConnectionId connection) {
    const GameRoomData* room = RoomPlayerOf(connection);
    auto player = std::make_unique<NetPlayerData>(*this);
    // Without a room player the name is empty and the host's own count is used.
    player->state().SetPlayerName(room != nullptr ? room->playerName() : "");
    player->state().SetNumberOfPlayer(room != nullptr ? room->numberOfPlayer() : playerNumberCount);
    // Indices follow the order in which devices finish loading, not their seats: the first one
    // gets 0.
    player->state().SetPlayerIndex(playerIndex++);
    layer_.Spawn(std::move(player), connection);
}

void GameNetworkControl::SceneChanged(const std::string& scene) {
    hub_ = nullptr;  // the layer removed the last scene's objects
    if (scene == matchSceneName) {
        // The hub must exist before onLoadScene runs, since the app builds the match scene with
        // matchHub(). For other scenes it stays null.
        hub_ = static_cast<NetPlayerManager*>(
            &layer_.AddSceneObject(std::make_unique<NetPlayerManager>(*this)));
    }
    if (onLoadScene) onLoadScene(scene);
}

}  // namespace skyrace::net
