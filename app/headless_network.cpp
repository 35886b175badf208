#include "app/headless_network.hpp"

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/console.hpp"
#include "app/gated_network.hpp"
#include "app/match_record_file.hpp"
#include "net/game_network_control.hpp"
#include "net/network_address_control.hpp"
#include "net/unicode.hpp"
#include "platform/enet/desktop_network.hpp"

namespace skyrace::app {

namespace {

using Wall = std::chrono::steady_clock;

/// How long a host stays after its game over for the joined devices to finish theirs and leave.
constexpr auto kLingerLimit = std::chrono::seconds(10);
/// How long a device with nothing to do waits in the transport for a message.
constexpr int kWaitMs = 1;

/// One device of a network match: its network manager on the desktop network, the lobby, then
/// the match, stepping the network once per frame on the wall clock.
class NetworkRun {
  public:
    NetworkRun(const NetworkOptions& network, const HeadlessOptions& options,
               const platform::Preferences& prefs, const NetworkRunOptions& run)
        : network_(network),
          options_(options),
          prefs_(prefs),
          run_(run),
          desktop_(platform::MakeDesktopNetwork()),
          gated_(*desktop_),
          addresses_(gated_),
          control_(gated_, addresses_,
                   network.name.empty() || network.role != NetworkOptions::Role::Host
                       ? DeviceModelName()
                       : network.name) {
        if (!network.broadcastTargets.empty())
            addresses_.broadcastTargets = network.broadcastTargets;
        control_.port = network.port;
        control_.events = [this](std::string_view line) { OnEvent(line); };
        control_.onLoadScene = [this](const std::string& scene) { BuildMatch(scene); };
    }

    int Run() {
        if (!Begin()) return 1;
        while (!match_ && !status_) {
            gated_.waitMs = kWaitMs;
            Service();
            if (foundAddress_ && !control_.layer().running()) {
                control_.StopFindingBattle();
                control_.JoinBattle(*foundAddress_);
            }
        }
        if (status_) return *status_;
        match_->OnEachFrame([this] {
            const bool waiting = match_->waitingOnOthers();
            gated_.open = waiting;
            gated_.waitMs = run_.speed == 0 && waiting ? kWaitMs : 0;
            Service();
            if (status_) match_->Stop();
        });
        gated_.gate = true;
        const bool ended = match_->Run() && match_->done();
        gated_.gate = false;
        if (status_) return *status_;
        if (!ended) {
            std::cerr << "skyrace --headless: the match did not end\n";
            return 1;
        }
        const core::MatchState& state = match_->match().control.state();
        match_->lines().GameOver(state);
        if (run_.board) PrintBoard(std::cout, state);
        match_->lines().Hash(state);
        std::cout.flush();
        if (control_.isHost) Linger();
        return RecordStatus();
    }

    /// 0, or 1 when the record could not be written (the reason goes to stderr).
    [[nodiscard]] int RecordStatus() const {
        if (!record_ || record_->error().empty()) return 0;
        std::cerr << "skyrace --headless: " << net::Escaped(record_->error()) << '\n';
        return 1;
    }

    ~NetworkRun() {
        match_.reset();
        control_.EndMatchScene();
    }

  private:
    /// Opens the room, or starts joining; false when the room cannot be opened.
    bool Begin() {
        if (network_.role == NetworkOptions::Role::Host) {
            Print("net seed " + std::to_string(options_.seed));
            int seats = 0;
            for (const core::PlayerType p : options_.players)
                seats += p == core::PlayerType::Human;
            control_.CreateBattle(seats);
            if (!control_.layer().running()) {
                std::cerr << "skyrace --headless: cannot host on port " << network_.port << '\n';
                return false;
            }
        } else if (network_.autoJoin) {
            // Every announcement is looked at (the menus' list keeps one room per address,
            // and every room of one machine has the same address).
            control_.FindBattle();
            addresses_.foundBattleDetail = [this](const std::string& a, const std::string& n) {
                if (foundAddress_ || (!network_.name.empty() && n != network_.name)) return;
                Print("net found " + a + " " + net::Escaped(n));
                foundAddress_ = a;
            };
        } else {
            control_.JoinBattle(network_.address);
        }
        return true;
    }

