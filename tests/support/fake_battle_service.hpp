#pragma once
// A network manager for the network menus' tests: it records what the menus ask of it as lines
// ("CreateBattle 3", "JoinBattle 10.0.0.7", ...), answers from plain fields, and lets a test
// announce hosts to the found-matches list. Joining starts the "networking layer", so a second
// join is refused as by the real manager.
#include <functional>
#include <string>
#include <vector>

#include "net/network_menu_ports.hpp"

namespace skyrace::test_support {

class FakeBattleService final : public net::BattleService {
  public:
    bool portAvailable = true;
    bool running = false;  // the networking layer runs (CanJoinNewBattle false)
    bool disconnected = false;
    std::vector<std::string> calls;
    /// Hears each call's line as it is recorded (a window test prints them as event lines).
    std::function<void(const std::string&)> onCall;

    /// A host heard while searching.
    void Announce(const std::string& address, const std::string& name) {
        if (subscriber_) subscriber_(address, name);
    }
    [[nodiscard]] bool subscribed() const { return static_cast<bool>(subscriber_); }

    bool isNetworkPortAvailable() override { return portAvailable; }
    void CreateBattle(int numberOfPlayer) override {
        Call("CreateBattle " + std::to_string(numberOfPlayer));
    }
    void StopCreateBattle() override { Call("StopCreateBattle"); }
    void FindBattle() override { Call("FindBattle"); }
    void StopFindingBattle() override { Call("StopFindingBattle"); }
    void StopDiscovery() override { Call("StopDiscovery"); }
    [[nodiscard]] bool CanJoinNewBattle() const override { return !running; }
    void JoinBattle(const std::string& ipAddress) override {
        running = true;
        Call("JoinBattle " + ipAddress);
    }
    [[nodiscard]] bool isDisconnected() const override { return disconnected; }
    void SetDisconnected(bool value) override {
        disconnected = value;
        Call(value ? "SetDisconnected 1" : "SetDisconnected 0");
    }
    void SubscribeAddBattleDetail(
        std::function<void(const std::string&, const std::string&)> subscriber) override {
        subscriber_ = std::move(subscriber);
    }

  private:
    void Call(std::string line) {
        if (onCall) onCall(line);
        calls.push_back(std::move(line));
    }

    std::function<void(const std::string&, const std::string&)> subscriber_;
};

}  // namespace skyrace::test_support
