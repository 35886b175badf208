#pragma once
// The networking layer under the game's network objects (the platform's "lobby manager"): a host
// (a server plus this device's own local client) or a client (one connection to a host), built
// on platform::NetTransport alone.
//
// It keeps replicated objects (NetObject) under network ids that the host assigns, each owned by
// one connection; it spawns them on every client with their initial state block, destroys them,
// and sends a delta block whenever an object reports a change. Commands (client -> host) and
// remote calls (host -> every client ready in the current scene, the host's own local client
// included) are the game frames of net/wire_messages on channel 0; the layer's own bookkeeping
// (docs/network.md) goes on channel 1. The lobby is a room of N seats with a ready-to-begin flag
// per seat, scene changes reach every device, and a device beyond the room is refused with a
// room-full message.
//
// The host checks everything a client sends: a frame that does not decode, a command on an
// object the sender does not own, a remote call, a state block or host-only bookkeeping from a
// client are dropped, each counted by reason (drops()) and reported through onDropped.
//
// Nothing here reads a clock or runs on another thread: Update() services the transport and
// delivers what arrived, once per frame.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "net/sync_state.hpp"
#include "net/wire_codec.hpp"
#include "net/wire_messages.hpp"
#include "platform/network.hpp"

namespace skyrace::net {

/// A connection as the layer names it. On the host 0 is its own local client and the others
/// count up from 1 as devices connect; a client knows only its own objects from others'.
using ConnectionId = std::uint32_t;
inline constexpr ConnectionId kLocalConnection = 0;

class NetworkLayer;

/// A replicated object. The host's copy is authoritative (and is also its local client's copy);
/// every client holds one more copy, made by the spawner of its class.
class NetObject {
  public:
    explicit NetObject(TargetClass targetClass) : class_(targetClass) {}
    virtual ~NetObject() = default;
    NetObject(const NetObject&) = delete;
    NetObject& operator=(const NetObject&) = delete;

    [[nodiscard]] TargetClass targetClass() const { return class_; }
    [[nodiscard]] std::uint32_t netId() const { return netId_; }
    /// The owning connection (meaningful on the host).
    [[nodiscard]] ConnectionId owner() const { return owner_; }
    /// This device owns the object: only this copy may send commands.
    [[nodiscard]] bool isLocalPlayer() const { return isLocal_; }
    /// The layer that holds the object, null before it is spawned.
    [[nodiscard]] NetworkLayer* layer() const { return layer_; }
    [[nodiscard]] bool isServer() const;

    // ---- State blocks (host writes, clients read). An object without state keeps these. ----
    [[nodiscard]] virtual Result<std::vector<std::uint8_t>> WriteInitialState() {
        return std::vector<std::uint8_t>{};
    }
    [[nodiscard]] virtual Result<StateBlock> WriteDeltaState() { return StateBlock{}; }
    [[nodiscard]] virtual std::optional<WireError> ReadInitialState(
        std::span<const std::uint8_t> bytes);
    [[nodiscard]] virtual std::optional<WireError> ReadDeltaState(
        std::span<const std::uint8_t> bytes);

    /// Host: a command frame for this object from its owner `from` (ownership is checked
    /// already). Returns "" when carried out, else the reason to drop it.
    [[nodiscard]] virtual std::string OnCommand(std::span<const std::uint8_t> frame,
                                                std::uint32_t callId, ConnectionId from);
    /// Every device with a client: a remote call frame for this object. "" or a drop reason.
    [[nodiscard]] virtual std::string OnRemoteCall(std::span<const std::uint8_t> frame,
                                                   std::uint32_t callId);
    /// The object exists on this device (after its initial state).
    virtual void OnStartClient() {}
    /// The object is about to go on this device.
    virtual void OnStopClient() {}

  protected:
    /// Host: the object has a change to send; its delta goes out at the end of the update.
    void MarkDirty();
    /// Sends a command through this (owned) object: on a client to the host, on the host its
    /// effect at once. Logs and sends nothing when no client runs.
    void SendCommand(const CallInfo& call, std::span<const std::uint8_t> frame);
    /// Host: sends a remote call on this object to every ready client (the local one included,
    /// at the next update). Logs and sends nothing on a client.
    void SendRemoteCall(const CallInfo& call, std::span<const std::uint8_t> frame);

