/*
 * Every pair of configured levels plays the same number of matches, and the counts become win
 * rates, intervals and ratings, printed as text, JSON or SVG. PlayTournament numbers all matches
 * in one sequence; the number fixes the pairing, the seating and the seed, and worker threads
 * store each outcome in that match's own slot, so the result does not depend on scheduling. The
 * tally starts once the threads have joined, and FitRatings works from the tally. The writers only
 * read the finished result and compute win rates and intervals again from its counts.
 */
#include "app/tournament.hpp"

#include <atomic>
#include <chrono>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <thread>

#include "core/computer_match.hpp"
#include "core/match_options.hpp"
#include "core/roll_dice.hpp"
#include "platform/seeded_random.hpp"

namespace skyrace::app {

namespace {

/// One match's outcome: which side won (0 first level, 1 second, -1 unfinished) and its turns.
struct MatchOutcome {
    std::int8_t winner = -1;
    std::int32_t turns = 0;
};

// `j` counts within the pairing and picks the seats, while `index` counts through the whole
// tournament and picks the seed, so the same seating in two pairings is played with different
// seeds.
MatchOutcome PlayOne(const TournamentConfig& config, int first, int second, long long j,
                     std::uint64_t index) {
    const SeatPair seats = TournamentSeats(j);
    std::array<core::AILevelType, core::kColors> levels{};
    // Each seat first gets the first level, then the second player's seat is overwritten. Seats
    // left out of `inPlay` keep a level too, but the mask decides who plays: seats 0 and 2 give 1
    // | 4 = 5.
    levels.fill(config.levels[static_cast<std::size_t>(first)]);
    levels[seats.second] = config.levels[static_cast<std::size_t>(second)];
    const std::uint64_t seed = TournamentMatchSeed(config.seed, index);
    platform::SeededRandom diceRandom(seed);
    // Choices draw from a generator of their own, so the number of random choices the players make
    // cannot shift the sequence of dice rolls.
    platform::SeededRandom choiceRandom(seed ^ core::kChoiceStream);
    core::RollDice dice(diceRandom);
    const auto inPlay = static_cast<std::uint8_t>(1u << seats.first | 1u << seats.second);
    const core::ComputerMatchResult r =
        core::PlayComputerMatch(config.rule, inPlay, levels, dice, &choiceRandom);
    MatchOutcome outcome;
    // Rolls after the play order: one per turn, bonus turns included.
    outcome.turns = static_cast<std::int32_t>(r.state.diceDrawn) - r.state.sequenceLength;
    // A match that stopped without a winner keeps -1; it counts as unfinished and for neither
    // side.
    if (r.ended && r.state.winCount > 0)
        outcome.winner = r.state.winOrder[0] == seats.first ? 0 : 1;
    return outcome;
}

/// The inverse of `a` by Gauss-Jordan elimination with partial pivoting (a is small, symmetric
/// and positive definite here).
std::vector<std::vector<double>> Inverse(std::vector<std::vector<double>> a) {
    const std::size_t n = a.size();
    std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
    for (std::size_t i = 0; i < n; ++i)
        inv[i][i] = 1.0;
    for (std::size_t col = 0; col < n; ++col) {
        // The largest remaining entry of the column becomes the pivot, which keeps rounding errors
        // small. The same row swap is made in `inv`, as each step has to act on both matrices
        // alike.
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        }
        std::swap(a[col], a[pivot]);
        std::swap(inv[col], inv[pivot]);
        const double p = a[col][col];
        // A column without a usable pivot is passed over instead of divided by zero.
        if (p == 0.0) continue;
        for (std::size_t k = 0; k < n; ++k) {
            a[col][k] /= p;
            inv[col][k] /= p;
        }
        // Rows above the pivot are cleared as well as those below, so `a` ends as the identity and
        // no back substitution is needed.
        for (std::size_t r = 0; r < n; ++r) {
            if (r == col) continue;
            const double f = a[r][col];
            for (std::size_t k = 0; k < n; ++k) {
                a[r][k] -= f * a[col][k];
                inv[r][k] -= f * inv[col][k];
            }
        }
    }
    return inv;
}

// Converts a difference of natural log strengths to rating points: a level ten times as strong as
// another lies ln 10 * kEloPerNat = 400 points higher.
constexpr double kEloPerNat = 400.0 / 2.302585092994046;  // 400 / ln 10

/// A number as JSON and the text table print it: fixed decimals.
std::string Fixed(double v, int decimals) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << v;
    return s.str();
}

