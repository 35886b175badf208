#pragma once
// The computer's strengths measured against each other: every pairing of the chosen levels
// plays two-colour matches through the pure rules, the seats cycling through every ordered
// pair of seats so that neither seat nor play order favours a level; the matches run on a pool
// of threads, each with seeds derived from the run's seed and the match's number alone, so the
// table is the same for any number of threads. Then the win rates with Wilson intervals and an
// Elo-style rating per level (a Bradley-Terry fit) are printed as text, JSON or a picture.
#include <array>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/game_rule.hpp"
#include "core/types.hpp"

namespace skyrace::app {

/// The seats of one match of a pairing: the seat (colour) of the pairing's first level, then
/// of its second.
struct SeatPair {
    core::PlayerColor first;
    core::PlayerColor second;
};

/// Match j of every pairing plays the arrangement j mod 12: every ordered pair of two distinct
/// seats, each level on each seat against each other seat.
inline constexpr std::array<SeatPair, 12> kSeatPairs = {{{0, 1},
                                                         {1, 0},
                                                         {0, 2},
                                                         {2, 0},
                                                         {0, 3},
                                                         {3, 0},
                                                         {1, 2},
                                                         {2, 1},
                                                         {1, 3},
                                                         {3, 1},
                                                         {2, 3},
                                                         {3, 2}}};

/// The seats of match `j` of a pairing.
[[nodiscard]] inline SeatPair TournamentSeats(long long j) {
    return kSeatPairs[static_cast<std::size_t>(j % static_cast<long long>(kSeatPairs.size()))];
}

struct TournamentConfig {
    std::vector<core::AILevelType> levels;  // distinct, at least two
    int matches = 1000;                     // per pairing
    int ruleSlot = 0;
    core::RuleParameter rule = core::RuleParameter::SetA();
    std::uint64_t seed = 1;
    int threads = 1;
};

/// The seed of match `index` (pairing after pairing, match after match) of a run from `seed`;
/// the dice draw from it and the computer's choices from it xor kChoiceStream, as in every match.
[[nodiscard]] std::uint64_t TournamentMatchSeed(std::uint64_t seed, std::uint64_t index);

/// A share with its 95% interval.
struct Interval {
    double low = 0;
    double high = 0;
};

/// The Wilson score interval of `wins` out of `n` at `z` standard deviations (1.96: 95%).
[[nodiscard]] Interval WilsonInterval(long long wins, long long n, double z = 1.96);

/// Two levels' matches: levels by their index in the config.
struct PairingResult {
    int first = 0;
    int second = 0;
    long long matches = 0;
    long long firstWins = 0;
    long long secondWins = 0;
    long long unfinished = 0;  // matches that reached the order limit (none are expected)
    long long turns = 0;       // rolls after the play order, summed over the matches
};

/// An Elo-style rating with its 95% interval.
struct Rating {
    double rating = 1000;
    Interval interval{1000, 1000};
};

/// The Bradley-Terry fit of the pairings' results, in Elo points (400 per factor of ten in the
/// odds): maximum likelihood with half a win added to each side of every pairing (so a level
/// that won every match keeps a finite rating), level `anchor` fixed at 1000, intervals of 1.96
/// standard errors from the inverse of the fit's information matrix.
[[nodiscard]] std::vector<Rating> FitRatings(int levels, const std::vector<PairingResult>& pairings,
                                             int anchor);

struct TournamentResult {
    TournamentConfig config;
    std::vector<PairingResult> pairings;  // (0,1), (0,2) ... (1,2) ...
    std::vector<Rating> ratings;          // per level
    int anchor = 0;                       // Low when it plays, else the first level
};

/// Called now and then from the calling thread while matches run: matches done, in all.
using TournamentProgress = std::function<void(long long done, long long total)>;

/// Plays the tournament.
[[nodiscard]] TournamentResult PlayTournament(const TournamentConfig& config,
                                              const TournamentProgress& progress = {});

/// "low", "mid", "high", "expert".
[[nodiscard]] std::string LevelName(core::AILevelType level);

/// The table as text, as JSON, as an SVG picture (docs/computer-player.md describes them).
void WriteTournamentText(std::ostream& out, const TournamentResult& result);
void WriteTournamentJson(std::ostream& out, const TournamentResult& result);
void WriteTournamentSvg(std::ostream& out, const TournamentResult& result);

}  // namespace skyrace::app
