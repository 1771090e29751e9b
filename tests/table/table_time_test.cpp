/*
 * Pins down how date text turns into microseconds since 1970 UTC and back, and how a time unit is
 * picked from the spacing of a series. Parsing is checked first, by value and by refusal. Later
 * tests then use it to build moments, which they send through formatting and through numeric unit
 * times.
 */
#include <gtest/gtest.h>

#include <string>

#include "table/TableTime.h"

using namespace karvo::table;

namespace {

constexpr std::int64_t second = 1'000'000;

// A failed parse is recorded with its problem text but doesn't stop the test; the caller carries
// on with 0, the same value as 1970-01-01.
std::int64_t moment(const std::string& text) {
    std::string problem;
    auto parsed = parseDateTime(text, problem);
    EXPECT_TRUE(parsed) << text << ": " << problem;
    return parsed ? parsed->microseconds : 0;
}

}  // namespace

TEST(table_time, iso_dates_and_date_times_become_utc_moments) {
    // Text without an offset is read as UTC, and an offset is subtracted: 10:15:30+02:00 and
    // 03:45:30-04:30 both give 08:15:30. Moments before 1970 are negative.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"1970-01-01", 0},
        {"1970-01-02", 86400 * second},
        {"1969-12-31T23:59:59", -second},
        {"2026-03-01T08:15:30", 1772352930 * second},
        {"2026-03-01 08:15:30", 1772352930 * second},
        {"2026-03-01T08:15", 1772352900 * second},
        {"2026-03-01T08:15:30.25", 1772352930 * second + 250000},
        {"2026-03-01T08:15:30,000001Z", 1772352930 * second + 1},
        {"2026-03-01T10:15:30+02:00", 1772352930 * second},
        {"2026-03-01T03:45:30-04:30", 1772352930 * second},
        {"2024-02-29", 1709164800 * second},
        {"0001-01-01", -62135596800 * second},
        {"9999-12-31T23:59:59.999999", 253402300799 * second + 999999},
    };
    for (auto [text, expected] : cases) EXPECT_EQ(moment(text), expected) << text;
}

TEST(table_time, impossible_dates_and_clock_times_are_refused) {
    for (const char* text :
         {"2026-02-30", "2025-02-29", "2026-13-01", "2026-00-10", "0000-01-01", "2026-03-01T24:00:01",
          "2026-03-01T24:00", "2026-03-01T12:60", "2026-03-01T12:00:60", "2026-3-1", "2026-03-01T",
          "2026-03-01X12:00", "2026-03-01T12:00:00.", "2026-03-01T12:00:00+25:00",
          "2026-03-01T12:00:00+0200", "2026-03-01T12:00:00.1234567", "2026-03-01T12:00:00 Z",
          "2026-03-01\x01"}) {
        // Declared inside the loop so that a message left by an earlier text can't satisfy the
        // check that this refusal explains itself.
        std::string problem;
        EXPECT_FALSE(parseDateTime(text, problem)) << text;
        EXPECT_FALSE(problem.empty()) << text;
    }
    // Digits beyond the microsecond are fine when they are zeros.
    EXPECT_EQ(moment("1970-01-01T00:00:00.000001000"), 1);
}

TEST(table_time, times_go_back_to_text_in_the_form_they_came_in) {
    for (const char* text :
         {"2026-03-01", "2026-03-01T08:15:30", "2026-03-01 08:15", "2026-03-01T08:15:30.250",
          "2026-03-01T08:15:30Z", "2026-03-01T10:15:30+02:00", "2026-03-01T03:45:30.5-04:30",
          "1969-12-31T23:59:59", "0001-01-01", "9999-12-31T23:59:58.5"}) {
        std::string problem;
        auto parsed = parseDateTime(text, problem);
        // Fatal, unlike the EXPECT checks, because the lines below dereference the result.
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(formatDateTime(parsed->microseconds, parsed->form), text);
        // Through a numeric time in each unit and back.
        for (TimeUnit unit : {TimeUnit::seconds, TimeUnit::hours, TimeUnit::days, TimeUnit::weeks}) {
            const std::int64_t origin = moment("2020-01-01");
            // Unit times are often fractions, yet the trip must land on the exact microsecond:
            // formatting shows digits finer than the form, so a stray one would change the text.
            auto back = fromUnitTime(toUnitTime(parsed->microseconds, origin, unit), origin, unit);
            ASSERT_TRUE(back) << text << " " << timeUnitName(unit);
            EXPECT_EQ(formatDateTime(*back, parsed->form), text) << timeUnitName(unit);
        }
    }
    // A moment finer than the form keeps its digits.
    std::string problem;
    const TimeForm tenths = parseDateTime("2026-03-01T08:15:30.5", problem)->form;
    EXPECT_EQ(formatDateTime(moment("2026-03-01T08:15:30.25"), tenths), "2026-03-01T08:15:30.25");
    // The form sets the least number of decimals, so a whole second is padded to .0.
    EXPECT_EQ(formatDateTime(moment("2026-03-01T08:15:30"), tenths), "2026-03-01T08:15:30.0");
    // A date-only series forecast at noon shows the time of day.
    TimeForm dates;
    dates.dateOnly = true;
    EXPECT_EQ(formatDateTime(moment("2026-03-01T12:00:00"), dates), "2026-03-01T12:00:00");
    // A billion weeks is about 6e20 microseconds, more than 64 bits hold, so no moment comes back.
    EXPECT_FALSE(fromUnitTime(1e9, 0, TimeUnit::weeks));
    EXPECT_FALSE(fromUnitTime(-1e300, 0, TimeUnit::seconds));
}

TEST(table_time, the_unit_of_the_median_spacing_is_closest_to_one) {
    EXPECT_EQ(unitClosestToOne(1), TimeUnit::seconds);
    // Closeness is by ratio: 7.7 s is 7.7 times a second, but a minute is 7.79 times 7.7 s. The
    // switch falls near the square root of 60, about 7.75.
    EXPECT_EQ(unitClosestToOne(7.7), TimeUnit::seconds);
    EXPECT_EQ(unitClosestToOne(7.8), TimeUnit::minutes);
    EXPECT_EQ(unitClosestToOne(3000), TimeUnit::hours);
    EXPECT_EQ(unitClosestToOne(86400 * 2), TimeUnit::days);
    EXPECT_EQ(unitClosestToOne(86400 * 30), TimeUnit::weeks);
    SpacingTally tally;
    // An empty tally falls back to seconds.
    EXPECT_EQ(tally.medianUnit(), TimeUnit::seconds);
    for (double s : {60.0, 3600.0, 3600.0, 86400.0, 90000.0}) tally.add(s);
    EXPECT_EQ(tally.medianUnit(), TimeUnit::hours);
    // Spacings may be added after a median was read. With two more days, the middle of seven
    // values moves from 3600 to 86400.
    tally.add(86400);
    tally.add(86400);
    EXPECT_EQ(tally.medianUnit(), TimeUnit::days);
}
