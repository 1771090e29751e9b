/*
 * Checks the reading and writing of numbers as text. Fixed tables pin the grammar and the output
 * formats, while random texts compare parseReal with referenceReal, a slower reader kept here as
 * the yardstick, bit for bit. parseRealQuickly and parseRealQuicklyAtFront are then compared with
 * each other, on a field alone and on the same field with more of a line after it. The edit box
 * functions read the shared decimalSeparator, so their test sets it first; the others are given
 * their separator.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "core/NumberText.h"

using namespace karvo;

TEST(number_text, parses_the_series_grammar) {
    struct Case {
        const char* text;
        char sep;
        std::optional<double> value;
    };
    // Only the separator asked for counts, so "1,5" is 1.5 with a comma and refused with a point.
    // A text must match as a whole, without blanks or thousands marks, and "1e309" is refused
    // because no finite double holds it.
    const Case cases[] = {
        {"12.5", '.', 12.5},
        {"-3", '.', -3.0},
        {"+4.", '.', 4.0},
        {".5", '.', 0.5},
        {"1.5E3", '.', 1500.0},
        {"2e-4", '.', 2e-4},
        {"1,5", ',', 1.5},
        {"7E+2", '.', 700.0},
        {"1,5", '.', std::nullopt},
        {"1.5", ',', std::nullopt},
        {"inf", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"0x1A", '.', std::nullopt},
        {"1 000", '.', std::nullopt},
        {"1,000.5", '.', std::nullopt},
        {"", '.', std::nullopt},
        {"-", '.', std::nullopt},
        {"1e", '.', std::nullopt},
        {"1e+", '.', std::nullopt},
        {"e5", '.', std::nullopt},
        {"1e309", '.', std::nullopt},
        {"-1e309", '.', std::nullopt},
        {" 1", '.', std::nullopt},
        {"1\t", '.', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseReal(c.text, c.sep), c.value);
    }
    // Underflow is a value, not a failure.
    auto tiny = parseReal("1e-320", '.');
    ASSERT_TRUE(tiny);
    EXPECT_GT(*tiny, 0);
}

namespace {

/// The reader as it was before its quick way: the text rewritten with '.'
/// and checked against the grammar, then strtod in the "C" locale; a
/// magnitude beyond a double is refused.
std::optional<double> referenceReal(std::string_view text, char separator) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::string canonical;
    std::size_t i = 0;
    // A plus sign is accepted but not copied, a minus sign is.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') canonical += '-';
        ++i;
    }
    bool digits = false, point = false;
    // Marks the place just after the sign, where a missing zero may have to go in.
    const std::size_t mantissaStart = canonical.size();
    while (i < text.size() && digit(text[i])) canonical += text[i++], digits = true;
    if (i < text.size() && text[i] == separator) {
        point = true;
        canonical += '.';
        ++i;
        while (i < text.size() && digit(text[i])) canonical += text[i++], digits = true;
    }
    // A separator alone is enough to go on, so "." passes here while "" and "-" do not.
    if (!digits && !point) return std::nullopt;
    // Gives strtod a digit to start from: with a point as separator "-.e5" becomes "-0.e5", which
    // reads as negative zero.
    if (!digits) canonical.insert(mantissaStart, "0");
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        canonical += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
        bool exponentDigits = false;
        while (i < text.size() && digit(text[i])) canonical += text[i++], exponentDigits = true;
        // strtod would read "1e" as 1 and stop before the e, so the lack of exponent digits has to
        // be caught here.
        if (!exponentDigits) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // Made once, on the first call, and kept. Plain strtod would follow the program's current
    // locale and could expect a comma where the text now has a point.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const double value = strtod_l(canonical.c_str(), nullptr, c);
    // Only overflow is refused. A result too small for a normal double is still finite and is
    // returned.
    if (std::isinf(value)) return std::nullopt;
    return value;
}

/// A text near the grammar: signs, runs of digits (long ones, leading
/// zeros), either separator, exponents of any length, and now and then a
/// character that breaks it.
std::string randomNumberText(std::mt19937_64& random) {
    // Gives 0 to n - 1, so n must be at least 1.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto digits = [&](int count) {
        std::string run;
        // One run in six has zeros in its first half: of 7 digits the first 3 are zeros, as 7 / 2
        // is 3.
        const bool zeros = pick(6) == 0;
        for (int k = 0; k < count; ++k)
            run += zeros && k < count / 2 ? '0' : static_cast<char>('0' + pick(10));
        return run;
    };
    // Mostly 0 to 8 digits, but one time in four up to 25, more than a 64-bit integer can hold.
    auto length = [&] { return pick(4) == 0 ? pick(26) : pick(9); };
    const char* signs[] = {"", "", "", "-", "+"};
    std::string text = signs[pick(5)];
    text += digits(length());
    if (pick(3) != 0) text += ".,"[pick(2)] + digits(length());
    if (pick(3) == 0) {
        text += "eE"[pick(2)];
        text += signs[pick(5)];
        // The count can be 0, which leaves an exponent without digits, a text that both readers
        // must refuse.
        text += digits(pick(8) == 0 ? pick(7) : pick(3));
    }
    // The added 1 lets the character also land at the end, and keeps pick's argument positive when
    // the text is empty.
    if (pick(20) == 0)
        text.insert(static_cast<std::size_t>(pick(static_cast<int>(text.size()) + 1)), 1,
                    " \tx.,e-+"[pick(8)]);
    return text;
}

}  // namespace

TEST(number_text, reads_every_text_as_the_careful_reader_does) {
    // The edges of the quick way: 2^53 and one beyond, the last exact power
    // of ten and the first inexact one, 19 and 20 digits, negative zero.
    const char* edges[] = {"9007199254740992",
                           "9007199254740993",
                           "-9007199254740993.0",
                           "1e22",
                           "1e23",
                           "9007199254740993e-22",
                           "1234567890123456789",
                           "12345678901234567890",
                           "0.0000000000000000000001",
                           "-0",
                           "-0,0",
                           "4.9406564584124654e-324",
                           "1.7976931348623157e308",
                           "1.7976931348623159e308",
                           "0e99999",
                           "1e0022",
                           "1e00022",
                           ".",
                           "-.e5",
                           "1.692882",
                           "50.932303",
                           "8.589973e9"};
    for (const char* text : edges)
        for (char separator : {'.', ','}) {
            SCOPED_TRACE(text);
            const auto got = parseReal(text, separator);
            const auto expected = referenceReal(text, separator);
            ASSERT_EQ(got.has_value(), expected.has_value());
            if (got) {
                // Comparing the bits tells -0 from 0, which compare as equal, and shows a
                // difference in the last place.
                EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*expected));
            }
        }
    // A fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937_64 random(20261220);
    for (int k = 0; k < 2'000'000; ++k) {
        const std::string text = randomNumberText(random);
        const char separator = k % 2 ? ',' : '.';
        const auto got = parseReal(text, separator);
        const auto expected = referenceReal(text, separator);
        ASSERT_EQ(got.has_value(), expected.has_value()) << text << " with " << separator;
        if (got) {
            ASSERT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*expected))
                << text << " with " << separator;
        }
    }
}

TEST(number_text, the_quick_way_at_the_front_of_a_line_reads_each_field_as_alone) {
    // A field followed by what may follow it on a line reads to its end, and
    // as the field alone reads, or not at all.
    std::mt19937_64 random(20261221);
    for (int k = 0; k < 500'000; ++k) {
        const std::string field = randomNumberText(random);
        const char separator = k % 2 ? ',' : '.';
        double alone = 0;
        // The quick way may decline a field, so this is remembered rather than required.
        const bool quick = parseRealQuickly(field, separator, alone);
        // The last with room for the quick way's word-at-a-time reading past the field.
        for (const char* after : {"", "\n", "\t", "\t12.5\n", "x", "\t1234567.25\n12\t3\n"}) {
            double front = 0;
            const std::size_t used = parseRealQuicklyAtFront(field + after, separator, front);
            ASSERT_LE(used, field.size()) << field;
            // A reading that stops short is allowed and tells nothing more. An empty field must be
            // left out by name, since 0 characters used would equal its size.
            if (used != field.size() || field.empty()) continue;
            ASSERT_TRUE(quick) << field << " then " << after;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(front), std::bit_cast<std::uint64_t>(alone)) << field;
        }
        double front = 0;
        if (quick) {
            // The other direction: a field that the quick way reads alone must be read in full
            // with a tab after it, so "12.5" gives 4.
            EXPECT_EQ(parseRealQuicklyAtFront(field + "\t", separator, front), field.size()) << field;
        }
    }
}

TEST(number_text, edit_boxes_allow_blanks_and_des_accepts_either_separator) {
    decimalSeparator = ',';
    EXPECT_EQ(des("0.3"), "0,3");
    EXPECT_EQ(parseEditReal(des(" 0.3 ")), 0.3);
    EXPECT_EQ(parseEditReal(des("0,3")), 0.3);
    EXPECT_EQ(des("1.2.3"), "1,2.3");  // only the first of each is replaced
    decimalSeparator = '.';
    EXPECT_EQ(des("1,5"), "1.5");
    EXPECT_EQ(parseWholeNumber(" 12 "), 12);
    EXPECT_EQ(parseWholeNumber("-3"), -3);
    EXPECT_EQ(parseWholeNumber("12,5"), std::nullopt);
    // 2147483648 is 2^31, one more than a 32-bit integer holds, while -2^31 still fits.
    EXPECT_EQ(parseWholeNumber("2147483648"), std::nullopt);
    EXPECT_EQ(parseWholeNumber("-2147483648"), INT32_MIN);
}

TEST(number_text, general_format) {
    struct Case {
        double x;
        int digits;
        const char* text;
    };
    // The digits are significant ones, and a number with more whole digits than that turns to an
    // exponent: 123.456 with 2 digits is "1.2E02". Rounding comes first, so 999999.7 becomes
    // 1000000, too long for 6 digits, and prints as "1E06". On the small side 0.0001 is still
    // written out and 0.00001 is not.
    const Case cases[] = {
        {0, 6, "0"},
        {1, 6, "1"},
        {12.5, 6, "12.5"},
        {-0.25, 6, "-0.25"},
        {123456, 6, "123456"},
        {1234567, 6, "1.23457E06"},
        {999999.7, 6, "1E06"},
        {0.0001, 6, "0.0001"},
        {0.00001, 6, "1E-05"},
        {1.5e-5, 6, "1.5E-05"},
        {2.3e12, 6, "2.3E12"},
        {1.0 / 3, 6, "0.333333"},
        {2.0 / 3, 3, "0.667"},
        {1e100, 14, "1E100"},
        {123.456, 2, "1.2E02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatGeneral(c.x, c.digits, '.'), c.text);
    }
    EXPECT_EQ(formatGeneral(12.5, 6, ','), "12,5");
    // Unlike formatGeneral, this form does not fill the exponent up to two digits.
    EXPECT_EQ(formatShort(1e-5, '.'), "1E-5");
    EXPECT_EQ(formatShort(1.5e20, '.'), "1.5E20");
    EXPECT_EQ(formatShort(4, '.'), "4");
    EXPECT_EQ(formatShort(0.1, ','), "0,1");
}

TEST(number_text, fixed_formats) {
    struct Case {
        double x;
        int decimals, digits;
        const char* text;
    };
    // A value is first rounded to its significant digits and then filled with zeros to its
    // decimals: 123.4567891 with 7 digits is 123.4568, printed as "123.456800". 12345678 has 8
    // whole digits, more than 7, and goes to an exponent. A negative value that rounds to zero
    // loses its sign.
    const Case cases[] = {
        {0.4, 6, 7, "0.400000"},
        {0, 6, 7, "0.000000"},
        {-0.0000001, 6, 7, "0.000000"},
        {123.4567891, 6, 7, "123.456800"},
        {0.1234567891, 6, 7, "0.123457"},
        {0.9999996, 6, 7, "1.000000"},
        {12345678, 6, 7, "1.234568E07"},
        {0.05, 6, 7, "0.050000"},
        {-2.5, 6, 7, "-2.500000"},
        {12.3456, 4, 5, "12.3460"},
        {99.994, 2, 3, "100.00"},
        {95, 1, 3, "95.0"},
        {2.5, 1, 3, "2.5"},
        {1234, 2, 3, "1.23E03"},
        {33.333333, 2, 3, "33.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatFixed(c.x, c.decimals, c.digits, '.'), c.text);
    }
    EXPECT_EQ(fixed6(0.4, ','), "0,400000");
}
