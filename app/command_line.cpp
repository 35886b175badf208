/*
 * Reads and checks option values for the run modes; a refusal comes back as text, and an empty
 * string means the value is accepted.
 */
#include "app/command_line.hpp"

#include <algorithm>

namespace skyrace::app {

std::string ParseSeed(std::string_view text, std::uint64_t& seed) {
    if (ParseDecimal(text, seed)) return {};
    return "--seed must be a whole number from 0 to 18446744073709551615, got '" +
           std::string(text) + "'";
}

std::vector<std::string> SplitList(std::string_view text) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // After the last comma the length is npos - start, which substr clamps to the rest of the
        // text. For "a,b," the last round starts at 4, the text's size, and adds an empty item.
        parts.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

const CLI::Validator& NotEmpty() {
    // Static, because callers receive a reference to it.
    static const CLI::Validator kNotEmpty(
        [](std::string& value) { return value.empty() ? std::string("must not be empty") : ""; },
        "");
    return kNotEmpty;
}

std::string FirstGivenIn(const CLI::App& cli, const std::string& group,
                         std::initializer_list<std::string_view> except) {
    for (const CLI::Option* option : cli.get_options()) {
        if (option->get_group() == group && option->count() > 0 &&
            std::find(except.begin(), except.end(), option->get_name()) == except.end())
            return option->get_name();
    }
    return {};
}

}  // namespace skyrace::app