// Unfinished matches are left out of the divisor: 7 wins, 3 losses and 2 unfinished give 0.7.
// Without a decided match the rate is 0.
double WinRate(const PairingResult& p) {
    const long long decided = p.firstWins + p.secondWins;
    return decided > 0 ? static_cast<double>(p.firstWins) / static_cast<double>(decided) : 0.0;
}

// Here unfinished matches do count, as their turns are part of the sum.
double AverageTurns(const PairingResult& p) {
    return p.matches > 0 ? static_cast<double>(p.turns) / static_cast<double>(p.matches) : 0.0;
}

/// The win rate of level `row` against level `column` with its interval, from their pairing.
struct Cell {
    bool played = false;
    long long wins = 0;
    long long decided = 0;
};

// Each pair is stored once, under one order of its levels, so the mirrored cell takes the second
// side's wins. A level against itself has no pairing and comes back with `played` false.
Cell CellOf(const TournamentResult& t, int row, int column) {
    for (const PairingResult& p : t.pairings) {
        if (p.first == row && p.second == column)
            return {true, p.firstWins, p.firstWins + p.secondWins};
        if (p.first == column && p.second == row)
            return {true, p.secondWins, p.firstWins + p.secondWins};
    }
    return {};
}

}  // namespace

std::uint64_t TournamentMatchSeed(std::uint64_t seed, std::uint64_t index) {
    // The seed is mixed before the index goes in. With a plain seed ^ index, seed 0 at match 1 and
    // seed 1 at match 0 would both give 1, and neighbouring seeds would replay each other's
    // matches.
    return platform::SplitMix64(platform::SplitMix64(seed) ^ index);
}

Interval WilsonInterval(long long wins, long long n, double z) {
    // Without matches nothing is known about the rate, so the interval is the whole range.
    if (n <= 0) return {0.0, 1.0};
    const double nn = static_cast<double>(n);
    const double p = static_cast<double>(wins) / nn;
    const double z2 = z * z;
    // The centre is drawn from p towards one half, the more so the fewer matches there are. This
    // keeps the interval useful at the extremes: 10 wins of 10 with z = 1.96 give about 0.722 to
    // 1, where p plus or minus its standard error would have no width.
    const double centre = (p + z2 / (2 * nn)) / (1 + z2 / nn);
    const double half = z * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn)) / (1 + z2 / nn);
    // The clamps remove rounding that would put an end just outside 0..1.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

