/*
 * Keeps a set of objects alike on a host and its clients. Update drives it: the host runs its
 * queued local remote calls, either side handles transport events, and the host then sends the
 * states marked dirty. Spawns, states, scenes and readiness travel as bookkeeping messages,
 * commands and remote calls as frames on the game channel. On the host `connections_` decides what
 * a device receives: `sceneReady` opens it for spawns and remote calls, and `spawned` lists the
 * objects it was sent. Handlers may stop the network, so the loops that run them ask running()
 * again.
 */
#include "net/network_layer.hpp"

#include <algorithm>
#include <utility>

#include "platform/log.hpp"

namespace skyrace::net {

namespace {

/// Connections beyond the seats that the transport still accepts, so that a device arriving at
/// a full room hears why it is turned away.
constexpr int kSpareConnections = 4;
/// Remote calls a client keeps for objects whose spawn has not arrived yet.
constexpr std::size_t kPendingCallLimit = 1024;
constexpr int kBookkeepingChannel = 1;
constexpr int kGameChannel = 0;
constexpr std::uint8_t kFlagYours = 1;
constexpr std::uint8_t kFlagSceneObject = 2;

LayerMessage Bookkeeping(LayerMessageType type) {
    LayerMessage m;
    m.type = type;
    return m;
}

// The encoder and decoder both use this and the two helpers below to know which fields follow the
// type, so a change here alters both directions.
bool HasBlock(LayerMessageType t) {
    return t == LayerMessageType::Spawn || t == LayerMessageType::State;
}

bool HasNetId(LayerMessageType t) {
    return HasBlock(t) || t == LayerMessageType::Destroy;
}

bool HasScene(LayerMessageType t) {
    return t == LayerMessageType::Scene || t == LayerMessageType::SceneLoaded;
}

/// The reason a host gives for dropping bookkeeping that only a host may send.
std::string FromClientReason(LayerMessageType t) {
    switch (t) {
        case LayerMessageType::Spawn:
            return "spawn-from-client";
        case LayerMessageType::Destroy:
            return "destroy-from-client";
        case LayerMessageType::State:
            return "state-from-client";
        case LayerMessageType::Scene:
            return "scene-from-client";
        case LayerMessageType::RoomFull:
            return "full-from-client";
        case LayerMessageType::Seat:
            return "seat-from-client";
        default:
            return "bad-bookkeeping";
    }
}

}  // namespace

// ---- Bookkeeping codec -----------------------------------------------------------------------

Result<std::vector<std::uint8_t>> EncodeLayerMessage(const LayerMessage& m) {
    // Version and type come first, then the fields of that type in a fixed order, with the block
    // last because no length is written for it. A spawn that is both the receiver's own and a
    // scene object has flags 1 + 2 = 3.
    WireWriter w;
    w.WriteByte(kLayerVersion);
    w.WriteByte(static_cast<std::uint8_t>(m.type));
    if (HasNetId(m.type)) w.WritePacked(m.netId);
    if (m.type == LayerMessageType::Spawn) {
        w.WriteByte(static_cast<std::uint8_t>(m.targetClass));
        w.WriteByte(static_cast<std::uint8_t>((m.yours ? kFlagYours : 0) |
                                              (m.sceneObject ? kFlagSceneObject : 0)));
    }
    if (m.type == LayerMessageType::Seat) w.WriteByte(m.seat);
    if (HasScene(m.type)) w.WriteString(m.scene);
    if (HasBlock(m.type)) w.bytes().insert(w.bytes().end(), m.block.begin(), m.block.end());
    return std::move(w).Take();
}

Result<LayerMessage> DecodeLayerMessage(std::span<const std::uint8_t> bytes) {
    WireReader r(bytes);
    const std::uint8_t version = r.ReadByte();
    const std::uint8_t type = r.ReadByte();
    if (!r.ok()) return *r.error();
    if (version != kLayerVersion) {
        return WireError{WireErrorKind::UnknownKind, "version", static_cast<double>(version)};
    }
    LayerMessage m;
    // The cast may give a value that names no type; the switch lets the known ones through before
    // a later line depends on it.
    m.type = static_cast<LayerMessageType>(type);
    switch (m.type) {
        case LayerMessageType::Spawn:
        case LayerMessageType::Destroy:
        case LayerMessageType::State:
        case LayerMessageType::Scene:
        case LayerMessageType::RoomFull:
        case LayerMessageType::Seat:
        case LayerMessageType::Ready:
        case LayerMessageType::SceneLoaded:
            break;
        default:
            return WireError{WireErrorKind::UnknownKind, "type", static_cast<double>(type)};
    }
    if (HasNetId(m.type)) m.netId = r.ReadPacked();
    if (m.type == LayerMessageType::Spawn) {
        const std::uint8_t cls = r.ReadByte();
        const std::uint8_t flags = r.ReadByte();
        if (!r.ok()) return *r.error();
        if (cls > static_cast<std::uint8_t>(TargetClass::NetPlayerManager)) {
            return WireError{WireErrorKind::OutOfRange, "class", static_cast<double>(cls), 0,
                             FieldRange{0, 2}};
        }
        // Bits beyond the two known ones are refused: flags 5 leaves 4 after masking, while 0 to 3
        // pass.
        if ((flags & ~(kFlagYours | kFlagSceneObject)) != 0) {
            return WireError{WireErrorKind::OutOfRange, "flags", static_cast<double>(flags), 0,
                             FieldRange{0, 3}};
        }
        m.targetClass = static_cast<TargetClass>(cls);
        m.yours = (flags & kFlagYours) != 0;
        m.sceneObject = (flags & kFlagSceneObject) != 0;
    }
    if (m.type == LayerMessageType::Seat) m.seat = r.ReadByte();
    if (HasScene(m.type)) m.scene = r.ReadString();
    if (HasBlock(m.type)) {
        // The block takes the bytes that are left and is judged later by the object's own reader,
        // so this branch returns without Finish.
        if (!r.ok()) return *r.error();
        const auto rest = r.rest();
        m.block.assign(rest.begin(), rest.end());
        return m;
    }
    if (auto failure = r.Finish()) return *failure;
    return m;
}

// ---- NetObject -------------------------------------------------------------------------------

bool NetObject::isServer() const {
    return layer_ != nullptr && layer_->isServer();
}

std::optional<WireError> NetObject::ReadInitialState(std::span<const std::uint8_t> bytes) {
    return WireReader(bytes).Finish();
}

std::optional<WireError> NetObject::ReadDeltaState(std::span<const std::uint8_t> bytes) {
    return WireReader(bytes).Finish();
}

// An empty string means the call was accepted; other text is the reason under which the caller
// counts the drop.
std::string NetObject::OnCommand(std::span<const std::uint8_t>, std::uint32_t, ConnectionId) {
    return "unknown-call";
}

std::string NetObject::OnRemoteCall(std::span<const std::uint8_t>, std::uint32_t) {
    return "unknown-call";
}

// The flag is picked up by SendDirtyStates at the end of an update, so several changes before then
// share one state message.
void NetObject::MarkDirty() {
    dirty_ = true;
}

void NetObject::SendCommand(const CallInfo& call, std::span<const std::uint8_t> frame) {
    if (layer_ == nullptr || !layer_->clientRunning()) {
        platform::LogError("Command function {} called on server.", call.method);
        return;
    }
    if (!isLocal_) {
        platform::LogError("Command function {} called on an object of another device.",
                           call.method);
        return;
    }
    // The host's own command runs inside this call, before SendCommand returns, yet passes the
    // same checks as one from the network. Remote calls differ: the host's own copy waits in a
    // queue for the next update.
    if (layer_->isServer()) {
        layer_->HostCommand(kLocalConnection, frame);
    } else {
        (void)layer_->transport_->Send(layer_->hostPeer_, kGameChannel, frame);
    }
}

void NetObject::SendRemoteCall(const CallInfo& call, std::span<const std::uint8_t> frame) {
    if (layer_ == nullptr || !layer_->isServer()) {
        platform::LogError("RPC Function {} called on client.", call.method);
        return;
    }
    layer_->HostRemoteCall(*this, frame);
}

// ---- NetworkLayer ----------------------------------------------------------------------------

NetworkLayer::NetworkLayer(platform::NetworkFactory& factory) : factory_(factory) {}

NetworkLayer::~NetworkLayer() {
    Stop();
    ClearSceneObjects();
}

void NetworkLayer::RegisterSpawner(TargetClass targetClass, Spawner spawner) {
    spawners_[targetClass] = std::move(spawner);
}

bool NetworkLayer::StartHost(std::uint16_t port, int seats, std::string& error) {
    if (running()) {
        error = "the network is running already";
        return false;
    }
    auto transport = factory_.MakeTransport();
    if (!transport->Listen(port, seats + kSpareConnections, error)) return false;
    transport_ = std::move(transport);
    mode_ = Mode::Host;
    seats_ = seats;
    scene_.clear();
    allReadyReported_ = false;
    // The host is a connection like the others, with seat 0 but no peer, so the seat search, the
    // lobby and the ownership test need no special case for it. Its `ready` flag is not set here;
    // that comes through SendReady.
    Connection& local = connections_[kLocalConnection];
    local.seat = 0;
    local.sceneReady = true;
    mySeat_ = 0;
    // The callbacks come last, when mode, transport and table are set, since onAddPlayer may spawn
    // an object at once.
    if (onListening) onListening(transport_->BoundPort());
    if (onSeat) onSeat(0);
    if (onAddPlayer) onAddPlayer(kLocalConnection, 0);
    return true;
}

bool NetworkLayer::StartClient(const std::string& address, std::uint16_t port, std::string& error) {
    if (running()) {
        error = "the network is running already";
        return false;
    }
    auto transport = factory_.MakeTransport();
    if (!transport->Connect(address, port, error)) return false;
    transport_ = std::move(transport);
    mode_ = Mode::Client;
    connected_ = false;
    roomFull_ = false;
    scene_.clear();
    return true;
}

void NetworkLayer::Stop() {
    if (!running()) return;
    // Off first: the objects' endings see a stopped network, not devices leaving.
    mode_ = Mode::Off;
    // Takes the spawned objects alone. Scene objects outlive the session and go with
    // ClearSceneObjects, which the destructor therefore calls as well.
    ClearObjects(false);
    transport_->Close();
    transport_.reset();
    connected_ = false;
    connections_.clear();
    localCalls_.clear();
    pendingCalls_.clear();
    seats_ = 0;
    mySeat_ = -1;
}

bool NetworkLayer::clientRunning() const {
    return mode_ == Mode::Host || (mode_ == Mode::Client && connected_);
}

std::uint16_t NetworkLayer::port() const {
    return transport_ ? transport_->BoundPort() : 0;
}

void NetworkLayer::Update() {
    if (!running()) return;
    if (isServer()) {
        // The queue is taken over before the loop: a handler that makes another remote call adds
        // to `localCalls_`, where it waits for the next update and cannot disturb this iteration.
        std::vector<std::vector<std::uint8_t>> calls = std::move(localCalls_);
        localCalls_.clear();
        for (const auto& frame : calls) {
            auto h = ReadFrameHeader(frame);
            NetObject* target = h.ok() ? Find(h.value().netId) : nullptr;
            if (target != nullptr) {
                const std::string reason = target->OnRemoteCall(frame, h.value().callId);
                if (!reason.empty()) Drop(reason);
            }
            if (!running()) return;  // a call may end the network game
        }
    }
    std::vector<platform::NetEvent> events;
    transport_->Service(events, 0);
    for (auto& e : events) {
        HandleEvent(e);
        // An event can end the session, which destroys `transport_`; the events still in the list
        // are then given up.
        if (!running()) return;
    }
    SendDirtyStates();
}

void NetworkLayer::HandleEvent(platform::NetEvent& e) {
    using Kind = platform::NetEvent::Kind;
    if (e.kind == Kind::Oversized) {
        Drop("oversized");
        return;
    }
    if (!isServer()) {
        if (e.kind == Kind::Connected) {
            connected_ = true;
            hostPeer_ = e.peer;
            if (onConnected) onConnected();
        } else if (e.kind == Kind::Received) {
            ClientReceive(e.channel, e.bytes);
        } else {
            // The remaining kinds are treated as the end of the connection. A full room announces
            // itself beforehand: RoomFull sets the flag, and the disconnect that follows arrives
            // here and passes it on to onStopped.
            ClientLost(roomFull_);
        }
        return;
    }
    if (e.kind == Kind::Connected) {
        int seat = -1;
        // Takes the lowest free seat, with the host's own seat 0 counting as taken: of 4 seats
        // with 0, 1 and 3 in use, the newcomer gets 2.
        for (int s = 0; s < seats_ && seat < 0; ++s) {
            const bool taken = std::any_of(connections_.begin(), connections_.end(),
                                           [s](const auto& c) { return c.second.seat == s; });
            if (!taken) seat = s;
        }
        // A scene name means the lobby is over, so a free seat does not help a late device. A
        // refused device is not entered in `connections_`, which is how its later events are
        // recognised and ignored below.
        if (seat < 0 || !scene_.empty()) {
            SendLayer(e.peer, Bookkeeping(LayerMessageType::RoomFull));
            transport_->Disconnect(e.peer);
            return;
        }
        const ConnectionId id = nextConnection_++;
        Connection& c = connections_[id];
        c.peer = e.peer;
        c.seat = seat;
        c.sceneReady = true;  // the lobby is the scene every device starts in
        LayerMessage m = Bookkeeping(LayerMessageType::Seat);
        m.seat = static_cast<std::uint8_t>(seat);
        SendLayer(e.peer, m);
        // The newcomer is first sent the objects that exist, then onAddPlayer runs. An object
        // spawned in that callback reaches the newcomer through Install, as the connection is
        // already in the table.
        for (auto& [netId, object] : objects_)
            SpawnTo(id, *object);
        if (onAddPlayer) onAddPlayer(id, seat);
        return;
    }
    const auto id = ConnectionOfPeer(e.peer);
    if (!id) return;  // a refused connection
    if (e.kind == Kind::Received) {
        HostReceive(*id, e.channel, e.bytes);
    } else {
        RemoveConnection(*id);
    }
}

void NetworkLayer::HostReceive(ConnectionId from, int channel,
                               std::span<const std::uint8_t> bytes) {
    if (channel == kGameChannel) {
        HostCommand(from, bytes);
        return;
    }
    auto m = DecodeLayerMessage(bytes);
    if (!m.ok()) {
        Drop("bad-bookkeeping");
        return;
    }
    HostBookkeeping(from, m.value());
}

void NetworkLayer::HostBookkeeping(ConnectionId from, const LayerMessage& m) {
    Connection* c = ConnectionOf(from);
    if (c == nullptr) return;
    if (m.type == LayerMessageType::Ready) {
        MarkReady(from);
    } else if (m.type == LayerMessageType::SceneLoaded) {
        // The name guards against a report that crossed a scene change: when a device reports
        // scene A after the host has moved on to B, the report is dropped, and the later one for B
        // opens the connection. A second report for the same scene is dropped too.
        if (m.scene != scene_ || c->sceneReady) {
            Drop("wrong-scene");
            return;
        }
        c->sceneReady = true;
        for (auto& [netId, object] : objects_)
            SpawnTo(from, *object);
        if (onSceneLoadedFor) onSceneLoadedFor(from);
    } else {
        Drop(FromClientReason(m.type));
    }
}

// Frames from the network and the host's own commands both come through here. Thanks to these
// checks OnCommand can count on a readable header and on a sender who owns the object.
void NetworkLayer::HostCommand(ConnectionId from, std::span<const std::uint8_t> frame) {
    auto h = ReadFrameHeader(frame);
    if (!h.ok()) {
        Drop("bad-frame");
        return;
    }
    if (h.value().kind == MessageKind::RemoteCall) {
        Drop("rpc-from-client");
        return;
    }
    NetObject* target = Find(h.value().netId);
    if (target == nullptr) {
        Drop("unknown-object");
        return;
    }
    if (target->owner() != from) {
        Drop("not-owner");
        return;
    }
    const std::string reason = target->OnCommand(frame, h.value().callId, from);
    if (!reason.empty()) Drop(reason);
}

// A device that is still loading misses the call for good, as it is not kept for later. Lasting
// facts therefore belong in the state, which the spawn after loading carries.
void NetworkLayer::HostRemoteCall(NetObject& object, std::span<const std::uint8_t> frame) {
    for (auto& [id, c] : connections_) {
        if (!c.sceneReady) continue;
        if (id == kLocalConnection) {
            // Queued and not run, so the caller finishes its work before its own remote call takes
            // effect on the host's device.
            localCalls_.emplace_back(frame.begin(), frame.end());
        } else if (std::find(c.spawned.begin(), c.spawned.end(), object.netId()) !=
                   c.spawned.end()) {
            (void)transport_->Send(c.peer, kGameChannel, frame);
        }
    }
}

void NetworkLayer::ClientReceive(int channel, std::span<const std::uint8_t> bytes) {
    if (channel == kGameChannel) {
        ClientRemoteCall(bytes);
        return;
    }
    auto m = DecodeLayerMessage(bytes);
    if (!m.ok()) {
        Drop("bad-bookkeeping");
        return;
    }
    ClientBookkeeping(m.value());
}

void NetworkLayer::ClientBookkeeping(const LayerMessage& m) {
    switch (m.type) {
        case LayerMessageType::Spawn: {
            if (objects_.count(m.netId) != 0) {
                Drop("bad-bookkeeping");
                return;
            }
            std::unique_ptr<NetObject> object;
            // A scene object is not created here: AddSceneObject left it waiting, and the first
            // one of the right class takes the host's id. Two of the same class are therefore
            // bound in the order of the list.
            auto waiting =
                std::find_if(unboundScene_.begin(), unboundScene_.end(),
                             [&](const auto& o) { return o->targetClass() == m.targetClass; });
            if (m.sceneObject && waiting != unboundScene_.end()) {
                object = std::move(*waiting);
                unboundScene_.erase(waiting);
            } else if (!m.sceneObject && spawners_.count(m.targetClass) != 0) {
                object = spawners_[m.targetClass]();
            }
            if (!object) {
                Drop("unknown-class");
                return;
            }
            // The state is read before Install, so OnStartClient finds the object filled. On
            // failure a scene object goes back to the waiting list, since the scene made it and
            // the spawners are not used for scene objects.
            if (object->ReadInitialState(m.block)) {
                Drop("bad-state");
                if (m.sceneObject) unboundScene_.push_back(std::move(object));
                return;
            }
            // A client enters kLocalConnection as the owner whoever owns the object; whether it
            // may send commands rests on `yours`.
            Install(std::move(object), m.netId, kLocalConnection, m.yours, m.sceneObject);
            FlushPendingCalls();
            return;
        }
        case LayerMessageType::Destroy: {
            const auto it = objects_.find(m.netId);
            if (it == objects_.end()) {
                Drop("unknown-object");
                return;
            }
            std::unique_ptr<NetObject> gone = std::move(it->second);
            objects_.erase(it);
            sceneIds_.erase(std::remove(sceneIds_.begin(), sceneIds_.end(), m.netId),
                            sceneIds_.end());
            gone->OnStopClient();
            return;
        }
        case LayerMessageType::State: {
            NetObject* object = Find(m.netId);
            if (object == nullptr) {
                Drop("unknown-object");
            } else if (object->ReadDeltaState(m.block)) {
                Drop("bad-state");
            }
            return;
        }
        case LayerMessageType::Scene:
            // The old scene's objects go without Destroy messages, as the host clears its own side
            // in the same way. `scene_` is set before the callback because SceneLoaded sends that
            // name back, perhaps from within the callback.
            ClearSceneObjects();
            scene_ = m.scene;
            if (onSceneChange) onSceneChange(scene_);
            return;
        case LayerMessageType::RoomFull:
            roomFull_ = true;
            return;
        case LayerMessageType::Seat:
            mySeat_ = m.seat;
            if (onSeat) onSeat(mySeat_);
            return;
        default:
            Drop("bad-bookkeeping");
            return;
    }
}

void NetworkLayer::ClientRemoteCall(std::span<const std::uint8_t> frame) {
    auto h = ReadFrameHeader(frame);
    if (!h.ok()) {
        Drop("bad-frame");
        return;
    }
    if (h.value().kind == MessageKind::Command) {
        Drop("command-on-client");
        return;
    }
    // Channels are independent: a call may overtake the spawn of its target. Calls wait, in
    // order, until their targets exist.
    if (!pendingCalls_.empty() || Find(h.value().netId) == nullptr) {
        // Once one call waits, later ones queue behind it even if their own targets exist: with
        // object 5 missing, a call for 5 and then one for 3 both wait. The limit covers the whole
        // queue, so with 1024 waiting the next call is dropped.
        if (pendingCalls_.size() >= kPendingCallLimit) {
            Drop("unknown-object");
            return;
        }
        pendingCalls_.emplace_back(frame.begin(), frame.end());
        return;
    }
    const std::string reason = Find(h.value().netId)->OnRemoteCall(frame, h.value().callId);
    if (!reason.empty()) Drop(reason);
}

void NetworkLayer::FlushPendingCalls() {
    // Stops at the first call whose target is missing, so the order holds, and the next spawn
    // tries again. running() is asked each round because a call may end the session.
    while (!pendingCalls_.empty() && running()) {
        auto h = ReadFrameHeader(pendingCalls_.front());
        NetObject* target = Find(h.value().netId);
        if (target == nullptr) return;
        // The frame leaves the queue before the call runs, because the handler may stop the
        // network and so clear `pendingCalls_` beneath it.
        const std::vector<std::uint8_t> frame = std::move(pendingCalls_.front());
        pendingCalls_.erase(pendingCalls_.begin());
        const std::string reason = target->OnRemoteCall(frame, h.value().callId);
        if (!reason.empty()) Drop(reason);
    }
}

void NetworkLayer::SendLayer(platform::PeerId peer, const LayerMessage& m) {
    auto bytes = EncodeLayerMessage(m);
    if (!bytes.ok()) {
        platform::LogError("network message not sent: {}", bytes.error().Describe());
        return;
    }
    (void)transport_->Send(peer, kBookkeepingChannel, bytes.value());
}

void NetworkLayer::SpawnTo(ConnectionId id, NetObject& object) {
    Connection* c = ConnectionOf(id);
    // A device that is still loading is skipped here and caught up by the loop in HostBookkeeping
    // when it reports the scene. The host's own connection needs no message, since the object
    // itself lives here.
    if (c == nullptr || id == kLocalConnection || !c->sceneReady) return;
    if (std::find(c->spawned.begin(), c->spawned.end(), object.netId()) != c->spawned.end()) return;
    auto initial = object.WriteInitialState();
    if (!initial.ok()) {
        platform::LogError("object not spawned: {}", initial.error().Describe());
        return;
    }
    LayerMessage m = Bookkeeping(LayerMessageType::Spawn);
    m.netId = object.netId();
    m.targetClass = object.targetClass();
    m.yours = object.owner() == id;
    m.sceneObject =
        std::find(sceneIds_.begin(), sceneIds_.end(), object.netId()) != sceneIds_.end();
    m.block = std::move(initial).value();
    SendLayer(c->peer, m);
    c->spawned.push_back(object.netId());
}

void NetworkLayer::Install(std::unique_ptr<NetObject> object, std::uint32_t netId,
                           ConnectionId owner, bool isLocal, bool sceneObject) {
    // These fields are set first because SpawnTo writes the initial state, which may ask the layer
    // about the owner, as GameRoomData does for its lobby slot. OnStartClient comes last, so on
    // the host the changes made in it follow the spawn as state.
    object->netId_ = netId;
    object->owner_ = owner;
    object->isLocal_ = isLocal;
    object->layer_ = this;
    NetObject& placed = *object;
    objects_[netId] = std::move(object);
    if (sceneObject) sceneIds_.push_back(netId);
    if (isServer()) {
        for (auto& [id, c] : connections_)
            SpawnTo(id, placed);
    }
    placed.OnStartClient();
}

NetObject& NetworkLayer::Spawn(std::unique_ptr<NetObject> object, ConnectionId owner) {
    NetObject& placed = *object;
    const std::uint32_t netId = nextNetId_++;
    Install(std::move(object), netId, owner, owner == kLocalConnection, false);
    return placed;
}

NetObject& NetworkLayer::AddSceneObject(std::unique_ptr<NetObject> object) {
    NetObject& placed = *object;
    if (isServer()) {
        const std::uint32_t netId = nextNetId_++;
        Install(std::move(object), netId, kLocalConnection, true, true);
    } else {
        unboundScene_.push_back(std::move(object));
    }
    return placed;
}

void NetworkLayer::Destroy(std::uint32_t netId) {
    const auto it = objects_.find(netId);
    if (it == objects_.end()) return;
    for (auto& [id, c] : connections_) {
        auto held = std::find(c.spawned.begin(), c.spawned.end(), netId);
        if (held == c.spawned.end()) continue;
        c.spawned.erase(held);
        LayerMessage m = Bookkeeping(LayerMessageType::Destroy);
        m.netId = netId;
        SendLayer(c.peer, m);
    }
    // Clears the raw pointer before the object is destroyed, or MarkReady would later follow it to
    // freed memory.
    for (auto& [id, c] : connections_) {
        if (c.lobbyPlayer == it->second.get()) c.lobbyPlayer = nullptr;
    }
    std::unique_ptr<NetObject> gone = std::move(it->second);
    objects_.erase(it);
    sceneIds_.erase(std::remove(sceneIds_.begin(), sceneIds_.end(), netId), sceneIds_.end());
    gone->OnStopClient();
}

// With `scene` true the scene objects go, with false the spawned ones. The ids are gathered first
// and looked up again, since an OnStopClient may itself remove objects, and they are taken in the
// reverse of the gathered order. Clients get no message from here.
void NetworkLayer::ClearObjects(bool scene) {
    std::vector<std::uint32_t> ids;
    for (const auto& [netId, object] : objects_) {
        const bool isScene =
            std::find(sceneIds_.begin(), sceneIds_.end(), netId) != sceneIds_.end();
        if (scene == isScene) ids.push_back(netId);
    }
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto found = objects_.find(*it);
        if (found == objects_.end()) continue;
        std::unique_ptr<NetObject> gone = std::move(found->second);
        objects_.erase(found);
        gone->OnStopClient();
    }
    for (auto& [id, c] : connections_)
        c.lobbyPlayer = nullptr;
}

