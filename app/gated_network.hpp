#pragma once
// A network binding around another one that lets a device take the game's messages at the pace
// of its own match, and sleep in the transport while it has nothing else to do.
//
// The lock-step assumes what real time gives: another device's decision (a dice stop, a touch)
// arrives a good while after the barrier before it, when this device has long finished its own
// animations and waits for it. A device that runs its animations faster or slower than the
// others (virtual time, a busy machine, a resent packet) may receive the barrier's release and
// the decision in one batch. So while `gate` is on, a game message (channel 0) and everything
// that arrived after it is handed on only while `open` holds (the match waits for others), and
// at most one game message per Service call, so the match runs a frame between two of them.
//
// Service waits at most `waitMs` for the first event when nothing is held (whatever the caller
// asked). The binding counts the bytes of the messages its connections send and receive.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/network.hpp"

namespace skyrace::app {

class GatedNetwork final : public platform::NetworkFactory {
  public:
    explicit GatedNetwork(platform::NetworkFactory& inner) : inner_(inner) {}

    /// How long Service waits for the first event, in milliseconds.
    int waitMs = 0;
    /// Game messages are held back unless `open`, and handed on one per Service call.
    bool gate = false;
    bool open = true;
    /// Message bytes sent and received by every connection made so far.
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;

    [[nodiscard]] std::unique_ptr<platform::NetTransport> MakeTransport() override {
        return std::make_unique<Transport>(*this, inner_.MakeTransport());
    }
    [[nodiscard]] std::unique_ptr<platform::DatagramSocket> MakeDatagramSocket() override {
        return inner_.MakeDatagramSocket();
    }
    [[nodiscard]] std::vector<std::string> BroadcastTargets() override {
        return inner_.BroadcastTargets();
    }

  private:
    class Transport final : public platform::NetTransport {
      public:
        Transport(GatedNetwork& owner, std::unique_ptr<platform::NetTransport> inner)
            : owner_(owner), inner_(std::move(inner)) {}
        bool Listen(std::uint16_t port, int maxPeers, std::string& error) override {
            return inner_->Listen(port, maxPeers, error);
        }
        bool Connect(const std::string& address, std::uint16_t port, std::string& error) override {
            return inner_->Connect(address, port, error);
        }
        bool Send(platform::PeerId peer, int channel,
                  std::span<const std::uint8_t> bytes) override {
            const bool sent = inner_->Send(peer, channel, bytes);
            if (sent) owner_.bytesSent += bytes.size();
            return sent;
        }
        void Service(std::vector<platform::NetEvent>& out, int waitMs) override {
            arrived_.clear();
            inner_->Service(arrived_, held_.empty() ? std::max(waitMs, owner_.waitMs) : 0);
            for (platform::NetEvent& e : arrived_) {
                owner_.bytesReceived += e.bytes.size();
                held_.push_back(std::move(e));
            }
            bool gameMessagePassed = false;
            while (!held_.empty()) {
                const platform::NetEvent& e = held_.front();
                const bool game = e.kind == platform::NetEvent::Kind::Received && e.channel == 0;
                if (game && owner_.gate && (!owner_.open || gameMessagePassed)) break;
                gameMessagePassed = gameMessagePassed || game;
                out.push_back(std::move(held_.front()));
                held_.pop_front();
            }
        }
        void Disconnect(platform::PeerId peer) override { inner_->Disconnect(peer); }
        void Close() override {
            held_.clear();
            inner_->Close();
        }
        [[nodiscard]] std::string PeerAddress(platform::PeerId peer) const override {
            return inner_->PeerAddress(peer);
        }
        [[nodiscard]] std::uint16_t BoundPort() const override { return inner_->BoundPort(); }

      private:
        GatedNetwork& owner_;
        std::unique_ptr<platform::NetTransport> inner_;
        std::vector<platform::NetEvent> arrived_;
        std::deque<platform::NetEvent> held_;
    };

    platform::NetworkFactory& inner_;
};

}  // namespace skyrace::app
