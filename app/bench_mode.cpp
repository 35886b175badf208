// `skyrace bench [--matches N] [--seed N] [--engine full|rules]`: seeded computer-only matches
// in turbo mode with the real turn engine and scheduler, or with the rules and the computer
// player alone. Both print the same signature, which changes only when the game's behaviour does.
#include <chrono>
#include <iomanip>
#include <iostream>
#include <memory>

#include "app/bench_signature.hpp"
#include "app/command_line.hpp"
#include "app/mode.hpp"
#include "net/unicode.hpp"

namespace skyrace::app {

namespace {

struct BenchArgs {
    std::string matches = "1000";
    std::string seed = "1";
    std::string engine = "full";
};

int RunBench(const BenchArgs& a) {
    // The same readers as --headless, so both modes take and refuse the same values.
    int matches = 0;
    std::uint64_t seed = 0;
    if (!ParseDecimal(a.matches, matches) || matches <= 0) {
        std::cerr << "skyrace bench: --matches must be a whole number of at least 1\n";
        return kUsageError;
    }
    if (std::string e = ParseSeed(a.seed, seed); !e.empty()) {
        std::cerr << "skyrace bench: " << net::Escaped(e) << '\n';
        return kUsageError;
    }
    if (a.engine != "full" && a.engine != "rules") {
        std::cerr << "skyrace bench: --engine must be full or rules: " << net::Escaped(a.engine)
                  << '\n';
        return kUsageError;
    }
    const BenchEngine engine = a.engine == "rules" ? BenchEngine::Rules : BenchEngine::Full;
    const auto start = std::chrono::steady_clock::now();
    const BenchRun run = PlayBench(matches, seed, engine);
    if (run.unfinished >= 0) {
        std::cerr << "skyrace bench: match " << run.unfinished << " did not end\n";
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Through std::cout like every mode's output, so that a failed write is reported.
    std::cout << std::fixed << std::setprecision(3) << "matches " << matches << " seconds "
              << seconds << std::setprecision(1) << " matches_per_second " << matches / seconds
              << "\nsignature " << HashText(run.signature) << '\n';
    if (engine == BenchEngine::Rules) return 0;
    std::cout << "frames " << run.frames << " stepped " << run.framesRun << " ("
              << (run.frames ? 100.0 * static_cast<double>(run.frames - run.framesRun) /
                                   static_cast<double>(run.frames)
                             : 0.0)
              << "% skipped)\n";
    return 0;
}

}  // namespace

void AddBenchMode(CLI::App& cli, Modes& modes) {
    auto a = std::make_shared<BenchArgs>();
    CLI::App* sub = cli.add_subcommand("bench", "Play seeded computer-only matches at full speed");
    sub->add_option("--matches", a->matches, "Number of matches (default 1000)")
        ->type_name("INT")
        ->check(NotEmpty());
    sub->add_option("--seed", a->seed, "Seed of the first match (default 1)")
        ->type_name("UINT")
        ->check(NotEmpty());
    sub->add_option("--engine", a->engine,
                    "full: the turn engine with scene, tasks and tweens (default); rules: the "
                    "rules and the computer player alone")
        ->type_name("full|rules")
        ->check(NotEmpty());
    modes.push_back(Mode{"bench", [sub] { return sub->parsed(); }, [a] { return RunBench(*a); },
                         [sub] { return NameIfParsed(*sub); }, "skyrace bench"});
}

}  // namespace skyrace::app
