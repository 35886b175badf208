// Whole network matches of four headless devices in one process, on the desktop network (ENet
// over loopback sockets) and the whole networking stack: the decision round trip (a touch on a
// joined device until its remote call has been applied on every device), the message bytes per
// match on the wire and the host's CPU time per match.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gated_network.hpp"
#include "app/headless_match.hpp"
#include "net/game_network_control.hpp"
#include "net/network_address_control.hpp"
#include "platform/enet/desktop_network.hpp"
#include "platform/memory_preferences.hpp"

namespace {

using namespace skyrace;
using Wall = std::chrono::steady_clock;

constexpr int kDevices = 4;

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// The match's hub as the match sees it, noting when this device sends a touch of its own.
class TimedHub final : public core::NetworkHub {
  public:
    explicit TimedHub(core::NetworkHub& hub, std::optional<Wall::time_point>& touchedAt)
        : hub_(hub), touchedAt_(touchedAt) {}
    [[nodiscard]] bool allPlayersInitialized() const override {
        return hub_.allPlayersInitialized();
    }
    void CmdPlayerTouched(int colour, int cell, bool manual) override {
        if (!touchedAt_) touchedAt_ = Wall::now();
        hub_.CmdPlayerTouched(colour, cell, manual);
    }
    void CmdPlayerSelectHowManyChess(int colour, int n) override {
        hub_.CmdPlayerSelectHowManyChess(colour, n);
    }
    void CmdPlayerConfirmMovement() override { hub_.CmdPlayerConfirmMovement(); }
    void CmdStopRollingDice() override { hub_.CmdStopRollingDice(); }
    void CmdReadyForNextAction() override { hub_.CmdReadyForNextAction(); }
    void NextDiceNumber() override { hub_.NextDiceNumber(); }
    bool ReleaseIfAllReady() override { return hub_.ReleaseIfAllReady(); }
    bool ConsumeReadyForNextAction() override { return hub_.ConsumeReadyForNextAction(); }

  private:
    core::NetworkHub& hub_;
    std::optional<Wall::time_point>& touchedAt_;
};

/// One device: its network manager on its own gated desktop binding, and its match once the
/// lobby loads it.
struct Device {
    explicit Device(int index)
        : desktop(platform::MakeDesktopNetwork()),
          gated(*desktop),
          addresses(gated),
          control(gated, addresses, "bench " + std::to_string(index)) {
        addresses.broadcastTargets = {"127.255.255.255"};
        control.port = 0;
    }
    std::unique_ptr<platform::NetworkFactory> desktop;
    app::GatedNetwork gated;
    net::NetworkAddressControl addresses;
    net::GameNetworkControl control;
    std::unique_ptr<TimedHub> hub;
    std::unique_ptr<app::HeadlessMatch> match;
    int touches = 0;  // touches this device has applied
    Wall::time_point last = Wall::now();
};

/// Plays one match of four devices (every colour a person's, device 0 hosting) and records the
/// round trip of every touch sent by a joined device.
struct FourDeviceMatch {
    explicit FourDeviceMatch(std::uint64_t seed) {
        options.players.fill(core::PlayerType::Human);
        options.seed = seed;
        for (int d = 0; d < kDevices; ++d) {
            devices.push_back(std::make_unique<Device>(d));
            Device& device = *devices.back();
            device.control.onLoadScene = [this, &device](const std::string&) { Build(device); };
        }
        devices[0]->control.CreateBattle(kDevices);
        for (int d = 1; d < kDevices; ++d) {
            devices[d]->control.port = devices[0]->control.layer().port();
            devices[d]->control.JoinBattle("127.0.0.1");
        }
    }

    void Build(Device& device) {
        device.hub = std::make_unique<TimedHub>(*device.control.matchHub(), touchedAt);
        device.match = std::make_unique<app::HeadlessMatch>(
            options, prefs,
            [this, &device](std::string_view line) {
                if (line.rfind("touch ", 0) == 0) Applied(device);
            },
            device.hub.get());
        device.control.StartMatchScene(device.match->match().centre, device.match->config(), {});
        device.match->Start();
    }

    /// A touch was applied on `device`: when every device has applied the one a joined
    /// device sent, its round trip ends.
    void Applied(Device& device) {
        ++device.touches;
        const bool everywhere = std::all_of(devices.begin(), devices.end(), [&](const auto& x) {
            return x->touches == device.touches;
        });
        if (everywhere && touchedAt && touchedBy != 0) {
            roundTrips.push_back(
                std::chrono::duration<double, std::micro>(Wall::now() - *touchedAt).count());
        }
        if (everywhere) touchedAt.reset();
    }

    /// Steps every device once; false when every match is over.
    bool Step() {
        bool running = false;
        for (int d = 0; d < kDevices; ++d) {
            Device& device = *devices[static_cast<std::size_t>(d)];
            const double cpu = d == 0 ? ThreadCpuSeconds() : 0;
            const Wall::time_point now = Wall::now();
            const auto real =
                std::chrono::duration_cast<std::chrono::microseconds>(now - device.last);
            device.last = now;
            const std::optional<Wall::time_point> before = touchedAt;
            if (device.match && !device.match->done()) {
                device.gated.gate = true;
                device.gated.open = device.match->waitingOnOthers();
                device.match->NetworkFrame(real.count());
            }
            if (!before && touchedAt) touchedBy = d;
            device.control.Update(real.count());
            if (d == 0) hostCpuSeconds += ThreadCpuSeconds() - cpu;
            running = running || !device.match || !device.match->done();
        }
        return running;
    }

    [[nodiscard]] std::uint64_t bytes() const {
        std::uint64_t sum = 0;
        for (const auto& d : devices)
            sum += d->gated.bytesSent;
        return sum;
    }

    app::HeadlessOptions options;
    platform::MemoryPreferences prefs;
    std::vector<std::unique_ptr<Device>> devices;
    std::optional<Wall::time_point> touchedAt;
    int touchedBy = 0;
    std::vector<double> roundTrips;  // microseconds
    double hostCpuSeconds = 0;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[i];
}

// Items are matches. Counters: the round trip's median and 99th percentile in microseconds over
// every joined device's touch of the run, message bytes sent per match (every device's, without
// ENet's and UDP's headers), and the host's CPU seconds per match (its frames and network).
void BM_FourDeviceMatch(benchmark::State& state) {
    std::vector<double> roundTrips;
    double bytes = 0;
    double hostCpu = 0;
    std::uint64_t seed = 100;
    for (auto _ : state) {
        FourDeviceMatch m(seed++);
        const Wall::time_point limit = Wall::now() + std::chrono::minutes(2);
        while (m.Step() && Wall::now() < limit) {
        }
        if (Wall::now() >= limit) state.SkipWithError("the match did not end");
        roundTrips.insert(roundTrips.end(), m.roundTrips.begin(), m.roundTrips.end());
        bytes += static_cast<double>(m.bytes());
        hostCpu += m.hostCpuSeconds;
    }
    const auto n = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["round_trip_p50_us"] = Percentile(roundTrips, 0.50);
    state.counters["round_trip_p99_us"] = Percentile(roundTrips, 0.99);
    state.counters["round_trips"] = static_cast<double>(roundTrips.size());
    state.counters["bytes_per_match"] = bytes / n;
    state.counters["host_cpu_s_per_match"] = hostCpu / n;
}
BENCHMARK(BM_FourDeviceMatch)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
