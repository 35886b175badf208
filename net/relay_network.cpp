/*
 * Carries match commands between devices that live in one process. An Endpoint turns its
 * controller's hub calls into messages on the shared commands_ queue; Deliver moves them through
 * the device inboxes, and Apply turns them into calls on the attached controllers. Relayed
 * messages therefore take effect at a Deliver, not at the call, whereas Leave calls the remaining
 * controllers at once. Controllers must be attached before messages are applied, because Apply
 * dereferences the stored pointer without a check.
 */
#include "net/relay_network.hpp"

#include <utility>

namespace skyrace::net {

using core::CentreGameControl;
using core::GameRule;
using core::kColors;
using core::NetworkHub;
using core::PlayerColor;
using core::PlayerType;
using core::RollDice;

// The meaning of a, b and flag depends on the kind: Touched puts the cell in b and the manual mark
// in flag, while Dice puts the drawn number in a. Broadcasts made by the host leave from at 0.
struct RelayNetwork::Message {
    enum class Kind { Touched, HowMany, Confirm, StopDice, Ready, Dice, Release, SetupColor };
    Kind kind;
    int a = 0;
    int b = 0;
    bool flag = false;
    int from = 0;
};

/// One device's side: its hub, its match player's ready flag as the host records it, and the
/// remote calls waiting for it.
struct RelayNetwork::Endpoint final : NetworkHub {
    Endpoint(RelayNetwork& n, int d) : net(n), device(d) {}

    bool allPlayersInitialized() const override { return initialized; }
    void CmdPlayerTouched(int c, int cell, bool manual) override {
        Send({Message::Kind::Touched, c, cell, manual, device});
    }
    void CmdPlayerSelectHowManyChess(int c, int n) override {
        Send({Message::Kind::HowMany, c, n, false, device});
    }
    void CmdPlayerConfirmMovement() override {
        Send({Message::Kind::Confirm, 0, 0, false, device});
    }
    void CmdStopRollingDice() override { Send({Message::Kind::StopDice, 0, 0, false, device}); }
    void CmdReadyForNextAction() override {
        if (device == 0) {
            readyFlag = true;  // the host's own match player: no trip over the network
        } else {
            Send({Message::Kind::Ready, 0, 0, false, device});
        }
    }
    void NextDiceNumber() override {
        // On any other device the call does nothing, so the devices share one sequence of numbers
        // instead of drawing their own.
        if (device == 0) net.SendToAll({Message::Kind::Dice, net.hostDice_.Number()});
    }
    bool ReleaseIfAllReady() override {
        if (device != 0) return false;
        for (const auto& e : net.endpoints_) {
            // A device that has left is skipped, so it cannot hold up the others.
            if (e->present && !e->readyFlag) return false;
        }
        // The flags are reset for the next round before the release is queued. The host also
        // learns of the release through its inbox.
        for (auto& e : net.endpoints_)
            e->readyFlag = false;
        net.SendToAll({Message::Kind::Release});
        return true;
    }
    // Reads and clears in one step, so a release is reported once; two that arrive before this
    // call count as one.
    bool ConsumeReadyForNextAction() override { return std::exchange(releaseArrived, false); }

    void Send(Message m) {
        if (present) net.commands_.push_back(m);
    }

