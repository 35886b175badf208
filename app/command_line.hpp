#pragma once
// What every run mode's command line shares, so a value means the same in every mode (a seed
// given to `bench` is read exactly as one given to `--headless`) and every usage mistake ends the
// same way: a message on standard error and exit status 2.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/decimal.hpp"

namespace skyrace::app {

/// The exit status of every command-line mistake.
inline constexpr int kUsageError = 2;

/// Every mode reads its numbers with the one strict reader (see platform/decimal.hpp).
using platform::ParseDecimal;

/// Reads a `--seed` value; returns "" or the reason it is refused.
std::string ParseSeed(std::string_view text, std::uint64_t& seed);

/// Splits a comma list keeping empty items, so "a,b," has three items and the empty last one is
/// refused like any other bad item instead of vanishing.
std::vector<std::string> SplitList(std::string_view text);

/// Refuses an empty value: an empty argument is a mistake, never a way to ask for the default.
const CLI::Validator& NotEmpty();

/// The subcommand's name when the command line chose it, else "".
inline std::string NameIfParsed(const CLI::App& sub) {
    return sub.parsed() ? sub.get_name() : "";
}

/// The name of the first option of `group` (other than those in `except`) that the command line
/// gives, or "" when none is.
std::string FirstGivenIn(const CLI::App& cli, const std::string& group,
                         std::initializer_list<std::string_view> except);
inline std::string FirstGivenIn(const CLI::App& cli, const std::string& group,
                                std::string_view except = {}) {
    return FirstGivenIn(cli, group, {except});
}

}  // namespace skyrace::app
