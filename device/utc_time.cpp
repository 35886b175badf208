/*
 * Converts between whole seconds and the fixed 20-character UTC text by way of a day number and a
 * second of the day. FormatUtc clamps, splits off the days, turns them into a date with
 * CivilFromDays and pads each number with Append. ParseUtc goes the other way: it checks the
 * layout, reads the numbers with Digits, checks their ranges and joins them through DaysFromCivil.
 * The calendar code counts years from 1 March, so a leap day is the last day of its year.
 */
#include "device/utc_time.hpp"

#include <algorithm>
#include <array>

namespace skyrace::device {

namespace {

constexpr UtcSeconds kDay = 86'400;
constexpr int kFirstYear = 1970;
constexpr int kLastYear = 9999;

/// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(int y, int m, int d) {
    // January and February belong to the year before, as its months 10 and 11.
    y -= m <= 2 ? 1 : 0;
    // Rounds down for negative years too: y = -1 gives -400 / 400 = -1, where plain division would
    // give 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    // Day of the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01: era 4, year 369 of the era, doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year, month, day;
};

/// The date of day `z` after 1970-01-01.
constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    // Takes the leap days out before dividing. The last term matters on an era's final day: doe
    // 146096 gives 145999 / 365 = 399, without it 400.
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    const int d = doy - (153 * mp + 2) / 5 + 1;
    const int m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(yoe + era * 400) + (m <= 2 ? 1 : 0), m, d};
}

constexpr bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int DaysInMonth(int y, int m) {
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[static_cast<std::size_t>(m - 1)];
}

/// The number of the `count` digits at `at`, or -1 when one of them is not a digit.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        // Signs and blanks fail here as well, and -1 then falls below the lower bounds ParseUtc
        // tests.
        if (text[i] < '0' || text[i] > '9') return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

/// Writes `value` as `count` digits.
void Append(std::string& out, int value, int count) {
    std::string digits(static_cast<std::size_t>(count), '0');
    // Fills from the right, so 7 in two digits becomes "07"; a value too long for `count` would
    // lose its leading digits.
    for (int i = count - 1; i >= 0; --i, value /= 10)
        digits[static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    out += digits;
}

constexpr UtcSeconds kFirst = 0;
const UtcSeconds kLast = DaysFromCivil(kLastYear, 12, 31) * kDay + kDay - 1;

}  // namespace

std::string FormatUtc(UtcSeconds t) {
    // Clamping also keeps `t` from being negative, which the division and remainder below rely on.
    t = std::clamp(t, kFirst, kLast);
    const Civil c = CivilFromDays(t / kDay);
    const int s = static_cast<int>(t % kDay);
    std::string out;
    out.reserve(20);
    Append(out, c.year, 4);
    out += '-';
    Append(out, c.month, 2);
    out += '-';
    Append(out, c.day, 2);
    out += 'T';
    Append(out, s / 3600, 2);
    out += ':';
    Append(out, s / 60 % 60, 2);
    out += ':';
    Append(out, s % 60, 2);
    out += 'Z';
    return out;
}

std::optional<UtcSeconds> ParseUtc(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const int year = Digits(text, 0, 4);
    const int month = Digits(text, 5, 2);
    const int day = Digits(text, 8, 2);
    const int hour = Digits(text, 11, 2);
    const int minute = Digits(text, 14, 2);
    const int second = Digits(text, 17, 2);
    // The month is tested before DaysInMonth uses it as an array index.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        return std::nullopt;
    }
    return DaysFromCivil(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

}  // namespace skyrace::device
