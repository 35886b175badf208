#pragma once
// The checks between the devices of a network match, run beside the game's own calls by the
// match scene's hub.
//
// Desync detection: every roll begins a turn. Right after each roll, and once more when the
// match is over, every device sends the host the digest of its state (CmdTurnDigest) through
// its own match player. The host keeps its own digests of the turns that not every device has
// matched yet, compares each device's with its own of that turn and, the first time a device
// differs, sends every device RpcDesync; every device reports it as a `desync ...` line.
//
// Verifiable dice: before the play-order roll the host commits to a secret seed
// (RpcDiceCommitment) and draws every number of the match from the seed's stream. When the
// match is over it reveals the seed (RpcDiceReveal) and every device checks every number it
// received against the seed and reports `dice verified` or `dice mismatch ...`.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/match_rules.hpp"
#include "core/match_state.hpp"
#include "core/roll_dice.hpp"
#include "net/dice_commitment.hpp"
#include "net/wire_messages.hpp"
#include "platform/random.hpp"

namespace skyrace::net {

/// The host's calls to every device that the checks send.
using CheckCall = std::variant<RpcDesync, RpcDiceCommitment, RpcDiceReveal>;

/// The state as the devices compare it: who plays each colour (a person, or the computer for a
/// device that left) is left out, since every device learns of a departure at its own moment.
[[nodiscard]] core::MatchState ComparableState(core::MatchState state);

/// The secret dice seeds of a host that was given no seed: the system's random device.
class SystemRandom final : public platform::Random {
  public:
    [[nodiscard]] int Uniform(int lo, int hi) override;
};

/// The secret dice seeds of a seeded host: a stream of its own that follows from `seed`, so a
/// seeded match repeats (and anyone who knows the seed knows the secrets).
[[nodiscard]] std::unique_ptr<platform::Random> SeededDiceSecrets(std::uint64_t seed);

class MatchChecks {
  public:
    /// Where the checks send their calls and lines.
    struct Ports {
        std::function<void(const CheckCall&)> toEveryDevice;  // host only
        std::function<void(const CmdTurnDigest&)> toHost;     // through the own match player
        std::function<void(const std::string&)> event;        // a line of the events
    };
    /// The turns the host keeps digests of behind its latest, and how far ahead of it a
    /// device's digest may run (the barrier keeps devices within a step of each other).
    static constexpr int kKeptTurns = 64;
    static constexpr int kTurnsAhead = 8;

    explicit MatchChecks(Ports ports) : ports_(std::move(ports)) {}

    // ---- Every device ----
    /// An order the door accepted: after a roll and at the end the state's digest goes to the
    /// host; at the end the host reveals its seed (or every device says why it cannot).
    void OrderPassed(const core::Order& order, const core::MatchState& after);
    /// Rolls seen so far: the turn the next roll begins.
    [[nodiscard]] int turnsBegun() const { return turns_; }
    void Desync(const RpcDesync& report) const;
    void Commitment(const RpcDiceCommitment& commitment);
    void DiceReceived(int number);
    void Reveal(const RpcDiceReveal& reveal);
    /// The connection to the host ended: a commitment it never revealed is reported.
    void HostLost();

    // ---- Host ----
    /// Before the play-order roll: commits to a seed drawn from `secrets` and sends the
    /// commitment with `dice`'s remembered numbers. Dice with scripted numbers commit to
    /// nothing and are drawn as they are.
    void Commit(platform::Random& secrets, core::RollDice& dice);
    /// The next number of the match: from the committed stream (its remembered numbers copied
    /// into `dice`, so they carry over as usual), or from `dice` when nothing was committed.
    [[nodiscard]] int Draw(core::RollDice& dice);
    /// The digest the device in `seat` sent (`own`: the host's own); `seats` has a bit for
    /// every seat still in the match.
    void DigestFrom(int seat, bool own, const CmdTurnDigest& digest, std::uint8_t seats);

    /// Test seam: the host sends what this returns for its index-th number (from 0) instead of
    /// the number drawn.
    std::function<int(int index, int number)> tamperDice;

  private:
    /// One turn's digests on the host until every device in the match has been compared.
    struct Outstanding {
        std::optional<CmdTurnDigest> host;
        std::array<std::optional<CmdTurnDigest>, core::kColors> devices;
        std::uint8_t compared = 0;  // bit per seat
    };
    void SendDigest(int turn, const core::MatchState& state) const;
    void Compare(const CmdTurnDigest& mine, const CmdTurnDigest& theirs, int seat);
    void DiceAtTheEnd() const;

    Ports ports_;
    int turns_ = 0;
    bool over_ = false;
    // Host: digests.
    std::map<int, Outstanding> outstanding_;
    int latestOwn_ = -1;
    std::uint8_t reported_ = 0;  // seats already reported
    // Host: dice.
    std::unique_ptr<DiceCommitment> commitment_;
    bool scripted_ = false;
    int drawn_ = 0;
    // Every device: dice.
    std::optional<RpcDiceCommitment> received_;
    std::vector<int> numbers_;
    bool verdictGiven_ = false;
};

}  // namespace skyrace::net