  private:
    friend class NetworkLayer;
    TargetClass class_;
    std::uint32_t netId_ = 0;
    ConnectionId owner_ = kLocalConnection;
    bool isLocal_ = false;
    bool dirty_ = false;
    NetworkLayer* layer_ = nullptr;
};

// ---- Bookkeeping messages (channel 1) -------------------------------------------------------

inline constexpr std::uint8_t kLayerVersion = 1;

enum class LayerMessageType : std::uint8_t {
    Spawn = 1,         // host: an object with its initial block
    Destroy = 2,       // host: an object is gone
    State = 3,         // host: a delta block
    Scene = 4,         // host: every device changes to the named scene
    RoomFull = 5,      // host: no seat is left; the connection ends
    Seat = 6,          // host: the lobby seat of the receiving device
    Ready = 16,        // client: its room player is ready to begin
    SceneLoaded = 17,  // client: it has loaded the named scene
};

struct LayerMessage {
    LayerMessageType type = LayerMessageType::Ready;
    std::uint32_t netId = 0;                               // Spawn, Destroy, State
    TargetClass targetClass = TargetClass::NetPlayerData;  // Spawn
    bool yours = false;                                    // Spawn: the receiver owns the object
    bool sceneObject = false;         // Spawn: binds the receiver's own scene object
    std::uint8_t seat = 0;            // Seat
    std::string scene;                // Scene, SceneLoaded
    std::vector<std::uint8_t> block;  // Spawn, State
    friend bool operator==(const LayerMessage&, const LayerMessage&) = default;
};

[[nodiscard]] Result<std::vector<std::uint8_t>> EncodeLayerMessage(const LayerMessage& message);
/// Refuses another version, an unknown type, a class or flag outside the table, a truncated
/// message and trailing bytes (the blocks run to the end and are checked by their objects).
[[nodiscard]] Result<LayerMessage> DecodeLayerMessage(std::span<const std::uint8_t> bytes);

// ---- The layer ------------------------------------------------------------------------------

class NetworkLayer {
  public:
    /// Makes a client's copy of an object of one class (the host sent its spawn).
    using Spawner = std::function<std::unique_ptr<NetObject>()>;

    explicit NetworkLayer(platform::NetworkFactory& factory);
    ~NetworkLayer();
    NetworkLayer(const NetworkLayer&) = delete;
    NetworkLayer& operator=(const NetworkLayer&) = delete;

    // ---- Callbacks the game sets ----
    /// Host: the server listens on `port`.
    std::function<void(std::uint16_t port)> onListening;
    /// Host: a connection took lobby seat `seat` (the local client first).
    std::function<void(ConnectionId, int seat)> onAddPlayer;
    /// Host: the device in `seat` is ready to begin.
    std::function<void(int seat)> onReady;
    /// Host: every seat is taken and every seat is ready.
    std::function<void()> onAllReady;
    /// Every device: change to `scene`; call SceneLoaded() once it is loaded.
    std::function<void(const std::string& scene)> onSceneChange;
    /// Host: a connection (the local one included) has loaded the current scene.
    std::function<void(ConnectionId)> onSceneLoadedFor;
    /// Host: a connection ended (its objects are gone already).
    std::function<void(ConnectionId)> onLeft;
    /// Client: the host accepted the connection.
    std::function<void()> onConnected;
    /// Client: the connection to the host ended or was refused (`full`: the room was full).
    std::function<void(bool full)> onStopped;
    /// A message from a peer was dropped, with the reason (docs/network.md).
    std::function<void(const std::string& reason)> onDropped;
    /// This device's lobby seat became known (host and client).
    std::function<void(int seat)> onSeat;

    void RegisterSpawner(TargetClass targetClass, Spawner spawner);

    /// Hosts a room of `seats` seats on `port` (0: any free one); the local client takes a seat
    /// at once. False with `error` when the port cannot be used.
    bool StartHost(std::uint16_t port, int seats, std::string& error);
    /// Connects to a host.
    bool StartClient(const std::string& address, std::uint16_t port, std::string& error);
    /// Ends the host (every connection) or the client; every spawned object goes, scene objects
    /// stay until the next scene change or ClearSceneObjects().
    void Stop();

    [[nodiscard]] bool running() const { return mode_ != Mode::Off; }
    [[nodiscard]] bool isServer() const { return mode_ == Mode::Host; }
    /// A client runs: the host's local client, or a client that has connected.
    [[nodiscard]] bool clientRunning() const;
    [[nodiscard]] std::uint16_t port() const;
    /// The transport while the network runs (tests drop it abruptly), else null.
    [[nodiscard]] platform::NetTransport* transport() const { return transport_.get(); }
    [[nodiscard]] int seats() const { return seats_; }

    /// Services the transport and delivers what arrived (and the host's own remote calls), then
    /// sends the deltas of the objects that changed.
    void Update();
    /// Sends the deltas of the objects that changed (Update does it too).
    void SendDirtyStates();

