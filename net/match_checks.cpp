/*
 * Compares the devices' match states turn by turn and lets them verify the host's dice.
 * OrderPassed numbers the rolls and sends digests, which reach DigestFrom on the host and wait in
 * outstanding_ until the host's own digest of that turn is there to compare with. For the dice,
 * the host calls Commit before the first Draw, while a receiving device stores the commitment and
 * then the numbers in arrival order. At most one verdict per match follows, from Reveal or, when
 * the connection ends first, from HostLost.
 */
#include "net/match_checks.hpp"

#include <algorithm>
#include <random>

#include "platform/seeded_random.hpp"

namespace skyrace::net {

namespace {
/// The seeded host's secrets come from a stream of their own beside the dice and the choices.
constexpr std::uint64_t kDiceSecretStream = 0xd1b54a32d192ed03ull;

constexpr std::uint8_t SeatBit(int seat) {
    return static_cast<std::uint8_t>(1u << seat);
}
}  // namespace

core::MatchState ComparableState(core::MatchState state) {
    state.human = 0;
    state.left = 0;
    return state;
}

int SystemRandom::Uniform(int lo, int hi) {
    // The distribution requires lo <= hi, so an empty or reversed range returns lo without a draw.
    if (hi <= lo) return lo;
    std::random_device device;
    return std::uniform_int_distribution<int>(lo, hi)(device);
}

std::unique_ptr<platform::Random> SeededDiceSecrets(std::uint64_t seed) {
    return std::make_unique<platform::SeededRandom>(seed ^ kDiceSecretStream);
}

// ---- Every device ----------------------------------------------------------------------------

void MatchChecks::OrderPassed(const core::Order& order, const core::MatchState& after) {
    if (over_) return;
    // The turn number is used before it is raised, so the first roll reports turn 0. The final
    // digest takes the next free number: after rolls 0, 1 and 2 it goes out as turn 3, even when
    // roll 2 itself ended the match.
    if (order.kind == core::Order::Roll) SendDigest(turns_++, after);
    if (after.over == 0) return;
    over_ = true;
    SendDigest(turns_, after);
    DiceAtTheEnd();
}

void MatchChecks::SendDigest(int turn, const core::MatchState& state) const {
    if (ports_.toHost) ports_.toHost(CmdTurnDigest::Of(turn, ComparableState(state)));
}

void MatchChecks::Desync(const RpcDesync& report) const {
    ports_.event("desync turn " + std::to_string(report.turn) + " seat " +
                 std::to_string(report.seat) + " piece " + std::to_string(report.piece));
}

void MatchChecks::DiceAtTheEnd() const {
    // A device that holds a received commitment but made none itself says nothing here; its line
    // comes from Reveal or HostLost.
    if (commitment_) {
        ports_.toEveryDevice(RpcDiceReveal{commitment_->seedHex()});
    } else if (scripted_) {
        ports_.event("dice unverified scripted");
    } else if (!received_) {
        ports_.event("dice unverified no-commitment");
    }
}

void MatchChecks::Commitment(const RpcDiceCommitment& commitment) {
    // Only a commitment made before any number counts.
    if (received_ || !numbers_.empty()) return;
    received_ = commitment;
}

void MatchChecks::DiceReceived(int number) {
    numbers_.push_back(number);
}

void MatchChecks::Reveal(const RpcDiceReveal& reveal) {
    if (!received_ || verdictGiven_) return;
    const std::optional<DiceSeed> seed = ParseDigestHex(reveal.seed);
    // An unreadable seed leaves verdictGiven_ unset, so a later reveal or HostLost can still
    // settle the matter.
    if (!seed) return;
    verdictGiven_ = true;
    const DiceStart start{{received_->oldDice0, received_->oldDice1}, received_->oldPointer};
    const DiceVerdict verdict = VerifyDice(*seed, received_->commitment, start, numbers_);
    if (verdict.verified()) {
        ports_.event("dice verified");
    } else if (!verdict.commitmentMatches) {
        ports_.event("dice mismatch commitment");
    } else {
        ports_.event("dice mismatch " + std::to_string(verdict.firstWrongNumber));
    }
}

void MatchChecks::HostLost() {
    if (!received_ || verdictGiven_) return;
    verdictGiven_ = true;
    ports_.event("dice unverified no-reveal");
}

// ---- Host: dice ------------------------------------------------------------------------------

void MatchChecks::Commit(platform::Random& secrets, core::RollDice& dice) {
    if (commitment_ || scripted_) return;
    if (!dice.scripted.empty()) {
        scripted_ = true;
        return;
    }
    commitment_ =
        std::make_unique<DiceCommitment>(secrets, DiceStart{dice.oldDiceNumber, dice.oldPointer});
    const DiceStart& s = commitment_->start();
    ports_.toEveryDevice(RpcDiceCommitment{commitment_->commitment(), s.oldDiceNumber[0],
                                           s.oldDiceNumber[1], s.oldPointer});
}

int MatchChecks::Draw(core::RollDice& dice) {
    int n = 0;
    if (commitment_) {
        core::RollDice& committed = commitment_->dice();
        n = committed.Number();
        dice.oldDiceNumber = committed.oldDiceNumber;
        dice.oldPointer = committed.oldPointer;
    } else {
        n = dice.Number();
    }
    // The replacement comes after the copies above, so it changes the number sent but not the
    // committed stream or the remembered numbers.
    if (tamperDice) n = tamperDice(drawn_, n);
    ++drawn_;
    return n;
}

// ---- Host: digests ---------------------------------------------------------------------------

void MatchChecks::DigestFrom(int seat, bool own, const CmdTurnDigest& digest, std::uint8_t seats) {
    if (seat < 0 || seat >= core::kColors) return;
    if (own) {
        latestOwn_ = std::max(latestOwn_, digest.turn);
    } else if ((reported_ & SeatBit(seat)) != 0 || digest.turn > latestOwn_ + kTurnsAhead ||
               digest.turn < latestOwn_ - kKeptTurns) {
        return;  // reported already, or a turn far from any the host keeps
    }
    Outstanding& turn = outstanding_[digest.turn];
    if (own) {
        turn.host = digest;
        turn.compared |= SeatBit(seat);
    } else {
        turn.devices[static_cast<std::size_t>(seat)] = digest;
    }
    if (turn.host) {
        for (int s = 0; s < core::kColors; ++s) {
            auto& theirs = turn.devices[static_cast<std::size_t>(s)];
            if (!theirs) continue;
            Compare(*turn.host, *theirs, s);
            theirs.reset();
            turn.compared |= SeatBit(s);
        }
        // Seats that left or were already reported are not waited for: seats 0b0111, compared
        // 0b0011 and reported 0b0100 leave nothing open. `turn` refers to the erased entry, so it
        // must not be used after this.
        if ((seats & ~turn.compared & ~reported_) == 0) outstanding_.erase(digest.turn);
    }
    while (!outstanding_.empty() && outstanding_.begin()->first < latestOwn_ - kKeptTurns)
        outstanding_.erase(outstanding_.begin());
}

void MatchChecks::Compare(const CmdTurnDigest& mine, const CmdTurnDigest& theirs, int seat) {
    const int piece = FirstDifferentPiece(mine, theirs);
    // Equal pieces are not enough: a difference elsewhere shows only in the hash and is reported
    // with a negative piece.
    if (mine.stateHash() == theirs.stateHash() && piece < 0) return;
    if ((reported_ & SeatBit(seat)) != 0) return;
    reported_ |= SeatBit(seat);
    ports_.toEveryDevice(RpcDesync{mine.turn, seat, piece});
}

}  // namespace skyrace::net
