// `skyrace tournament [--matches N] [--levels low,mid,high] [--rule N] [--seed N] [--threads N]
// [--json] [--svg FILE]`: the computer's strengths against each other (app/tournament.hpp).
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <thread>

#include "app/command_line.hpp"
#include "app/match_preferences.hpp"
#include "app/mode.hpp"
#include "app/tournament.hpp"
#include "net/unicode.hpp"

namespace skyrace::app {

namespace {

// The numbers stay text here so that ToConfig can parse them and word its own errors; the defaults
// pass through the same checks. An empty threads means all cores, an empty svg means no picture.
struct TournamentArgs {
    std::string matches = "1000";
    std::string levels = "low,mid,high";
    std::string rule = "0";
    std::string seed = "1";
    std::string threads;
    bool json = false;
    std::string svg;
};

/// The tournament's own options checked into a config; returns an error text or "".
std::string ToConfig(const TournamentArgs& a, TournamentConfig& c) {
    if (!ParseDecimal(a.matches, c.matches) || c.matches <= 0)
        return "--matches must be a whole number of at least 1";
    // Levels are appended below in the order given, and the results refer to them by that index,
    // so the list has to start empty.
    c.levels.clear();
    for (const std::string& item : SplitList(a.levels)) {
        const auto level = core::AILevelFromName(item);
        if (!level) return "--levels: unknown level '" + item + "' (low, mid, high or expert)";
        // A level paired with itself would say nothing about strength, and the config asks for
        // distinct ones: "low,mid,low" is refused at its third item.
        for (core::AILevelType seen : c.levels) {
            if (seen == *level) return "--levels: '" + item + "' is given twice";
        }
        c.levels.push_back(*level);
    }
    if (c.levels.size() < 2) return "--levels needs at least two levels";
    if (!ParseDecimal(a.rule, c.ruleSlot) || c.ruleSlot < 0 || c.ruleSlot > 3)
        return "--rule must be 0..3";
    if (std::string e = ParseSeed(a.seed, c.seed); !e.empty()) return e;
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1. This
    // default is set before --threads is looked at, because a value given there is parsed over it.
    c.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (!a.threads.empty() &&
        (!ParseDecimal(a.threads, c.threads) || c.threads < 1 || c.threads > 1024))
        return "--threads must be 1..1024";
    return {};
}

/// The progress line on standard error: matches done, rate and the time left.
class ProgressLine {
  public:
    // The rate is the average since the line was made, not since the last call: 200 of 1000
    // matches after 4 s gives 50 matches/s and 16 s left.
    void operator()(long long done, long long total) {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
        // The carriage return writes each report over the last one; the four blanks at its end
        // cover the tail of a slightly longer earlier line, and only the final report ends the
        // line.
        std::cerr << "\r" << done << "/" << total << " matches, " << std::fixed
                  << std::setprecision(0) << rate << " matches/s";
        if (rate > 0) std::cerr << ", " << static_cast<double>(total - done) / rate << " s left";
        std::cerr << "    " << (done == total ? "\n" : "") << std::flush;
    }

  private:
    // Set when the object is made and carried along when it is copied into the std::function.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Only the table goes to standard output; errors, progress and speed go to standard error, so the
// output can be piped. Bad options return kUsageError, an SVG file that cannot be written returns
// 1.
int RunTournament(const TournamentArgs& a) {
    TournamentConfig config;
    if (std::string e = ToConfig(a, config); !e.empty()) {
        std::cerr << "skyrace tournament: " << net::Escaped(e) << '\n';
        return kUsageError;
    }
    const auto prefs = OpenMatchPreferences("", config.ruleSlot >= 2);
    // The slot is only a number until here: the rule has to be in the config before PlayTournament
    // receives it.
    config.rule.LoadRule(config.ruleSlot, *prefs);
    // Checked before the matches run, so a long run does not end in a failed write.
    std::ofstream svg;
    if (!a.svg.empty()) {
        svg.open(a.svg, std::ios::binary | std::ios::trunc);
        if (!svg) {
            std::cerr << "skyrace tournament: cannot write " << net::Escaped(a.svg) << '\n';
            return 1;
        }
    }
    TournamentProgress progress;
    // Without a terminal the function stays empty, so a log file does not fill with overwritten
    // progress lines.
    if (isatty(STDERR_FILENO) != 0) progress = ProgressLine{};
    const auto start = std::chrono::steady_clock::now();
    const TournamentResult result = PlayTournament(config, progress);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (a.json) {
        WriteTournamentJson(std::cout, result);
    } else {
        WriteTournamentText(std::cout, result);
    }
    if (svg.is_open()) {
        WriteTournamentSvg(svg, result);
        // Closing flushes what is still buffered, so a full disk may show only now; the stream is
        // therefore tested after it. The table has been printed by then.
        svg.close();
        if (!svg) {
            std::cerr << "skyrace tournament: cannot write " << net::Escaped(a.svg) << '\n';
            return 1;
        }
    }
    // The speed goes to standard error: the table itself is the same on every run of the seed.
    const long long matches =
        static_cast<long long>(config.matches) * static_cast<long long>(result.pairings.size());
    // The count is per pairing times pairings: three levels make three pairings, so the default
    // 1000 matches report 3000.
    std::cerr << "skyrace tournament: " << matches << " matches in " << std::fixed
              << std::setprecision(2) << seconds << " s, " << std::setprecision(1)
              << static_cast<double>(matches) / seconds << " matches/s on " << config.threads
              << " threads\n";
    return 0;
}

}  // namespace

// CLI11 writes the parsed values into the fields after this function has returned, so the
// arguments live in a shared pointer that the run callback holds. The subcommand belongs to `cli`,
// which must outlive the use of `modes`.
void AddTournamentMode(CLI::App& cli, Modes& modes) {
    auto a = std::make_shared<TournamentArgs>();
    CLI::App* sub = cli.add_subcommand(
        "tournament", "Play every pairing of computer strengths and print their win rates");
    sub->add_option("--matches", a->matches, "Matches per pairing (default 1000)")
        ->type_name("INT")
        ->check(NotEmpty());
    sub->add_option("--levels", a->levels,
                    "Strengths to pair: low, mid, high, expert (default low,mid,high)")
        ->check(NotEmpty());
    sub->add_option("--rule", a->rule, "Rule slot 0..3 (default 0)")
        ->type_name("INT")
        ->check(NotEmpty());
    sub->add_option("--seed", a->seed, "Seed of the run (default 1)")
        ->type_name("UINT")
        ->check(NotEmpty());
    sub->add_option("--threads", a->threads, "Threads playing matches (default: all cores)")
        ->type_name("INT")
        ->check(NotEmpty());
    sub->add_flag("--json", a->json, "Print the table as JSON");
    sub->add_option("--svg", a->svg, "Also draw the table into this SVG file")
        ->type_name("FILE")
        ->check(NotEmpty());
    modes.push_back(Mode{"tournament", [sub] { return sub->parsed(); },
                         [a] { return RunTournament(*a); }, [sub] { return NameIfParsed(*sub); },
                         "skyrace tournament"});
}

}  // namespace skyrace::app