std::vector<Rating> FitRatings(int levels, const std::vector<PairingResult>& pairings, int anchor) {
    const auto n = static_cast<std::size_t>(levels);
    // wins[i][j]: i beat j, with half a win each way on every pairing that was played.
    std::vector<std::vector<double>> wins(n, std::vector<double>(n, 0.0));
    for (const PairingResult& p : pairings) {
        const auto a = static_cast<std::size_t>(p.first);
        const auto b = static_cast<std::size_t>(p.second);
        // The added half wins keep strengths finite when one side wins everything. A 10 to 0
        // result counts as 10.5 to 0.5, a strength ratio of 21 between two lone levels, or about
        // 529 points.
        wins[a][b] += static_cast<double>(p.firstWins) + 0.5;
        wins[b][a] += static_cast<double>(p.secondWins) + 0.5;
    }
    // The minorise-maximise iteration of the Bradley-Terry likelihood on strengths g.
    std::vector<double> g(n, 1.0);
    // Each step sets a strength to the level's wins divided by the sum of games / (g[i] + g[j])
    // over its opponents. New values are used at once by the levels that follow in the same round.
    // The round limit bounds the work if the change never gets small enough.
    for (int round = 0; round < 100'000; ++round) {
        double change = 0;
        for (std::size_t i = 0; i < n; ++i) {
            double won = 0;
            double weight = 0;
            for (std::size_t j = 0; j < n; ++j) {
                const double games = wins[i][j] + wins[j][i];
                if (j == i || games == 0) continue;
                won += wins[i][j];
                weight += games / (g[i] + g[j]);
            }
            // A level without any games keeps its strength, as there is nothing to divide by.
            if (weight == 0) continue;
            const double next = won / weight;
            // The change is measured as a log ratio, so the stopping test means the same for weak
            // and strong levels. `next` is above zero thanks to the half wins, so the logarithm is
            // defined.
            change = std::max(change, std::fabs(std::log(next / g[i])));
            g[i] = next;
        }
        // Only ratios of strengths affect the likelihood, so each round scales them to put the
        // anchor at 1. Its logarithm is then 0 and its rating exactly 1000.
        const double scale = g[static_cast<std::size_t>(anchor)];
        for (double& v : g)
            v /= scale;
        if (change < 1e-12) break;
    }
    // The information matrix in log strengths, without the anchor's row and column.
    std::vector<std::size_t> free;
    // The anchor is held fixed and has no uncertainty of its own. With its row and column the
    // matrix would be singular, because scaling all strengths together changes no prediction.
    for (std::size_t i = 0; i < n; ++i) {
        if (i != static_cast<std::size_t>(anchor)) free.push_back(i);
    }
    std::vector<std::vector<double>> info(free.size(), std::vector<double>(free.size(), 0.0));
    for (std::size_t a = 0; a < free.size(); ++a) {
        for (std::size_t j = 0; j < n; ++j) {
            const std::size_t i = free[a];
            const double games = wins[i][j] + wins[j][i];
            if (j == i || games == 0) continue;
            const double p = g[i] / (g[i] + g[j]);
            // A pairing tells most when both sides are equal. For two levels with 100 evenly split
            // matches, `games` is 101 with the half wins, so w = 101 * 0.25 = 25.25, which gives
            // an interval of about 68 points each way.
            const double w = games * p * (1 - p);
            info[a][a] += w;
            for (std::size_t b = 0; b < free.size(); ++b) {
                // Games against the anchor find no match here and add to the diagonal only.
                if (free[b] == j) info[a][b] -= w;
            }
        }
    }
    const auto cov = Inverse(info);
    std::vector<Rating> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i].rating = 1000 + kEloPerNat * std::log(g[i]);
    for (std::size_t a = 0; a < free.size(); ++a) {
        Rating& r = out[free[a]];
        // The diagonal of the inverse is the variance of a log strength; 1.96 standard errors make
        // the 95% interval. The clamp keeps a slightly negative rounding result out of the square
        // root. The anchor is not visited, so its interval stays as constructed.
        const double half = 1.96 * kEloPerNat * std::sqrt(std::max(0.0, cov[a][a]));
        r.interval = {r.rating - half, r.rating + half};
    }
    return out;
}

std::string LevelName(core::AILevelType level) {
    switch (level) {
        case core::AILevelType::Low:
            return "low";
        case core::AILevelType::Mid:
            return "mid";
        case core::AILevelType::High:
            return "high";
        case core::AILevelType::Expert:
            return "expert";
    }
    // Reached only by a value that is none of the named levels.
    return "?";
}