    // ---- Objects ----
    /// Host: spawns `object` owned by `owner` on every device ready in the scene.
    NetObject& Spawn(std::unique_ptr<NetObject> object, ConnectionId owner);
    /// Host: removes an object everywhere.
    void Destroy(std::uint32_t netId);
    /// Adds this scene's object of its class: the host spawns it at once (owned by the host);
    /// a client binds it to the host's spawn of that class.
    NetObject& AddSceneObject(std::unique_ptr<NetObject> object);
    void ClearSceneObjects();
    [[nodiscard]] NetObject* Find(std::uint32_t netId) const;
    /// The objects in network id order (host: every spawned one; client: its copies).
    [[nodiscard]] std::vector<NetObject*> objects() const;

    // ---- Lobby ----
    /// Sends this device's ready-to-begin signal (host: takes effect at once).
    void SendReady();
    [[nodiscard]] std::optional<LobbySlot> LobbyOf(ConnectionId connection) const;
    /// Host: names the room player whose block carries a connection's lobby section.
    void SetLobbyPlayer(ConnectionId connection, NetObject* object);
    /// Host: every device changes to `scene`.
    void ChangeScene(const std::string& scene);
    /// This device has loaded the scene it was told to change to.
    void SceneLoaded();
    [[nodiscard]] const std::string& scene() const { return scene_; }

    /// Host: the seat of a connection, -1 if it has none.
    [[nodiscard]] int SeatOf(ConnectionId connection) const;
    /// Drops counted by reason.
    [[nodiscard]] const std::map<std::string, int>& drops() const { return drops_; }
    void Drop(const std::string& reason);

  private:
    friend class NetObject;
    enum class Mode { Off, Host, Client };
    struct Connection {
        platform::PeerId peer = 0;
        int seat = -1;
        bool ready = false;                  // lobby: ready to begin
        bool sceneReady = false;             // has loaded the current scene
        std::vector<std::uint32_t> spawned;  // objects it holds a copy of
        NetObject* lobbyPlayer = nullptr;
    };

    void HandleEvent(platform::NetEvent& event);
    void HostReceive(ConnectionId from, int channel, std::span<const std::uint8_t> bytes);
    void ClientReceive(int channel, std::span<const std::uint8_t> bytes);
    void HostBookkeeping(ConnectionId from, const LayerMessage& m);
    void ClientBookkeeping(const LayerMessage& m);
    void ClientRemoteCall(std::span<const std::uint8_t> frame);
    /// Runs the queued remote calls whose target exists, in order.
    void FlushPendingCalls();
    /// Host: a command from `from` through every check.
    void HostCommand(ConnectionId from, std::span<const std::uint8_t> frame);
    void HostRemoteCall(NetObject& object, std::span<const std::uint8_t> frame);
    void SendLayer(platform::PeerId peer, const LayerMessage& m);
    void SpawnTo(ConnectionId connection, NetObject& object);
    void MarkReady(ConnectionId connection);
    void CheckAllReady();
    void RemoveConnection(ConnectionId connection);
    void ClientLost(bool full);
    /// Drops every object (their OnStopClient runs), scene objects too when `scene`.
    void ClearObjects(bool scene);
    [[nodiscard]] Connection* ConnectionOf(ConnectionId id);
    [[nodiscard]] std::optional<ConnectionId> ConnectionOfPeer(platform::PeerId peer) const;
    void Install(std::unique_ptr<NetObject> object, std::uint32_t netId, ConnectionId owner,
                 bool isLocal, bool sceneObject);

    platform::NetworkFactory& factory_;
    std::unique_ptr<platform::NetTransport> transport_;
    Mode mode_ = Mode::Off;
    bool connected_ = false;  // client: the host accepted the connection
    int seats_ = 0;
    std::string scene_;
    std::uint32_t nextNetId_ = 1;
    ConnectionId nextConnection_ = 1;
    std::map<ConnectionId, Connection> connections_;
    std::map<TargetClass, Spawner> spawners_;
    std::map<std::uint32_t, std::unique_ptr<NetObject>> objects_;
    std::vector<std::uint32_t> sceneIds_;                   // objects_ that are scene objects
    std::vector<std::unique_ptr<NetObject>> unboundScene_;  // client: awaiting the host's spawn
    std::vector<std::vector<std::uint8_t>> localCalls_;     // host: remote calls for itself
    std::vector<std::vector<std::uint8_t>> pendingCalls_;   // client: for objects not yet here
    std::map<std::string, int> drops_;
    platform::PeerId hostPeer_ = 0;  // client: its connection to the host
    bool roomFull_ = false;          // client: the host said the room is full
    bool allReadyReported_ = false;  // host: onAllReady was called for this room
    int mySeat_ = -1;
};

}  // namespace skyrace::net
