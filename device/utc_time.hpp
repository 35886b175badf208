#pragma once
// UTC times as the device bridge stores them: whole seconds since 1970-01-01T00:00:00Z, written
// as "YYYY-MM-DDTHH:MM:SSZ". Reading is strict: anything else (another length or separator, a
// month 13, a 31 April, a leap second, a year outside 1970..9999) is unreadable, never a guess.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skyrace::device {

/// Seconds since 1970-01-01T00:00:00Z.
using UtcSeconds = std::int64_t;

/// The text form of `t` (clamped to the years 1970..9999).
[[nodiscard]] std::string FormatUtc(UtcSeconds t);
/// The time `text` names, or nothing when it is not exactly in the form FormatUtc writes.
[[nodiscard]] std::optional<UtcSeconds> ParseUtc(std::string_view text);

}  // namespace skyrace::device