void NetworkLayer::ClearSceneObjects() {
    ClearObjects(true);
    sceneIds_.clear();
    unboundScene_.clear();
}

NetObject* NetworkLayer::Find(std::uint32_t netId) const {
    const auto it = objects_.find(netId);
    return it == objects_.end() ? nullptr : it->second.get();
}

std::vector<NetObject*> NetworkLayer::objects() const {
    std::vector<NetObject*> all;
    for (const auto& [netId, object] : objects_)
        all.push_back(object.get());
    return all;
}

void NetworkLayer::SendDirtyStates() {
    if (!isServer()) return;
    for (auto& [netId, object] : objects_) {
        if (!object->dirty_) continue;
        // Cleared before writing, so a block that fails to encode is logged and not tried again
        // until the object is next marked.
        object->dirty_ = false;
        auto block = object->WriteDeltaState();
        if (!block.ok()) {
            platform::LogError("state not sent: {}", block.error().Describe());
            continue;
        }
        if (!block.value().reportsChange) continue;
        LayerMessage m = Bookkeeping(LayerMessageType::State);
        m.netId = netId;
        m.block = block.value().bytes;
        // Having been sent the object is enough here; unlike a remote call, a state also goes to a
        // device that is still loading.
        for (auto& [id, c] : connections_) {
            if (std::find(c.spawned.begin(), c.spawned.end(), netId) != c.spawned.end())
                SendLayer(c.peer, m);
        }
    }
}

