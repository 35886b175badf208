#pragma once
// Two to four devices of one network match in one process: each its own network manager over
// one in-process network, device 0 hosting. The test builds each device's match scene when the
// lobby loads it (`buildScene`) and steps the devices frame by frame.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/game_network_control.hpp"
#include "platform/clock.hpp"
#include "platform/null/loopback_network.hpp"

namespace skyrace::test_support {

class NetDevices {
  public:
    /// Called on device `device` when the lobby changes it to the match scene: build the match
    /// with `control.matchHub()` and call `control.StartMatchScene`.
    using BuildScene = std::function<void(int device, net::GameNetworkControl& control)>;

    NetDevices(int devices, BuildScene buildScene) : build_(std::move(buildScene)) {
        for (int d = 0; d < devices; ++d) {
            discovery.push_back(std::make_unique<net::NetworkAddressControl>(network));
            controls.push_back(std::make_unique<net::GameNetworkControl>(
                network, *discovery.back(), "Device " + std::to_string(d)));
            events.emplace_back();
            auto& control = *controls.back();
            control.port = 0;  // any free port
            control.events = [this, d](std::string_view line) {
                events[static_cast<std::size_t>(d)].emplace_back(line);
            };
            control.onLoadScene = [this, d](const std::string&) {
                build_(d, *controls[static_cast<std::size_t>(d)]);
            };
            present.push_back(true);
        }
    }

    /// Opens the room on device 0 and joins every other device to it.
    void Open() {
        controls[0]->CreateBattle(static_cast<int>(controls.size()));
        for (std::size_t d = 1; d < controls.size(); ++d) {
            controls[d]->port = controls[0]->layer().port();
            controls[d]->JoinBattle("127.0.0.1");
        }
    }

    /// The network part of one frame of every present device.
    void Update() {
        for (std::size_t d = 0; d < controls.size(); ++d) {
            if (present[d]) controls[d]->Update(platform::Clock::kDefaultFrameStep);
        }
    }

    /// Updates until `done()` holds or `frames` frames passed; true when it held.
    template <class Done>
    bool UpdateUntil(const Done& done, int frames = 600) {
        for (int f = 0; f < frames && !done(); ++f)
            Update();
        return done();
    }

    /// Device `d` drops off the network at once, as a crash would, and stops running.
    void Crash(int d) {
        auto& control = *controls[static_cast<std::size_t>(d)];
        if (auto* transport = control.layer().transport()) network.Crash(*transport);
        present[static_cast<std::size_t>(d)] = false;
    }

    [[nodiscard]] bool Saw(int d, const std::string& line) const {
        const auto& e = events[static_cast<std::size_t>(d)];
        return std::find(e.begin(), e.end(), line) != e.end();
    }

    platform::LoopbackNetwork network;
    std::vector<std::unique_ptr<net::NetworkAddressControl>> discovery;
    std::vector<std::unique_ptr<net::GameNetworkControl>> controls;
    std::vector<std::vector<std::string>> events;
    std::vector<bool> present;

  private:
    BuildScene build_;
};

}  // namespace skyrace::test_support
