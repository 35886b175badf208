// `skyrace bench [--matches N] [--seed N]`: seeded computer-only matches in turbo mode with the
// real turn engine and scheduler. The signature changes only when the game's behaviour does.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/command_line.hpp"
#include "app/headless_match.hpp"
#include "app/mode.hpp"
#include "platform/memory_preferences.hpp"

namespace skyrace::app {

namespace {

struct BenchArgs {
    std::string matches = "1000";
    std::string seed = "1";
};

/// The options of bench match `i`: four computer colours with levels rotating through the mix.
HeadlessOptions BenchOptions(std::uint64_t seed, int i) {
    static constexpr std::array<core::AILevelType, 4> kMix = {
        core::AILevelType::Low, core::AILevelType::Mid, core::AILevelType::High,
        core::AILevelType::Mid};
    HeadlessOptions o;
    o.players.fill(core::PlayerType::AI);
    for (int c = 0; c < core::kColors; ++c)
        o.levels[c] = kMix[(c + i) % 4];
    o.seed = seed + static_cast<std::uint64_t>(i);
    return o;
}

int RunBench(const BenchArgs& a) {
    // The same readers as --headless, so both modes take and refuse the same values.
    int matches = 0;
    std::uint64_t seed = 0;
    if (!ParseDecimal(a.matches, matches) || matches <= 0) {
        std::cerr << "skyrace bench: --matches must be a whole number of at least 1\n";
        return kUsageError;
    }
    if (std::string e = ParseSeed(a.seed, seed); !e.empty()) {
        std::cerr << "skyrace bench: " << e << '\n';
        return kUsageError;
    }
    platform::MemoryPreferences prefs;
    std::uint64_t signature = 0xcbf29ce484222325ull;
    std::uint64_t frames = 0;
    std::uint64_t framesRun = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < matches; ++i) {
        HeadlessMatch match(BenchOptions(seed, i), prefs, nullptr);
        if (!match.Run()) {
            std::cerr << "skyrace bench: match " << i << " did not end\n";
            return 1;
        }
        signature = (signature ^ match.hash()) * 0x100000001b3ull;
        for (core::PlayerColor c : match.finishingOrder()) {
            signature = (signature ^ static_cast<std::uint64_t>(c)) * 0x100000001b3ull;
        }
        frames += match.frames();
        framesRun += match.framesRun();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("matches %d seconds %.3f matches_per_second %.1f\n", matches, seconds,
                matches / seconds);
    std::printf("signature %s\n", HashText(signature).c_str());
    std::printf("frames %llu stepped %llu (%.1f%% skipped)\n",
                static_cast<unsigned long long>(frames), static_cast<unsigned long long>(framesRun),
                frames ? 100.0 * static_cast<double>(frames - framesRun) / frames : 0.0);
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
    modes.push_back(Mode{"bench", [sub] { return sub->parsed(); }, [a] { return RunBench(*a); },
                         [sub] { return NameIfParsed(*sub); }});
}

}  // namespace skyrace::app
