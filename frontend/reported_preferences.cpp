/*
 * Writes preferences through to the underlying store and then reports each write as one text line,
 * and reads stored choices back with a range check.
 */
#include "frontend/reported_preferences.hpp"

#include <charconv>

namespace skyrace::frontend {

void ReportedPreferences::SetInt(std::string_view key, int value) {
    store_.SetInt(key, value);
    // Room for the longest int, -2147483648, which takes 11 characters; to_chars adds no
    // terminator, so the length comes from the end pointer.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Line(key, {digits, static_cast<std::size_t>(end - digits)});
}

void ReportedPreferences::SetFloat(std::string_view key, float value) {
    store_.SetFloat(key, value);
    char digits[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same float.
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    Line(key, {digits, static_cast<std::size_t>(end - digits)});
}

void ReportedPreferences::SetString(std::string_view key, std::string_view value) {
    store_.SetString(key, value);
    Line(key, value);
}

void ReportedPreferences::Line(std::string_view key, std::string_view value) {
    if (!sink_) return;
    std::string line = "pref ";
    line += key;
    line += ' ';
    line += value;
    sink_(line);
}

int ReadChoice(const platform::Preferences& prefs, std::string_view key, int max) {
    const int value = prefs.GetInt(key);
    return value >= 0 && value <= max ? value : 0;
}

}  // namespace skyrace::frontend
