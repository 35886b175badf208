// Network matches on the in-process network: the waits on other devices give up after their
// time-outs, and a match's objects can be destroyed in any order mid-play.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/match.hpp"
#include "platform/frame_loop.hpp"
#include "platform/memory_preferences.hpp"
#include "platform/seeded_random.hpp"
#include "tests/support/net_devices.hpp"

namespace skyrace::core {
namespace {

using test_support::NetDevices;

struct KeysHud : HudPort {
    void ShowMessage(std::string_view key) override { keys.emplace_back(key); }
    void LoadGameoverMenu(const std::array<int, 4>&) override { gameOver = true; }
    [[nodiscard]] bool Shown(const std::string& key) const {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    std::vector<std::string> keys;
    bool gameOver = false;
};

constexpr int kFramesPerSecond = platform::Clock::kDefaultFrameRate;

/// One device of a network match. Every part is held on its own so that a test can destroy
/// them in any order.
struct Device {
    Device(int d, const GameRule& config, NetworkHub* hub)
        : random(std::make_unique<platform::SeededRandom>(static_cast<std::uint64_t>(d) + 1)),
          dice(std::make_unique<RollDice>(*random)),
          scheduler(std::make_unique<platform::Scheduler>(clock)),
          tweens(std::make_unique<platform::Tweens>(clock)),
          root(std::make_unique<platform::Node>("Root")),
          loop(std::make_unique<platform::FrameLoop>(clock, *scheduler, *tweens, *root)),
          config(config) {
        Ports ports = Ports::Null();
        ports.hud = &hud;
        match =
            std::make_unique<Match>(*scheduler, *tweens, *root, this->config, ports, *dice, hub);
    }

    platform::Clock clock;
    KeysHud hud;
    std::unique_ptr<platform::SeededRandom> random;
    std::unique_ptr<RollDice> dice;
    std::unique_ptr<platform::Scheduler> scheduler;
    std::unique_ptr<platform::Tweens> tweens;
    std::unique_ptr<platform::Node> root;
    std::unique_ptr<platform::FrameLoop> loop;
    GameRule config;
    std::unique_ptr<Match> match;
};

/// Two devices (the host and one more) playing Red and Green as persons, Blue as the
/// computer. Nobody touches for the persons: the match goes as far as the dice and the computer
/// take it. The devices' matches start when the lobby loads the match scene.
struct TwoDevices {
    /// With `hostStartsHub` false the host's hub never starts: it never sends its opening.
    explicit TwoDevices(bool hostStartsHub = true) : hostStartsHub(hostStartsHub) {
        platform::MemoryPreferences prefs;
        config.LoadRule(0, prefs);
        config.isAutoRoll = true;
        config.isAutoMove = true;
        const std::array<PlayerType, 4> players = {PlayerType::Human, PlayerType::Human,
                                                   PlayerType::AI, PlayerType::None};
        for (PlayerColor c = 0; c < kColors; ++c)
            config.SetPlayer(c, players[c]);
        devices.resize(2);
        net = std::make_unique<NetDevices>(2, [this](int d, net::GameNetworkControl& control) {
            auto& device = devices[static_cast<std::size_t>(d)];
            device = std::make_unique<Device>(d, config, control.matchHub());
            if (d != 0 || this->hostStartsHub)
                control.StartMatchScene(device->match->centre, device->config, {});
            device->match->Start();
        });
        net->Open();
        net->UpdateUntil([this] { return devices[0] && devices[1]; });
    }

    /// Runs until both devices know their colours.
    void Begin() {
        for (int f = 0; f < 60 * kFramesPerSecond; ++f) {
            if (devices[0]->match->centre.hub()->allPlayersInitialized() &&
                devices[1]->match->centre.hub()->allPlayersInitialized())
                return;
            Run(1);
        }
        FAIL() << "the devices never learnt their colours";
    }

