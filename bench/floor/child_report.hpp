#pragma once
// What a measured child process of BM_ProcessStart (render.cpp) prints on standard output: the
// moment its first frame was finished, on the clock every process shares, and its resident
// memory at the end. The parent reads both lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace skyrace::bench {

/// `first_frame_ns N`: CLOCK_MONOTONIC now, in nanoseconds.
inline void ReportFirstFrame() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::printf("first_frame_ns %lld\n", static_cast<long long>(t.tv_sec) * 1000000000LL +
                                             static_cast<long long>(t.tv_nsec));
    std::fflush(stdout);
}

/// `rss_kb N hwm_kb M`: VmRSS and VmHWM of /proc/self/status.
inline void ReportMemory() {
    long rss = 0, hwm = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            if (std::strncmp(line, "VmRSS:", 6) == 0) rss = std::atol(line + 6);
            if (std::strncmp(line, "VmHWM:", 6) == 0) hwm = std::atol(line + 6);
        }
        std::fclose(f);
    }
    std::printf("rss_kb %ld hwm_kb %ld\n", rss, hwm);
    std::fflush(stdout);
}

}  // namespace skyrace::bench
