#pragma once
// The one reader of whole decimal numbers typed by people (the command line, the scenario
// console, the wire tools), so that every place takes and refuses the same texts.
#include <charconv>
#include <string_view>
#include <system_error>

namespace skyrace::platform {

/// Reads a whole decimal number: digits only, with a leading '-' only for signed types and only
/// before a value other than zero ("-0" is refused as "+0" is), and no spaces, '+', base
/// prefixes or overflow. std::from_chars alone takes "-0", CLI11's own conversion all of those.
template <class T>
[[nodiscard]] bool ParseDecimal(std::string_view text, T& value) {
    T read{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return false;
    if (text.front() == '-' && read == 0) return false;
    value = read;
    return true;
}

}  // namespace skyrace::platform
