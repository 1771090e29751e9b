/*
 * Converts between date text, microseconds since 1970 UTC and numeric times in a unit, and picks a
 * unit from spacings. parseDateTime() reads fields at fixed positions and records in a TimeForm
 * how they were written; formatDateTime() takes that form to write a moment back alike.
 * toUnitTime() and fromUnitTime() go between moments and numbers relative to an origin, and must
 * be given the same origin and unit to undo each other. SpacingTally sorts spacings into units
 * with unitClosestToOne() and keeps only the counts. Moments are held in UTC, and the offset
 * matters only when reading and writing text.
 */
#include "table/TableTime.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

#include <date/date.h>

namespace karvo::table {

namespace {

using namespace std::chrono;

constexpr std::int64_t microsPerSecond = 1'000'000;

/// `count` digits at `pos` as a number; nothing unless all are digits.
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count) {
    // Text that is too short gives nothing, so callers can ask for fixed positions before they
    // check the length.
    if (pos + count > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool at(std::string_view text, std::size_t pos, char c) { return pos < text.size() && text[pos] == c; }

/// Z, +hh:mm or -hh:mm from `pos` to the end; false when something else stands there.
bool readZone(std::string_view text, std::size_t pos, TimeForm& form, std::string& problem) {
    // Without a zone the offset stays 0, so the time is taken as UTC, and zoned stays false so
    // that none is written back.
    if (pos == text.size()) return true;
    form.zoned = true;
    if (text.substr(pos) == "Z") {
        form.zulu = true;
        return true;
    }
    const char sign = text[pos];
    auto hh = digits(text, pos + 1, 2);
    auto mm = digits(text, pos + 4, 2);
    // The length must match exactly, so anything after the minutes is refused.
    if ((sign != '+' && sign != '-') || !hh || !at(text, pos + 3, ':') || !mm ||
        pos + 6 != text.size()) {
        problem = "the time zone must be Z, +hh:mm or -hh:mm";
        return false;
    }
    if (*hh > 23 || *mm > 59) {
        problem = "the time zone offset is out of range";
        return false;
    }
    // The sign covers hours and minutes together: -05:30 gives -330.
    form.offsetMinutes = (sign == '-' ? -1 : 1) * (*hh * 60 + *mm);
    return true;
}

constexpr std::array<std::pair<TimeUnit, std::string_view>, 6> unitNames = {{
    {TimeUnit::automatic, "auto"},
    {TimeUnit::seconds, "s"},
    {TimeUnit::minutes, "min"},
    {TimeUnit::hours, "h"},
    {TimeUnit::days, "d"},
    {TimeUnit::weeks, "w"},
}};

std::int64_t power10(int n) {
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Works for 0 to 99 only; callers split larger numbers first.
void appendTwo(std::string& out, int value) {
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

std::optional<TimeUnit> timeUnitNamed(std::string_view name) {
    for (auto [unit, text] : unitNames)
        if (text == name) return unit;
    return std::nullopt;
}

std::string_view timeUnitName(TimeUnit unit) {
    for (auto [u, text] : unitNames)
        if (u == unit) return text;
    return {};
}

double unitSeconds(TimeUnit unit) {
    switch (unit) {
    case TimeUnit::seconds: return 1;
    case TimeUnit::minutes: return 60;
    case TimeUnit::hours: return 3600;
    case TimeUnit::days: return 86400;
    case TimeUnit::weeks: return 604800;
    case TimeUnit::automatic: break;
    }
    // The 0 for automatic is no usable divisor, so toUnitTime() needs a concrete unit.
    return 0;
}

std::optional<DateTime> parseDateTime(std::string_view text, std::string& problem) {
    auto year = digits(text, 0, 4);
    auto month = digits(text, 5, 2);
    auto day = digits(text, 8, 2);
    if (!year || !at(text, 4, '-') || !month || !at(text, 7, '-') || !day) {
        problem = "a date must be written YYYY-MM-DD";
        return std::nullopt;
    }
    const date::year_month_day ymd{date::year{*year}, date::month{static_cast<unsigned>(*month)},
                                   date::day{static_cast<unsigned>(*day)}};
    // ok() checks the month and the length of the month, leap years included. Year 0 is valid to
    // the date library, so it is refused separately; four digits already keep the year to 9999.
    if (*year < 1 || !ymd.ok()) {
        problem = "there is no such date";
        return std::nullopt;
    }
    DateTime result;
    TimeForm& form = result.form;
    std::int64_t micros = 0;
    // Only exactly ten characters make a bare date. A zone straight after the date fails the T or
    // blank test below.
    if (text.size() == 10) {
        form.dateOnly = true;
    } else {
        if (!at(text, 10, 'T') && !at(text, 10, ' ')) {
            problem = "a date-time must have T or a blank between the date and the time";
            return std::nullopt;
        }
        form.spaceSeparator = text[10] == ' ';
        auto hour = digits(text, 11, 2);
        auto minute = digits(text, 14, 2);
        if (!hour || !at(text, 13, ':') || !minute) {
            problem = "a time of day must be written hh:mm or hh:mm:ss";
            return std::nullopt;
        }
        std::size_t pos = 16;
        int second = 0;
        form.withSeconds = at(text, pos, ':');
        if (form.withSeconds) {
            auto s = digits(text, pos + 1, 2);
            if (!s) {
                problem = "seconds must be written with two digits";
                return std::nullopt;
            }
            second = *s;
            pos += 3;
            if (at(text, pos, '.') || at(text, pos, ',')) {
                std::int64_t fraction = 0;
                int count = 0;
                // Six digits are collected; more are accepted only if they are zeros, so no
                // precision is lost unnoticed.
                for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++count)
                    if (count < 6)
                        fraction = fraction * 10 + (text[pos] - '0');
                    else if (text[pos] != '0') {
                        problem = "fractions of a second finer than a microsecond are not supported";
                        return std::nullopt;
                    }
                if (count == 0) {
                    problem = "a decimal point in the seconds needs digits after it";
                    return std::nullopt;
                }
                form.fractionDigits = std::min(count, 6);
                // Scales the digits read to microseconds: .25 gives 25 with two digits, and four
                // more factors of ten make it 250000.
                for (int k = form.fractionDigits; k < 6; ++k) fraction *= 10;
                micros = fraction;
            }
        }
        // 24:00 is refused, and so is a leap second written as :60.
        if (*hour > 23 || *minute > 59 || second > 59) {
            problem = "there is no such time of day";
            return std::nullopt;
        }
        if (!readZone(text, pos, form, problem)) return std::nullopt;
        micros += (std::int64_t{*hour} * 3600 + *minute * 60 + second) * microsPerSecond;
        // Taking the offset away gives UTC: 10:00+02:00 becomes 08:00. The result may be negative,
        // as for 01:00+02:00, which then falls on the day before once the days are added.
        micros -= std::int64_t{form.offsetMinutes} * 60 * microsPerSecond;
    }
    const std::int64_t days = date::sys_days{ymd}.time_since_epoch().count();
    result.microseconds = days * 86400 * microsPerSecond + micros;
    return result;
}

std::string formatDateTime(std::int64_t microseconds, const TimeForm& form) {
    const std::int64_t local = microseconds + std::int64_t{form.offsetMinutes} * 60 * microsPerSecond;
    const std::int64_t perDay = 86400 * microsPerSecond;
    std::int64_t days = local / perDay;
    std::int64_t inDay = local % perDay;
    // Division rounds toward zero, so moments before 1970 need this step down: -1 microsecond
    // gives day 0 and -1, which becomes day -1 at 23:59:59.999999.
    if (inDay < 0) inDay += perDay, --days;
    const date::year_month_day ymd{date::sys_days{date::days{days}}};
    std::string out;
    out.reserve(35);
    const int year = static_cast<int>(ymd.year());
    // Two halves keep the year at four digits, so year 7 is written 0007.
    appendTwo(out, year / 100);
    appendTwo(out, year % 100);
    out += '-';
    appendTwo(out, static_cast<int>(static_cast<unsigned>(ymd.month())));
    out += '-';
    appendTwo(out, static_cast<int>(static_cast<unsigned>(ymd.day())));
    // The midnight test uses local time, after the offset of the form has been applied.
    if (form.dateOnly && inDay == 0) return out;

    const std::int64_t seconds = inDay / microsPerSecond;
    std::int64_t fraction = inDay % microsPerSecond;
    out += form.spaceSeparator ? ' ' : 'T';
    appendTwo(out, static_cast<int>(seconds / 3600));
    out += ':';
    appendTwo(out, static_cast<int>(seconds / 60 % 60));
    // Seconds and fractions the form lacks are written when the moment has them.
    // At least the digits of the form, more where the moment has them.
    int fractionDigits = form.fractionDigits;
    // Adds digits until the rest is zero. With one digit in the form and a fraction of 250000, the
    // unit 100000 leaves 50000, then 10000 leaves nothing, so two digits are written. The unit
    // reaches 1 at the latest, so there are never more than six.
    for (std::int64_t unit = 1'000'000 / power10(fractionDigits); fraction % unit != 0; unit /= 10)
        ++fractionDigits;
    // A fraction forces the seconds out as well, so a decimal point cannot follow the minutes.
    if (form.withSeconds || seconds % 60 != 0 || fraction != 0 || form.dateOnly) {
        out += ':';
        appendTwo(out, static_cast<int>(seconds % 60));
    }
    if (fractionDigits > 0) {
        char buffer[6];
        // Filled from the right to keep leading zeros: 5000 becomes 005000, and three digits of it
        // are written as .005.
        for (int k = 5; k >= 0; --k, fraction /= 10) buffer[k] = static_cast<char>('0' + fraction % 10);
        out += '.';
        out.append(buffer, static_cast<std::size_t>(fractionDigits));
    }
    if (form.zulu) {
        out += 'Z';
    } else if (form.zoned) {
        // The sign is written separately, because dividing a negative offset would give negative
        // digits.
        const int offset = std::abs(form.offsetMinutes);
        out += form.offsetMinutes < 0 ? '-' : '+';
        appendTwo(out, offset / 60);
        out += ':';
        appendTwo(out, offset % 60);
    }
    return out;
}

double toUnitTime(std::int64_t microseconds, std::int64_t origin, TimeUnit unit) {
    // The subtraction is done on integers, so it is exact; rounding comes in only with the
    // conversion and the division.
    return static_cast<double>(microseconds - origin) / (unitSeconds(unit) * microsPerSecond);
}

std::optional<std::int64_t> fromUnitTime(double time, std::int64_t origin, TimeUnit unit) {
    constexpr std::int64_t first = -62135596800LL * microsPerSecond;  // 0001-01-01
    constexpr std::int64_t end = 253402300800LL * microsPerSecond;    // 10000-01-01
    // Rounding removes the small error that the division in toUnitTime() can leave.
    const double offset = std::round(time * unitSeconds(unit) * microsPerSecond);
    // Any moment of the years 1..9999 is within 4e17 of any other.
    if (!(std::fabs(offset) < 4e17)) return std::nullopt;
    // The negated test above also turns away NaN and infinity, which must not reach this cast.
    // Within that limit the sum cannot overflow for an origin in the years 1 to 9999.
    const std::int64_t moment = origin + static_cast<std::int64_t>(offset);
    if (moment < first || moment >= end) return std::nullopt;
    return moment;
}

TimeUnit unitClosestToOne(double seconds) {
    TimeUnit best = TimeUnit::seconds;
    double bestDistance = INFINITY;
    for (TimeUnit unit :
         {TimeUnit::seconds, TimeUnit::minutes, TimeUnit::hours, TimeUnit::days, TimeUnit::weeks}) {
        // The logarithm compares ratios, not differences. Twelve hours are a factor of 12 from an
        // hour but only 2 from a day, so days win.
        const double distance = std::fabs(std::log(seconds / unitSeconds(unit)));
        if (distance < bestDistance) bestDistance = distance, best = unit;
    }
    return best;
}

// The index relies on the order of TimeUnit: seconds is 1 and goes to counts[0], weeks is 5 and
// goes to counts[4].
void SpacingTally::add(double seconds) { ++counts[static_cast<int>(unitClosestToOne(seconds)) - 1]; }

TimeUnit SpacingTally::medianUnit() const {
    std::int64_t total = 0;
    for (std::int64_t c : counts) total += c;
    // Four spacings give rank 2 and five give rank 3.
    const std::int64_t lowerMedian = (total + 1) / 2;  // its rank, from 1
    std::int64_t seen = 0;
    // Adds the counts up from the smallest unit until the rank is reached: with 3 in hours and 4
    // in days the rank is 4, hours reach 3 and days reach 7, so days is returned. With no spacings
    // the rank is 0, and the test for seen above 0 leads to the fallback.
    for (int k = 0; k < 5; ++k)
        if ((seen += counts[k]) >= lowerMedian && seen > 0) return static_cast<TimeUnit>(k + 1);
    return TimeUnit::seconds;
}

}  // namespace karvo::table
