#pragma once
// An in-process network for 2-4 match controllers: commands go to the host (device 0), which
// sends them back to every device in order as remote calls; the host alone draws dice numbers
// and sends them ahead. Messages travel only when Deliver() runs (between frames), in order,
// like one reliable channel. Used by tests and by anything that plays a network match in one
// process.
#include <array>
#include <memory>
#include <vector>

#include "core/centre_game_control.hpp"
#include "core/network_hub.hpp"
#include "core/roll_dice.hpp"

namespace skyrace::net {

class RelayNetwork {
  public:
    /// `hostDice` draws every dice number of the match.
    RelayNetwork(int devices, core::RollDice& hostDice);
    ~RelayNetwork();
    RelayNetwork(const RelayNetwork&) = delete;
    RelayNetwork& operator=(const RelayNetwork&) = delete;

    [[nodiscard]] int devices() const { return static_cast<int>(endpoints_.size()); }
    /// The hub that device `device`'s match controller talks to.
    [[nodiscard]] core::NetworkHub& hub(int device);
    /// Connects a device's match controller; every device must be attached before Begin.
    void Attach(int device, core::CentreGameControl& centre);
    /// The host's opening: six dice numbers ahead, then each device learns its colour (seat i
    /// plays the i-th colour played by a person, in colour order, in `config`).
    void Begin(const core::GameRule& config);
    /// Delivers everything sent so far: the host relays the commands it received, then every
    /// device applies its remote calls in order.
    void Deliver();
    /// Device `device` leaves the match (not the host): its match player is removed everywhere.
    void Leave(int device);
    [[nodiscard]] bool present(int device) const;

  private:
    struct Endpoint;
    struct Message;
    void SendToAll(const Message& m);
    void Apply(int device, const Message& m);

    core::RollDice& hostDice_;
    std::vector<std::unique_ptr<Endpoint>> endpoints_;
    std::vector<Message> commands_;  // commands on their way to the host
};

}  // namespace skyrace::net
