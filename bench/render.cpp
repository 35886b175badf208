// The window's costs on the software renderer: the first frame after start, steady frames of
// the board at 1280x720 offscreen in a light and a dark theme (wall time per frame, frames per
// second, CPU of the main thread and of the whole process per frame) and resident memory; the
// game's start to the loading scene's first frame and steady frames of the main menu; and
// process start to the first frame and resident memory of a running window side by side with
// the floor, a program that draws one triangle (skyrace_bench_floor).
//   skyrace_bench_render [--benchmark_filter=...]
// SKYRACE_BENCH_SAMPLES (samples per pixel) and SKYRACE_BENCH_SHADOW (shadow map size, 0 for
// none) override the window's defaults, to see what each costs. BM_ProcessStart runs under
// SDL_VIDEODRIVER, or X11 when DISPLAY is set (xvfb-run for a virtual X server), or offscreen;
// SKYRACE_BENCH_ROUNDS sets its number of rounds.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/window/board_window.hpp"
#include "bench/floor/child_report.hpp"
#include "platform/input.hpp"
#include "platform/memory_preferences.hpp"

extern char** environ;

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

/// The board of `theme` at 1280x720 offscreen, without sound, or with `menus` the app's scenes
/// from the loading scene on (stored preferences in memory: `menus` holds them);
/// `likeTheWindow` opens it as `skyrace` does (shown, with sound) under the video driver the
/// environment chooses.
std::unique_ptr<app::BoardWindow> OpenBoard(int theme, platform::Preferences* menus = nullptr,
                                            bool likeTheWindow = false) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    app::BoardWindowOptions o;
    o.width = 1280;
    o.height = 720;
    o.theme = theme;
    o.hidden = !likeTheWindow;
    o.sound = likeTheWindow;
    if (const char* v = std::getenv("SKYRACE_BENCH_SAMPLES")) o.multisample = std::atoi(v);
    if (const char* v = std::getenv("SKYRACE_BENCH_SHADOW")) o.shadowMapSize = std::atoi(v);
    o.menus = menus != nullptr;
    o.prefs = menus;
    o.seed = 1;
    return app::BoardWindow::Open(o);
}