    RelayNetwork& net;
    int device;
    CentreGameControl* centre = nullptr;
    const GameRule* config = nullptr;
    PlayerColor color = -1;
    bool present = true;
    bool initialized = false;
    bool readyFlag = false;
    bool releaseArrived = false;
    std::vector<Message> inbox;
};

RelayNetwork::RelayNetwork(int devices, RollDice& hostDice) : hostDice_(hostDice) {
    for (int d = 0; d < devices; ++d)
        endpoints_.push_back(std::make_unique<Endpoint>(*this, d));
}

RelayNetwork::~RelayNetwork() = default;

NetworkHub& RelayNetwork::hub(int device) {
    return *endpoints_.at(device);
}

bool RelayNetwork::present(int device) const {
    return endpoints_.at(device)->present;
}

void RelayNetwork::Attach(int device, CentreGameControl& centre) {
    endpoints_.at(device)->centre = &centre;
    centre.isMaster = device == 0;
}

void RelayNetwork::Begin(const GameRule& config) {
    // Keeps a pointer, not a copy: config must stay alive until the SetupColor messages have been
    // applied.
    for (auto& e : endpoints_)
        e->config = &config;
    // Queued ahead of SetupColor, so the six numbers are applied before the colour setup.
    for (int i = 0; i < 6; ++i)
        endpoints_[0]->NextDiceNumber();
    SendToAll({Message::Kind::SetupColor});
}

void RelayNetwork::SendToAll(const Message& m) {
    for (auto& e : endpoints_) {
        if (e->present) e->inbox.push_back(m);
    }
}

void RelayNetwork::Deliver() {
    // The host handles the commands in arrival order...
    std::vector<Message> commands = std::move(commands_);
    commands_.clear();
    for (const Message& m : commands) {
        // The sender may have left after queuing this command.
        if (!endpoints_[m.from]->present) continue;
        if (m.kind == Message::Kind::Ready) {
            // Readiness stops at the host, which only records it; the others hear of it through
            // the Release message.
            endpoints_[m.from]->readyFlag = true;
        } else {
            SendToAll(m);
        }
    }
    // ...then every device applies what reached it, in order.
    for (int d = 0; d < devices(); ++d) {
        // The queue is moved out first, so a message queued for this device while it applies the
        // batch waits for the next Deliver instead of disturbing the loop.
        std::vector<Message> inbox = std::move(endpoints_[d]->inbox);
        endpoints_[d]->inbox.clear();
        for (const Message& m : inbox) {
            // Checked again for each message, since applying one may lead to the device leaving.
            if (endpoints_[d]->present) Apply(d, m);
        }
    }
}

void RelayNetwork::Apply(int device, const Message& m) {
    Endpoint& e = *endpoints_[device];
    CentreGameControl& centre = *e.centre;
    switch (m.kind) {
        case Message::Kind::Touched:
            centre.RemotePlayerTouched(m.a, m.b, m.flag);
            break;
        case Message::Kind::HowMany:
            centre.RemotePlayerSelectHowManyChess(m.a, m.b);
            break;
        case Message::Kind::Confirm:
            centre.RemotePlayerConfirmMovement();
            break;
        case Message::Kind::StopDice:
            centre.StopLocalRollingDice();
            break;
        case Message::Kind::Dice:
            centre.DiceNumber(m.a);
            break;
        case Message::Kind::Release:
            e.releaseArrived = true;
            break;
        case Message::Kind::SetupColor: {
            // Seat i plays the i-th colour that a person plays, in colour order.
            int seat = 0;
            // With people on colours 0 and 2, seat 0 takes colour 0, colour 1 is skipped without
            // using up a seat, and device 1 gets colour 2.
            for (PlayerColor c = 0; c < kColors; ++c) {
                if (e.config->player[c] != PlayerType::Human) continue;
                if (seat == device) e.color = c;
                ++seat;
            }
            // A device beyond the number of human colours keeps -1 and gets no colour call, yet
            // still counts as initialized.
            if (e.color >= 0) centre.SetupLocalPlayerColor(e.color);
            e.initialized = true;
            break;
        }
        // Deliver consumes this kind itself, so it does not reach an inbox.
        case Message::Kind::Ready:
            break;
    }
}

void RelayNetwork::Leave(int device) {
    if (device <= 0 || device >= devices() || !endpoints_[device]->present) return;
    Endpoint& gone = *endpoints_[device];
    // Cleared before the loop below, so the leaving device is not told of its own departure.
    gone.present = false;
    gone.inbox.clear();
    // No colour was assigned yet, so there is no match player to remove.
    if (gone.color < 0) return;
    for (int d = 0; d < devices(); ++d) {
        Endpoint& e = *endpoints_[d];
        if (e.present && e.centre != nullptr) e.centre->RemotePlayerLeft(gone.color);
    }
}

}  // namespace skyrace::net
