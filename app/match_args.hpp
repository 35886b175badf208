#pragma once
// The match options on the command line, shared by `--headless` and the window's `--match`: one
// parser and one check, so both modes read a line the same way. The options belong to the group
// kMatchGroup; the modes say which of them were given.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

#include "core/match_options.hpp"

namespace skyrace::app {

/// The help group (and the group FirstGivenIn looks at) of the match options.
inline constexpr const char* kMatchGroup = "Match";

/// The match options as the command line gives them, before they are checked.
struct MatchArgs {
    std::string players = "human,ai,ai,ai";
    std::string levels = "mid,mid,mid,mid";
    std::string rule = "0";
    std::vector<std::string> sets;
    bool autoRoll = false;
    bool autoMove = false;
    bool confirm = false;
    std::string seed;
    std::string dice;
    std::string dataDir;
    std::string record;
    std::string replay;
};

/// Adds the match options to the command line; the returned record holds them once parsed.
[[nodiscard]] std::shared_ptr<MatchArgs> AddMatchOptions(CLI::App& cli);

/// Turns the command line into match options (a random seed when none is given); returns an
/// error text or "".
[[nodiscard]] std::string ToOptions(const MatchArgs& args, core::MatchOptions& options);

}  // namespace skyrace::app
