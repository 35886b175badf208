#pragma once
// One network match of copies of the skyrace program on loopback: the host on a free port, the
// others joining it one after another, and the lines of their outputs that every device shares.
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/scratch_dir.hpp"

namespace skyrace::test_support {

/// How long a whole match may take here (they take a few seconds).
constexpr double kMatchSeconds = 60;

/// The lines of an output that are the same on every device: all but the `net ` lines.
inline std::vector<std::string> MatchLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("net ", 0) != 0) lines.push_back(line);
    }
    return lines;
}

inline bool HasLine(const std::string& output, const std::string& wanted) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line == wanted) return true;
    }
    return false;
}

/// The event lines of an output so far that are not `net ` lines.
inline std::size_t MatchLineCount(const ChildProcess& device) {
    return MatchLines(device.output()).size();
}

/// One match of copies of the program: device 0 hosts on a free port with `hostArgs`, the
/// others join it one after another, so that device d takes seat d.
class ProcessMatch {
  public:
    ProcessMatch(const ScratchDir& dir, int devices, std::vector<std::string> hostArgs,
                 const std::vector<std::string>& joinArgs = {})
        : dir_(dir) {
        std::vector<std::string> args{"--headless", "--host", "--port", "0"};
        args.insert(args.end(), hostArgs.begin(), hostArgs.end());
        Start(args);
        const std::string listening = devices_[0]->AwaitLine("net listening ", 10);
        port = listening.empty() ? "" : listening.substr(std::string("net listening ").size());
        for (int d = 1; d < devices && !port.empty(); ++d)
            Join(joinArgs);
    }

    /// One more device joins (it waits for its seat).
    ChildProcess& Join(const std::vector<std::string>& joinArgs = {}) {
        std::vector<std::string> args{"--headless", "--join", "127.0.0.1", "--port", port};
        args.insert(args.end(), joinArgs.begin(), joinArgs.end());
        ChildProcess& device = Start(args);
        (void)device.AwaitLine("net seat ", 10);
        return device;
    }

    ChildProcess& Start(const std::vector<std::string>& args) {
        const std::string out = (dir_ / ("device" + std::to_string(devices_.size()))).string();
        devices_.push_back(std::make_unique<ChildProcess>(SKYRACE_BINARY, args, out));
        return *devices_.back();
    }

    ChildProcess& operator[](std::size_t d) { return *devices_[d]; }
    [[nodiscard]] std::size_t size() const { return devices_.size(); }

    /// Waits until the host has printed `lines` match lines (mid-match), false if it ended first.
    bool AwaitMatchLines(std::size_t lines) {
        for (int i = 0; i < 3000; ++i) {
            if (MatchLineCount(*devices_[0]) >= lines) return devices_[0]->running();
            if (!devices_[0]->running()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    std::string port;

  private:
    const ScratchDir& dir_;
    std::vector<std::unique_ptr<ChildProcess>> devices_;
};

}  // namespace skyrace::test_support