void NetworkLayer::SendReady() {
    if (isServer()) {
        MarkReady(kLocalConnection);
    } else if (clientRunning()) {
        SendLayer(hostPeer_, Bookkeeping(LayerMessageType::Ready));
    }
}

void NetworkLayer::MarkReady(ConnectionId id) {
    Connection* c = ConnectionOf(id);
    if (c == nullptr || c->ready) return;
    c->ready = true;
    // The ready flag lives in the connection, so the lobby player has to be marked from here for
    // its next state to carry the change.
    if (c->lobbyPlayer != nullptr) c->lobbyPlayer->MarkDirty();
    if (onReady) onReady(c->seat);
    CheckAllReady();
}

void NetworkLayer::CheckAllReady() {
    if (!scene_.empty() || allReadyReported_) return;
    int ready = 0;
    for (const auto& [id, c] : connections_)
        ready += c.seat >= 0 && c.ready;
    // Compares with the seats, not with the devices present: with 4 seats, 3 ready devices are not
    // enough even if nobody else is connected.
    if (ready < seats_) return;
    allReadyReported_ = true;
    if (onAllReady) onAllReady();
}

std::optional<LobbySlot> NetworkLayer::LobbyOf(ConnectionId id) const {
    const auto it = connections_.find(id);
    if (it == connections_.end() || it->second.seat < 0) return std::nullopt;
    return LobbySlot{static_cast<std::uint8_t>(it->second.seat), it->second.ready};
}

