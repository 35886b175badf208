#pragma once
// `skyrace --headless --host` and `--headless --join`: one device of a network match without a
// display, on the desktop network (docs/network.md has the lines and exit statuses).
#include "app/headless_match.hpp"
#include "app/network_args.hpp"
#include "platform/preferences.hpp"

namespace skyrace::app {

/// Exit statuses of a network match beside 0 (game over) and 1 (given up: "Timeout", or the
/// host could not listen).
inline constexpr int kLostHostStatus = 4;
inline constexpr int kRoomFullStatus = 5;

/// What the run prints and how it is paced.
struct NetworkRunOptions {
    bool board = false;  // the final board before the hash line
    double speed = 0;    // 0: unpaced
};

/// Hosts or joins as `network` says and plays the match to its end; `options` are the host's
/// match options (a joined device plays the host's). Returns the exit status.
[[nodiscard]] int RunNetworkMatch(const NetworkOptions& network, const HeadlessOptions& options,
                                  const platform::Preferences& prefs, const NetworkRunOptions& run);

}  // namespace skyrace::app