    /// The network's part of a frame: its clock steps by the real time since the last one.
    void Service() {
        const Wall::time_point now = Wall::now();
        const auto dt = std::chrono::duration_cast<std::chrono::microseconds>(now - last_);
        last_ = now;
        // Nothing to wait in yet (searching for a room): sleep instead.
        if (gated_.waitMs > 0 && control_.layer().transport() == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(gated_.waitMs));
        control_.Update(dt.count());
    }

    void OnEvent(std::string_view line) {
        Print("net " + std::string(line));
        if (line == "lost-host") status_ = kLostHostStatus;
        if (line == "full") status_ = kRoomFullStatus;
        if (line == "timeout") status_ = 1;
    }

    /// The lobby loaded the match scene: this device's match, with the hub in it. Its on-screen
    /// messages differ from device to device (a person's prompts show only where the person
    /// is), so they go out as `net message` lines; the other lines are the same everywhere.
    void BuildMatch(const std::string& scene) {
        if (scene != net::kNetworkGameScene || match_) return;
        net::NetPlayerManager* hub = control_.matchHub();
        match_ = std::make_unique<HeadlessMatch>(
            options_, prefs_,
            [this](std::string_view line) {
                if (line.rfind("message ", 0) == 0) {
                    Print("net " + std::string(line));
                    if (line == "message Timeout") status_ = 1;
                } else {
                    Print(line);
                }
            },
            hub);
        if (!options_.record.empty()) {
            record_ = RecordFile::AtFirstOrder(
                options_.record, match_->setup(),
                network_.role == NetworkOptions::Role::Host ? options_.seed : 0, false);
            match_->match().control.recorder = record_.get();
        }
        hub->message = [this](const std::string& text, float) {
            Print("net message " + net::Escaped(text));
        };
        control_.StartMatchScene(match_->match().centre, match_->config(), {});
    }

    /// Host: stays until every joined device has left (or the limit passed), printing nothing
    /// more, so that the others finish their match before the host goes.
    void Linger() {
        control_.events = nullptr;
        if (auto* hub = control_.matchHub()) hub->message = nullptr;
        const Wall::time_point end = Wall::now() + kLingerLimit;
        while (Wall::now() < end && control_.layer().running() && OthersPresent()) {
            gated_.waitMs = kWaitMs;
            Service();
        }
    }

    [[nodiscard]] bool OthersPresent() {
        for (const net::NetObject* o : control_.layer().objects()) {
            if (o->targetClass() == net::TargetClass::NetPlayerData &&
                o->owner() != net::kLocalConnection)
                return true;
        }
        return false;
    }

    static void Print(const std::string& line) {
        std::cout << line << '\n';
        std::cout.flush();
    }
    static void Print(std::string_view line) { Print(std::string(line)); }

    const NetworkOptions& network_;
    const HeadlessOptions& options_;
    const platform::Preferences& prefs_;
    NetworkRunOptions run_;
    std::unique_ptr<platform::NetworkFactory> desktop_;
    GatedNetwork gated_;
    net::NetworkAddressControl addresses_;
    net::GameNetworkControl control_;
    std::unique_ptr<HeadlessMatch> match_;
    std::unique_ptr<RecordFile> record_;
    std::optional<int> status_;
    std::optional<std::string> foundAddress_;
    Wall::time_point last_ = Wall::now();
};

}  // namespace

int RunNetworkMatch(const NetworkOptions& network, const HeadlessOptions& options,
                    const platform::Preferences& prefs, const NetworkRunOptions& run) {
    NetworkRun device(network, options, prefs, run);
    return device.Run();
}

}  // namespace skyrace::app