void NetworkLayer::SetLobbyPlayer(ConnectionId id, NetObject* object) {
    if (Connection* c = ConnectionOf(id)) c->lobbyPlayer = object;
}

int NetworkLayer::SeatOf(ConnectionId id) const {
    const auto it = connections_.find(id);
    return it == connections_.end() ? -1 : it->second.seat;
}

void NetworkLayer::ChangeScene(const std::string& scene) {
    if (!isServer()) return;
    ClearSceneObjects();
    scene_ = scene;
    LayerMessage m = Bookkeeping(LayerMessageType::Scene);
    m.scene = scene;
    for (auto& [id, c] : connections_) {
        // The flags fall before onSceneChange runs; the other way round, a SceneLoaded called from
        // within that callback would be wiped out.
        c.sceneReady = false;
        if (id != kLocalConnection) SendLayer(c.peer, m);
    }
    if (onSceneChange) onSceneChange(scene);
}

void NetworkLayer::SceneLoaded() {
    if (isServer()) {
        Connection& local = connections_[kLocalConnection];
        if (local.sceneReady) return;
        local.sceneReady = true;
        if (onSceneLoadedFor) onSceneLoadedFor(kLocalConnection);
    } else if (clientRunning()) {
        LayerMessage m = Bookkeeping(LayerMessageType::SceneLoaded);
        m.scene = scene_;
        SendLayer(hostPeer_, m);
    }
}