    /// Runs the devices in `which` for `frames` frames: each its match, then its network.
    void Run(int frames, std::vector<int> which = {0, 1}) {
        for (int f = 0; f < frames; ++f) {
            for (int d : which) {
                devices[static_cast<std::size_t>(d)]->loop->Frame();
                net->controls[static_cast<std::size_t>(d)]->Update(
                    platform::Clock::kDefaultFrameStep);
            }
        }
    }

    bool hostStartsHub;
    GameRule config;
    std::vector<std::unique_ptr<Device>> devices;
    std::unique_ptr<NetDevices> net;
};

TEST(NetworkWait, DeviceThatNeverLearnsItsColourGivesUpAfterTheLoginTimeOut) {
    TwoDevices m(false);  // the host never sends its opening
    const int timeout =
        static_cast<int>(CentreGameControl::kLoginTimeoutSeconds) * kFramesPerSecond;
    m.Run(timeout - 2);
    EXPECT_FALSE(m.devices[1]->hud.Shown("Timeout"));
    m.Run(4);
    for (auto& d : m.devices) {
        EXPECT_TRUE(d->hud.Shown("Timeout"));
        EXPECT_EQ(d->match->board.board.roads[83].node, nullptr) << "never built";
        EXPECT_TRUE(d->scheduler->idle()) << "nothing keeps waiting";
    }
}

TEST(NetworkWait, BarrierGivesUpWhenAnotherDeviceStopsAnswering) {
    TwoDevices m;
    m.Begin();
    // Device 1 hangs from the start: only the host runs. Its barrier before the first roll
    // gives up, ends the turn engine and stops asking for frames.
    const int timeout =
        static_cast<int>(CentreGameControl::kBarrierTimeoutSeconds) * kFramesPerSecond;
    m.Run(timeout - 30, {0});
    Device& host = *m.devices[0];
    ASSERT_FALSE(host.hud.Shown("Timeout"));
    // The barrier opens once the opening has been played, a few seconds in.
    m.Run(10 * kFramesPerSecond, {0});
    EXPECT_TRUE(host.hud.Shown("Timeout"));
    EXPECT_FALSE(host.hud.gameOver);
    host.loop->RunUntilIdle(100'000);
    EXPECT_TRUE(host.scheduler->idle());
}

// The parts of a two-device match, destroyed group by group in every order.
enum class Part { Net, Matches, Schedulers, Tweens, Roots };

std::string PartName(Part p) {
    static constexpr std::array<const char*, 5> kNames = {"Net", "Matches", "Schedulers", "Tweens",
                                                          "Roots"};
    return kNames[static_cast<std::size_t>(p)];
}

void Destroy(TwoDevices& m, Part part) {
    if (part == Part::Net) {
        m.net.reset();
        return;
    }
    for (auto& d : m.devices) {
        if (part == Part::Matches) d->match.reset();
        if (part == Part::Schedulers) d->scheduler.reset();
        if (part == Part::Tweens) d->tweens.reset();
        if (part == Part::Roots) d->root.reset();
    }
}

// Under the sanitizer build any use after free or leak in any of the 120 orders fails the run.
TEST(NetworkWait, MatchPartsCanBeDestroyedInAnyOrderMidPlay) {
    std::array<Part, 5> order = {Part::Net, Part::Matches, Part::Schedulers, Part::Tweens,
                                 Part::Roots};
    int orders = 0;
    do {
        TwoDevices m;
        m.Begin();
        m.Run(400);  // mid-play: tasks, tweens and delayed calls pending
        ASSERT_GT(m.devices[0]->scheduler->taskCount(), 0u);
        std::string trace;
        for (Part p : order)
            trace += PartName(p) + " ";
        SCOPED_TRACE(trace);
        for (auto& d : m.devices)
            d->loop.reset();
        for (Part p : order)
            Destroy(m, p);
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 120);
}

}  // namespace
}  // namespace skyrace::core
