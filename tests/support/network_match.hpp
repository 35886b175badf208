#pragma once
// A whole network match of 2-4 headless devices in one process, over the in-process network and
// the real networking layer: the lobby, the match scene, the match to its end.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/headless_match.hpp"
#include "platform/memory_preferences.hpp"
#include "tests/support/net_devices.hpp"

namespace skyrace::test_support {

using app::HeadlessMatch;
using app::HeadlessOptions;
using core::PlayerType;

/// Devices 0..n-1 (0 hosts) playing one match over the in-process network and the real
/// networking layer; persons' seats belong to the devices in seat order. Each device keeps its
/// own log of rolls, touches and wins.
struct NetworkMatch {
    NetworkMatch(int devices, std::uint64_t seed, std::array<PlayerType, 4> players,
                 int ruleSlot = 0)
        : net(devices, [this](int d, net::GameNetworkControl& control) { Build(d, control); }) {
        options.players = players;
        options.seed = seed;
        options.rule = ruleSlot;
        logs.resize(static_cast<std::size_t>(devices));
        messages.resize(static_cast<std::size_t>(devices));
        matches.resize(static_cast<std::size_t>(devices));
        net.controls[0]->UseDiceSecrets(net::SeededDiceSecrets(seed));  // a repeatable match
        net.Open();
    }

    /// The lobby loaded the match scene on device `d`: its match, with the hub in it.
    void Build(int d, net::GameNetworkControl& control) {
        auto& log = logs[static_cast<std::size_t>(d)];
        auto& m = matches[static_cast<std::size_t>(d)];
        m = std::make_unique<HeadlessMatch>(
            options, prefs,
            [&log](std::string_view l) {
                if (l.rfind("message ", 0) != 0) log.emplace_back(l);  // messages are local
            },
            control.matchHub());
        control.matchHub()->message = [this, d](const std::string& text, float) {
            messages[static_cast<std::size_t>(d)].push_back(text);
        };
        control.StartMatchScene(m->match().centre, m->config(), {});
        m->Start();
    }

    /// Runs every present device frame by frame: its match, then its network.
    bool Run(std::uint64_t maxFrames, int leaver = -1, std::uint64_t leaveAt = 0) {
        for (std::uint64_t f = 0; f < maxFrames; ++f) {
            if (f == leaveAt && leaver > 0) net.Crash(leaver);
            bool allDone = true;
            for (std::size_t d = 0; d < matches.size(); ++d) {
                if (!net.present[d]) continue;
                if (matches[d]) matches[d]->Frame();
                allDone = allDone && matches[d] && matches[d]->done();
            }
            net.Update();
            if (allDone) return true;
        }
        return false;
    }

    HeadlessOptions options;
    platform::MemoryPreferences prefs;
    std::vector<std::unique_ptr<HeadlessMatch>> matches;
    std::vector<std::vector<std::string>> logs;
    std::vector<std::vector<std::string>> messages;  // the hubs' on-screen messages
    NetDevices net;
};

}  // namespace skyrace::test_support
