#pragma once
// The one reader of decimal numbers typed by people (the command line, the scenario console,
// the wire tools), so that every place takes and refuses the same texts.
#include <charconv>
#include <cmath>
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

/// Reads a decimal fraction without sign: digits, then optionally a point and more digits
/// ("8", "0.5", "1.25"). Refuses what std::from_chars alone would take or what reads as another
/// number: signs, spaces, exponents, "inf" and "nan", and a point without digits on both sides
/// (".5", "5.").
[[nodiscard]] inline bool ParseDecimalFraction(std::string_view text, double& value) {
    std::size_t digits = 0;
    std::size_t point = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            ++digits;
        } else if (text[i] == '.' && point == std::string_view::npos) {
            point = i;
        } else {
            return false;
        }
    }
    if (digits == 0 || point == 0 || point + 1 == text.size()) return false;
    double read = 0;
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), read, std::chars_format::fixed);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(read)) {
        return false;
    }
    value = read;
    return true;
}

}  // namespace skyrace::platform
