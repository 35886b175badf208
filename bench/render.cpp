// The window's costs on the software renderer: the first frame after start, steady frames of
// the board at 1280x720 offscreen in a light and a dark theme (wall time per frame, frames per
// second, CPU of the main thread and of the whole process per frame) and resident memory; the
// game's start to the loading scene's first frame and steady frames of the main menu.
//   skyrace_bench_render [--benchmark_filter=...]
// SKYRACE_BENCH_SAMPLES (samples per pixel) and SKYRACE_BENCH_SHADOW (shadow map size, 0 for
// none) override the window's defaults, to see what each costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "app/window/board_window.hpp"
#include "platform/input.hpp"
#include "platform/memory_preferences.hpp"

namespace {

using namespace skyrace;

double Seconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double StatusMegabytes(const std::string& key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
    }
    return 0.0;
}

/// The board of `theme`, or with `menus` the app's scenes from the loading scene on (stored
/// preferences in memory: `menus` holds them).
std::unique_ptr<app::BoardWindow> OpenBoard(int theme, platform::Preferences* menus = nullptr) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    app::BoardWindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.theme = theme;
    o.hidden = true;
    o.sound = false;
    if (const char* v = std::getenv("SKYRACE_BENCH_SAMPLES")) o.multisample = std::atoi(v);
    if (const char* v = std::getenv("SKYRACE_BENCH_SHADOW")) o.shadowMapSize = std::atoi(v);
    o.menus = menus != nullptr;
    o.prefs = menus;
    o.seed = 1;
    return app::BoardWindow::Open(o);
}

// Must run first (it is registered first): the window, GL context, shaders, font, art and
// scene are made from nothing, then one frame is drawn to the end.
void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto window = OpenBoard(0);
        if (window == nullptr) {
            state.SkipWithError("no offscreen GL window");
            return;
        }
        window->Frame();
        window->renderer().Finish();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        state.counters["first_frame_ms"] = took.count();
        state.counters["rss_MB"] = StatusMegabytes("VmRSS");
    }
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game's start: the window and everything below it, then the loading scene's first frame.
void BM_StartToFirstLoadingFrame(benchmark::State& state) {
    for (auto _ : state) {
        platform::MemoryPreferences prefs;
        const auto start = std::chrono::steady_clock::now();
        auto window = OpenBoard(0, &prefs);
        if (window == nullptr) {
            state.SkipWithError("no offscreen GL window");
            return;
        }
        window->Frame();
        window->renderer().Finish();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        state.counters["first_frame_ms"] = took.count();
    }
}
BENCHMARK(BM_StartToFirstLoadingFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// Steady frames of the main menu over the demonstration board (argument: the theme).
void BM_MainMenuFrame(benchmark::State& state) {
    platform::MemoryPreferences prefs;
    prefs.SetInt("Initialization", 1);
    prefs.SetInt("Themes", static_cast<int>(state.range(0)));
    auto window = OpenBoard(0, &prefs);
    if (window == nullptr) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    platform::ScriptedInput input;
    for (int i = 0; i < 40; ++i) {
        input.BeginFrame();
        window->Step(input);
    }
    window->renderer().Finish();
    for (auto _ : state) {
        input.BeginFrame();
        window->Step(input);
        window->Present();
        window->renderer().Finish();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(window->sceneName());
}
BENCHMARK(BM_MainMenuFrame)
    ->ArgName("theme")
    ->Arg(0)
    ->Arg(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// Arguments: the theme, and whether every one of the 80 cell lights is on (dark themes).
void BM_SteadyFrame(benchmark::State& state) {
    auto window = OpenBoard(static_cast<int>(state.range(0)));
    if (window == nullptr) {
        state.SkipWithError("no offscreen GL window");
        return;
    }
    if (state.range(1) != 0) {
        for (platform::Light* l : window->scene().lights->boardLight())
            l->enabled = true;
    }
    for (int i = 0; i < 5; ++i)
        window->Frame();
    window->renderer().Finish();
    const double thread0 = Seconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = Seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (auto _ : state) {
        window->Frame();
        window->Present();
        window->renderer().Finish();
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["main_cpu_ms"] = (Seconds(CLOCK_THREAD_CPUTIME_ID) - thread0) * 1e3 / frames;
    state.counters["process_cpu_ms"] =
        (Seconds(CLOCK_PROCESS_CPUTIME_ID) - process0) * 1e3 / frames;
    state.counters["rss_MB"] = StatusMegabytes("VmRSS");
    state.counters["peak_rss_MB"] = StatusMegabytes("VmHWM");
    state.counters["draw_calls"] = window->renderer().stats().drawCalls;
    state.counters["triangles"] = window->renderer().stats().triangles;
    state.counters["lights"] = window->renderer().stats().lightsShining;
}
BENCHMARK(BM_SteadyFrame)
    ->ArgNames({"theme", "all_cell_lights"})
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({2, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