void NetworkLayer::RemoveConnection(ConnectionId id) {
    std::vector<std::uint32_t> owned;
    for (const auto& [netId, object] : objects_) {
        if (object->owner() == id) owned.push_back(netId);
    }
    // Erased before the objects are destroyed, so Destroy sends nothing to the device that left
    // while the others are told. The ids were copied beforehand because Destroy changes
    // `objects_`.
    connections_.erase(id);
    // In the lobby the report is armed again, for a device that takes the free seat; once a scene
    // is set it stays as it was.
    allReadyReported_ = allReadyReported_ && !scene_.empty();
    for (std::uint32_t netId : owned)
        Destroy(netId);
    if (onLeft) onLeft(id);
}

void NetworkLayer::ClientLost(bool full) {
    // Stopped first, so onStopped finds the layer off and may start a new session from within.
    Stop();
    if (onStopped) onStopped(full);
}

void NetworkLayer::Drop(const std::string& reason) {
    ++drops_[reason];
    if (onDropped) onDropped(reason);
}

NetworkLayer::Connection* NetworkLayer::ConnectionOf(ConnectionId id) {
    const auto it = connections_.find(id);
    return it == connections_.end() ? nullptr : &it->second;
}

std::optional<ConnectionId> NetworkLayer::ConnectionOfPeer(platform::PeerId peer) const {
    for (const auto& [id, c] : connections_) {
        // The local entry has no real peer, and the value it holds must not be matched with one.
        if (id != kLocalConnection && c.peer == peer) return id;
    }
    return std::nullopt;
}

}  // namespace skyrace::net