TournamentResult PlayTournament(const TournamentConfig& config,
                                const TournamentProgress& progress) {
    TournamentResult result;
    result.config = config;
    const int levels = static_cast<int>(config.levels.size());
    for (int a = 0; a < levels; ++a) {
        // Starting at a + 1 gives each pair once and no level against itself: four levels make six
        // pairings.
        for (int b = a + 1; b < levels; ++b) {
            PairingResult p;
            p.first = a;
            p.second = b;
            result.pairings.push_back(p);
        }
    }
    const long long perPairing = config.matches;
    const long long total = perPairing * static_cast<long long>(result.pairings.size());
    // All slots exist before the threads start and the vector is not resized afterwards. Each slot
    // is written by the one thread that claimed its number, so no lock is needed.
    std::vector<MatchOutcome> outcomes(static_cast<std::size_t>(total));
    std::atomic<long long> next{0};
    std::atomic<long long> done{0};
    auto work = [&] {
        // The atomic increment hands out each match number once, so fast threads simply take more
        // matches. With 1000 matches per pairing, i = 2500 is match 500 of pairing 2. If the total
        // is 0 the loop ends before the division by perPairing.
        for (long long i = next++; i < total; i = next++) {
            const PairingResult& p = result.pairings[static_cast<std::size_t>(i / perPairing)];
            outcomes[static_cast<std::size_t>(i)] =
                PlayOne(config, p.first, p.second, i % perPairing, static_cast<std::uint64_t>(i));
            ++done;
        }
    };
    std::vector<std::thread> pool;
    // At least one worker is started even if the configuration asks for none, since the calling
    // thread plays no matches itself.
    for (int t = 0; t < std::max(1, config.threads); ++t)
        pool.emplace_back(work);
    if (progress) {
        // Progress is reported from the calling thread, so the callback never runs on a worker.
        // Without a callback the joins below do the waiting.
        while (done.load() < total) {
            progress(done.load(), total);
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
    // Joining also makes the outcomes written by the workers visible to this thread, so the tally
    // must come after it.
    for (std::thread& t : pool)
        t.join();
    if (progress) progress(total, total);
    // The outcomes are added in match order, whatever thread played them.
    for (long long i = 0; i < total; ++i) {
        PairingResult& p = result.pairings[static_cast<std::size_t>(i / perPairing)];
        const MatchOutcome& o = outcomes[static_cast<std::size_t>(i)];
        ++p.matches;
        p.turns += o.turns;
        if (o.winner == 0) ++p.firstWins;
        if (o.winner == 1) ++p.secondWins;
        if (o.winner < 0) ++p.unfinished;
    }
    // The first Low level becomes the anchor; if there is none, the result keeps its initial
    // anchor.
    for (int i = 0; i < levels; ++i) {
        if (config.levels[static_cast<std::size_t>(i)] == core::AILevelType::Low) {
            result.anchor = i;
            break;
        }
    }
    result.ratings = FitRatings(levels, result.pairings, result.anchor);
    return result;
}

void WriteTournamentText(std::ostream& out, const TournamentResult& t) {
    const TournamentConfig& c = t.config;
    const auto name = [&](int i) { return LevelName(c.levels[static_cast<std::size_t>(i)]); };
    out << "tournament rule " << c.ruleSlot << " seed " << c.seed << " matches " << c.matches
        << " per pairing, seats cycling through " << kSeatPairs.size() << " arrangements\n\n";
    // The last heading's width of 11 includes its newline, so the visible column is 10 wide like
    // the rows below.
    out << std::left << std::setw(16) << "pairing" << std::right << std::setw(9) << "matches"
        << std::setw(9) << "wins" << std::setw(9) << "losses" << std::setw(10) << "win rate"
        << std::setw(18) << "95% interval" << std::setw(11) << "avg turns\n";
    for (const PairingResult& p : t.pairings) {
        const Interval w = WilsonInterval(p.firstWins, p.firstWins + p.secondWins);
        out << std::left << std::setw(16) << (name(p.first) + " v " + name(p.second)) << std::right
            << std::setw(9) << p.matches << std::setw(9) << p.firstWins << std::setw(9)
            << p.secondWins << std::setw(10) << Fixed(WinRate(p), 3) << std::setw(18)
            << (Fixed(w.low, 3) + " - " + Fixed(w.high, 3)) << std::setw(10)
            << Fixed(AverageTurns(p), 1) << '\n';
        if (p.unfinished > 0) out << "  unfinished " << p.unfinished << '\n';
    }
    out << "\nwin rate of the row against the column (95% interval)\n" << std::setw(8) << "";
    const int levels = static_cast<int>(c.levels.size());
    for (int col = 0; col < levels; ++col)
        out << std::setw(22) << name(col);
    out << '\n';
    for (int row = 0; row < levels; ++row) {
        out << std::left << std::setw(8) << name(row) << std::right;
        for (int col = 0; col < levels; ++col) {
            const Cell cell = CellOf(t, row, col);
            if (!cell.played) {
                out << std::setw(22) << "-";
                continue;
            }
            // A pairing in which no match was decided prints a rate of 0.000 with the interval
            // 0.000-1.000, which tells it apart from a level that lost everything.
            const Interval w = WilsonInterval(cell.wins, cell.decided);
            const double rate = cell.decided > 0 ? static_cast<double>(cell.wins) /
                                                       static_cast<double>(cell.decided)
                                                 : 0.0;
            out << std::setw(22)
                << (Fixed(rate, 3) + " (" + Fixed(w.low, 3) + "-" + Fixed(w.high, 3) + ")");
        }
        out << '\n';
    }
    out << "\nrating (Bradley-Terry fit, " << name(t.anchor) << " = 1000, 95% interval)\n";
    for (int i = 0; i < levels; ++i) {
        const Rating& r = t.ratings[static_cast<std::size_t>(i)];
        out << std::left << std::setw(8) << name(i) << std::right << std::setw(7)
            << Fixed(r.rating, 0);
        // The anchor's rating is set, not estimated, so no interval is printed for it.
        if (i == t.anchor) {
            out << "  (anchor)\n";
        } else {
            out << "  " << Fixed(r.interval.low, 0) << " - " << Fixed(r.interval.high, 0) << '\n';
        }
    }
}

void WriteTournamentJson(std::ostream& out, const TournamentResult& t) {
    const TournamentConfig& c = t.config;
    const auto name = [&](int i) { return LevelName(c.levels[static_cast<std::size_t>(i)]); };
    out << "{\"rule\":" << c.ruleSlot << ",\"seed\":" << c.seed
        << ",\"matchesPerPairing\":" << c.matches << ",\"seatArrangements\":" << kSeatPairs.size()
        << ",\"levels\":[";
    // The names are plain words from LevelName, or "?", so they go between the quotes without
    // escaping.
    for (std::size_t i = 0; i < c.levels.size(); ++i)
        out << (i ? "," : "") << '"' << name(static_cast<int>(i)) << '"';
    out << "],\"pairings\":[";
    for (std::size_t k = 0; k < t.pairings.size(); ++k) {
        const PairingResult& p = t.pairings[k];
        const Interval w = WilsonInterval(p.firstWins, p.firstWins + p.secondWins);
        out << (k ? "," : "") << "{\"first\":\"" << name(p.first) << "\",\"second\":\""
            << name(p.second) << "\",\"matches\":" << p.matches << ",\"firstWins\":" << p.firstWins
            << ",\"secondWins\":" << p.secondWins << ",\"unfinished\":" << p.unfinished
            << ",\"firstWinRate\":" << Fixed(WinRate(p), 4) << ",\"interval\":[" << Fixed(w.low, 4)
            << ',' << Fixed(w.high, 4) << "],\"averageTurns\":" << Fixed(AverageTurns(p), 2) << '}';
    }
    out << "],\"anchor\":\"" << name(t.anchor) << "\",\"ratings\":[";
    for (std::size_t i = 0; i < t.ratings.size(); ++i) {
        const Rating& r = t.ratings[i];
        out << (i ? "," : "") << "{\"level\":\"" << name(static_cast<int>(i))
            << "\",\"rating\":" << Fixed(r.rating, 1) << ",\"interval\":["
            << Fixed(r.interval.low, 1) << ',' << Fixed(r.interval.high, 1) << "]}";
    }
    out << "]}\n";
}

void WriteTournamentSvg(std::ostream& out, const TournamentResult& t) {
    const TournamentConfig& c = t.config;
    const int levels = static_cast<int>(c.levels.size());
    const auto name = [&](int i) { return LevelName(c.levels[static_cast<std::size_t>(i)]); };
    constexpr int kCell = 90;
    constexpr int kLeft = 80;
    constexpr int kTop = 70;
    // The matrix stands on the left and the rating chart on the right, both growing with the
    // number of levels. Four levels give matrix = 440, chartLeft = 500, width = 900 and height =
    // 70 + 360 + 40 = 470.
    const int matrix = kLeft + levels * kCell;
    const int chartLeft = matrix + 60;
    constexpr int kChartWidth = 360;
    const int width = chartLeft + kChartWidth + 40;
    const int height = kTop + std::max(levels * kCell, levels * 40 + 60) + 40;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << ' ' << height
        << "\" font-family=\"sans-serif\" font-size=\"13\">\n"
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        << "<text x=\"10\" y=\"22\" font-size=\"15\">rule " << c.ruleSlot << ", seed " << c.seed
        << ", " << c.matches << " matches per pairing</text>\n"
        << "<text x=\"" << kLeft << "\" y=\"" << kTop - 30
        << "\">win rate of the row against the column</text>\n";
    for (int i = 0; i < levels; ++i) {
        out << "<text x=\"" << kLeft + i * kCell + kCell / 2 << "\" y=\"" << kTop - 8
            << "\" text-anchor=\"middle\">" << name(i) << "</text>\n"
            << "<text x=\"" << kLeft - 8 << "\" y=\"" << kTop + i * kCell + kCell / 2 + 4
            << "\" text-anchor=\"end\">" << name(i) << "</text>\n";
    }
    for (int row = 0; row < levels; ++row) {
        for (int col = 0; col < levels; ++col) {
            const int x = kLeft + col * kCell;
            const int y = kTop + row * kCell;
            const Cell cell = CellOf(t, row, col);
            // Grey stays for the diagonal and for pairings without a decided match, so neither is
            // taken for an even result.
            std::string fill = "#eeeeee";
            double rate = 0;
            if (cell.played && cell.decided > 0) {
                rate = static_cast<double>(cell.wins) / static_cast<double>(cell.decided);
                // Red below one half, blue above, white at one half.
                const int shade = static_cast<int>(255 * (1 - std::fabs(rate - 0.5) * 2));
                std::ostringstream f;
                f << "rgb(" << (rate < 0.5 ? 255 : shade) << ',' << shade << ','
                  << (rate < 0.5 ? shade : 255) << ')';
                fill = f.str();
            }
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << kCell << "\" height=\""
                << kCell << "\" fill=\"" << fill << "\" stroke=\"#888888\"/>\n";
            if (!cell.played) continue;
            const Interval w = WilsonInterval(cell.wins, cell.decided);
            out << "<text x=\"" << x + kCell / 2 << "\" y=\"" << y + kCell / 2
                << "\" text-anchor=\"middle\" font-size=\"16\">" << Fixed(rate, 3) << "</text>\n"
                << "<text x=\"" << x + kCell / 2 << "\" y=\"" << y + kCell / 2 + 18
                << "\" text-anchor=\"middle\" font-size=\"11\">" << Fixed(w.low, 3) << "&#8211;"
                << Fixed(w.high, 3) << "</text>\n";
        }
    }
    // The ratings: a dot per level with its interval as a bar, on a common scale.
    double lo = 1000;
    // Both ends start at 1000, so the anchor's rating is on the scale whatever the other intervals
    // are.
    double hi = 1000;
    for (const Rating& r : t.ratings) {
        lo = std::min(lo, r.interval.low);
        hi = std::max(hi, r.interval.high);
    }
    // The margin keeps bars off the chart's edges, and it makes hi - lo at least 40, so xOf cannot
    // divide by zero.
    lo -= 20;
    hi += 20;
    const auto xOf = [&](double v) {
        // With lo = 900 and hi = 1300, a rating of 1000 lies a quarter of the way along, 90 pixels
        // right of chartLeft.
        return chartLeft + static_cast<int>((v - lo) / (hi - lo) * kChartWidth);
    };
    out << "<text x=\"" << chartLeft << "\" y=\"" << kTop - 30 << "\">rating (" << name(t.anchor)
        << " = 1000), 95% interval</text>\n"
        << "<line x1=\"" << chartLeft << "\" y1=\"" << kTop + levels * 40 << "\" x2=\""
        << chartLeft + kChartWidth << "\" y2=\"" << kTop + levels * 40
        << "\" stroke=\"#000000\"/>\n";
    for (int i = 0; i < levels; ++i) {
        const Rating& r = t.ratings[static_cast<std::size_t>(i)];
        const int y = kTop + i * 40 + 20;
        out << "<text x=\"" << chartLeft - 8 << "\" y=\"" << y + 4 << "\" text-anchor=\"end\">"
            << name(i) << "</text>\n"
            << "<line x1=\"" << xOf(r.interval.low) << "\" y1=\"" << y << "\" x2=\""
            << xOf(r.interval.high) << "\" y2=\"" << y
            << "\" stroke=\"#3366cc\" stroke-width=\"3\"/>\n"
            << "<circle cx=\"" << xOf(r.rating) << "\" cy=\"" << y
            << "\" r=\"5\" fill=\"#3366cc\"/>\n"
            << "<text x=\"" << xOf(r.interval.high) + 8 << "\" y=\"" << y + 4 << "\">"
            << Fixed(r.rating, 0) << "</text>\n";
    }
    // Taking the margin off again labels the real ends of the data rather than the padded ends of
    // the axis.
    for (double v : {lo + 20, hi - 20}) {
        out << "<text x=\"" << xOf(v) << "\" y=\"" << kTop + levels * 40 + 16
            << "\" text-anchor=\"middle\" font-size=\"11\">" << Fixed(v, 0) << "</text>\n";
    }
    out << "</svg>\n";
}

}  // namespace skyrace::app
