// Frames of a running match on the software renderer at 1280x720 offscreen, in every theme: four
// computers play (the HUD shows their turns and messages), the die keeps spinning and a capture
// burst with its beam fires every 20 frames. Reports frames per second (against 60) and CPU of
// the main thread per frame.
//   skyrace_bench_match_frame [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>

#include "app/window/board_window.hpp"
#include "platform/memory_preferences.hpp"

namespace {

using namespace skyrace;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// Keeps the die spinning and fires a capture's burst and beam every 20 frames.
void Animate(presentation::MatchScene& match, int frame) {
    if (!match.dice.rolling()) match.dice.Roll();
    if (frame % 20 != 0) return;
    const core::BoardInfo& board = match.match().board.board;
    const int cell = (frame / 20) % 52;
    const glm::vec3 at = board.roads[cell].node->WorldPosition();
    const glm::vec3 from = board.roads[(cell + 13) % 52].node->WorldPosition();
    match.effects.SpawnFire(at);
    match.effects.FireLaser(from, at, 0.6f);
}

void BM_MatchFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    core::MatchOptions options;
    options.players.fill(core::PlayerType::AI);
    options.seed = 1;
    platform::MemoryPreferences prefs;
    app::BoardWindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.theme = static_cast<int>(state.range(0));
    o.hidden = true;
    o.sound = false;
    o.match = &options;
    o.prefs = &prefs;
    auto window = app::BoardWindow::Open(o);
    if (window == nullptr || window->match() == nullptr) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    presentation::MatchScene& match = *window->match();
    // Past the opening camera move, into the computers' turns.
    int frame = 0;
    for (; frame < 150; ++frame) {
        Animate(match, frame);
        window->Frame();
    }
    window->renderer().Finish();
    const double thread0 = ThreadSeconds();
    for (auto _ : state) {
        Animate(match, frame++);
        window->Frame();
        window->Present();
        window->renderer().Finish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["main_cpu_ms"] = (ThreadSeconds() - thread0) * 1e3 / frames;
    state.counters["draw_calls"] = window->renderer().stats().drawCalls;
    state.counters["game_over"] = match.over() ? 1 : 0;
}
BENCHMARK(BM_MatchFrame)
    ->ArgName("theme")
    ->DenseRange(0, 3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
