#pragma once
// Times of a table: numbers, or ISO 8601 dates and date-times, which become
// numbers in a time unit counted from the series' first time and go back to
// text in the form they came in.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karvo::table {

enum class TimeUnit { automatic, seconds, minutes, hours, days, weeks };

/// "auto", "s", "min", "h", "d", "w"; nothing for any other text.
std::optional<TimeUnit> timeUnitNamed(std::string_view name);
std::string_view timeUnitName(TimeUnit unit);
/// Seconds in one unit (automatic has none: 0).
double unitSeconds(TimeUnit unit);

/// How a date-time was written, so that times go back to text alike.
struct TimeForm {
    bool dateOnly = false;        // 2026-03-01
    bool withSeconds = true;      // hh:mm:ss rather than hh:mm
    int fractionDigits = 0;       // 0..6
    bool spaceSeparator = false;  // a space instead of T
    bool zoned = false;           // Z or an offset was given
    int offsetMinutes = 0;        // written back in this offset (0 with Z)
    bool zulu = false;            // Z rather than +00:00
};

/// A parsed date-time: microseconds since 1970-01-01T00:00:00 UTC.
struct DateTime {
    std::int64_t microseconds = 0;
    TimeForm form;
};

/// An ISO 8601 date or date-time (YYYY-MM-DD, then T or a blank and hh:mm,
/// hh:mm:ss or hh:mm:ss.ffffff (a microsecond at finest), then Z, +hh:mm, -hh:mm or nothing). Checks
/// the calendar (2026-02-30 is no date) and the clock (24:00:01 is no
/// time). Years 1..9999. Nothing when the text is not one; `problem` says why.
std::optional<DateTime> parseDateTime(std::string_view text, std::string& problem);

/// Text of a moment in `form` (the offset of the form applied). A date-only
/// form whose moment is not at midnight is written as a date-time.
std::string formatDateTime(std::int64_t microseconds, const TimeForm& form);

/// Numeric time of a moment: (moment - origin) in `unit`.
double toUnitTime(std::int64_t microseconds, std::int64_t origin, TimeUnit unit);
/// The moment of a numeric time, rounded to the microsecond; nothing when out
/// of the years 1..9999.
std::optional<std::int64_t> fromUnitTime(double time, std::int64_t origin, TimeUnit unit);

/// The unit in which a spacing of `seconds` is closest to 1 (by ratio).
TimeUnit unitClosestToOne(double seconds);

/// The unit closest to 1 for the median of many spacings. The choice is
/// monotone in the spacing, so counting spacings per unit finds the unit of
/// the (lower) median exactly without keeping the spacings.
struct SpacingTally {
    std::int64_t counts[5] = {};
    void add(double seconds);
    /// Seconds when nothing was added.
    TimeUnit medianUnit() const;
};

}  // namespace karvo::table