// Must run first (it is registered first): the window, GL context, shaders, font, art and
// scene are made from nothing, then one frame is drawn to the end.
/// Opens the window (with `menus`: the app's scenes) and finishes its first frame: the time
/// that took, or a negative number when no window opened.
double MillisecondsToFirstFrame(platform::Preferences* menus) {
    const auto start = std::chrono::steady_clock::now();
    auto window = OpenBoard(0, menus);
    if (window == nullptr) return -1.0;
    window->Frame();
    window->renderer().Finish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        const double took = MillisecondsToFirstFrame(nullptr);
        if (took < 0.0) {
            state.SkipWithError("no offscreen GL window");
            return;
        }
        state.counters["first_frame_ms"] = took;
        state.counters["rss_MB"] = StatusMegabytes("VmRSS");
    }
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// The game's start: the window and everything below it, then the loading scene's first frame.
void BM_StartToFirstLoadingFrame(benchmark::State& state) {
    for (auto _ : state) {
        platform::MemoryPreferences prefs;
        const double took = MillisecondsToFirstFrame(&prefs);
        if (took < 0.0) {
            state.SkipWithError("no offscreen GL window");
            return;
        }
        state.counters["first_frame_ms"] = took;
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

/// Frames each measured process draws before it reports its memory: a running window.
constexpr int kChildFrames = 90;

/// The board window as `skyrace` opens it (shown, with sound), one frame, then kChildFrames
/// frames, each shown and finished: the measured child of BM_ProcessStart.
int RunBoardChild() {
    auto window = OpenBoard(0, nullptr, true);
    if (window == nullptr) return 1;
    for (int f = 0; f < kChildFrames; ++f) {
        window->Frame();
        window->Present();
        window->renderer().Finish();
        if (f == 0) bench::ReportFirstFrame();
    }
    bench::ReportMemory();
    return 0;
}

/// What one measured process reported.
struct ChildRun {
    double startMs = 0.0;  // from just before it was started to its first finished frame
    double rssMb = 0.0, hwmMb = 0.0;
    bool ok = false;
};

/// Starts `argv` with its standard output on a pipe and reads its report lines.
ChildRun RunChild(std::vector<std::string> args) {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return run;
    }
    std::FILE* out = fdopen(fds[0], "r");
    long long firstNs = 0;
    long rss = 0, hwm = 0;
    bool sawFirst = false, sawMemory = false;
    char line[256];
    while (out != nullptr && std::fgets(line, sizeof line, out) != nullptr) {
        sawFirst |= std::sscanf(line, "first_frame_ns %lld", &firstNs) == 1;
        sawMemory |= std::sscanf(line, "rss_kb %ld hwm_kb %ld", &rss, &hwm) == 2;
    }
    if (out != nullptr) std::fclose(out);
    int status = 0;
    waitpid(pid, &status, 0);
    const long long startNs = static_cast<long long>(t0.tv_sec) * 1000000000LL + t0.tv_nsec;
    run.startMs = static_cast<double>(firstNs - startNs) * 1e-6;
    run.rssMb = static_cast<double>(rss) / 1024.0;
    run.hwmMb = static_cast<double>(hwm) / 1024.0;
    run.ok = sawFirst && sawMemory && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

/// This program's own path and the floor's beside it.
std::string SelfPath() {
    std::array<char, 4096> buf{};
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    return n > 0 ? std::string(buf.data(), static_cast<std::size_t>(n)) : std::string();
}

// Process start to the first finished frame and resident memory after kChildFrames frames of the
// board window (this program started again as `--board-child`) and of the floor, one after the
// other in each round under the same video driver; medians over the rounds, and their ratios.
void BM_ProcessStart(benchmark::State& state) {
    const std::string self = SelfPath();
    const std::string floor = self.substr(0, self.rfind('/') + 1) + "skyrace_bench_floor";
    const char* roundsSetting = std::getenv("SKYRACE_BENCH_ROUNDS");
    const int rounds = std::max(roundsSetting != nullptr ? std::atoi(roundsSetting) : 5, 1);
    // Both children get the same driver: X11 when there is a display, offscreen otherwise.
    if (std::getenv("SDL_VIDEODRIVER") == nullptr)
        setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") != nullptr ? "x11" : "offscreen", 1);
    for (auto _ : state) {
        std::vector<double> start, rss, hwm, floorStart, floorRss, floorHwm;
        for (int i = 0; i < rounds; ++i) {
            const ChildRun f = RunChild({floor, std::to_string(kChildFrames)});
            const ChildRun b = RunChild({self, "--board-child"});
            if (!f.ok || !b.ok) {
                state.SkipWithError(!f.ok ? "the floor program failed" : "the board child failed");
                return;
            }
            floorStart.push_back(f.startMs);
            floorRss.push_back(f.rssMb);
            floorHwm.push_back(f.hwmMb);
            start.push_back(b.startMs);
            rss.push_back(b.rssMb);
            hwm.push_back(b.hwmMb);
        }
        state.counters["start_ms"] = Median(start);
        state.counters["floor_start_ms"] = Median(floorStart);
        state.counters["start_ratio"] = Median(start) / Median(floorStart);
        state.counters["rss_MB"] = Median(rss);
        state.counters["floor_rss_MB"] = Median(floorRss);
        state.counters["rss_ratio"] = Median(rss) / Median(floorRss);
        state.counters["peak_rss_MB"] = Median(hwm);
        state.counters["floor_peak_rss_MB"] = Median(floorHwm);
    }
}
BENCHMARK(BM_ProcessStart)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--board-child") == 0) return RunBoardChild();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
