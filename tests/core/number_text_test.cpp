#include <gtest/gtest.h>

#include <cmath>

#include "core/NumberText.h"

using namespace karvo;

TEST(number_text, parses_the_series_grammar) {
    struct Case { const char* text; char sep; std::optional<double> value; };
    const Case cases[] = {
        {"12.5", '.', 12.5}, {"-3", '.', -3.0}, {"+4.", '.', 4.0}, {".5", '.', 0.5},
        {"1.5E3", '.', 1500.0}, {"2e-4", '.', 2e-4}, {"1,5", ',', 1.5}, {"7E+2", '.', 700.0},
        {"1,5", '.', std::nullopt}, {"1.5", ',', std::nullopt}, {"inf", '.', std::nullopt},
        {"nan", '.', std::nullopt}, {"0x1A", '.', std::nullopt}, {"1 000", '.', std::nullopt},
        {"1,000.5", '.', std::nullopt}, {"", '.', std::nullopt}, {"-", '.', std::nullopt},
        {"1e", '.', std::nullopt}, {"1e+", '.', std::nullopt}, {"e5", '.', std::nullopt},
        {"1e309", '.', std::nullopt}, {"-1e309", '.', std::nullopt}, {" 1", '.', std::nullopt},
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
    EXPECT_EQ(parseWholeNumber("2147483648"), std::nullopt);
    EXPECT_EQ(parseWholeNumber("-2147483648"), INT32_MIN);
}

TEST(number_text, general_format) {
    struct Case { double x; int digits; const char* text; };
    const Case cases[] = {
        {0, 6, "0"}, {1, 6, "1"}, {12.5, 6, "12.5"}, {-0.25, 6, "-0.25"},
        {123456, 6, "123456"}, {1234567, 6, "1.23457E06"}, {999999.7, 6, "1E06"},
        {0.0001, 6, "0.0001"}, {0.00001, 6, "1E-05"}, {1.5e-5, 6, "1.5E-05"},
        {2.3e12, 6, "2.3E12"}, {1.0 / 3, 6, "0.333333"}, {2.0 / 3, 3, "0.667"},
        {1e100, 14, "1E100"}, {123.456, 2, "1.2E02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatGeneral(c.x, c.digits, '.'), c.text);
    }
    EXPECT_EQ(formatGeneral(12.5, 6, ','), "12,5");
    EXPECT_EQ(formatShort(1e-5, '.'), "1E-5");
    EXPECT_EQ(formatShort(1.5e20, '.'), "1.5E20");
    EXPECT_EQ(formatShort(4, '.'), "4");
    EXPECT_EQ(formatShort(0.1, ','), "0,1");
}

TEST(number_text, fixed_formats) {
    struct Case { double x; int decimals, digits; const char* text; };
    const Case cases[] = {
        {0.4, 6, 7, "0.400000"}, {0, 6, 7, "0.000000"}, {-0.0000001, 6, 7, "0.000000"},
        {123.4567891, 6, 7, "123.456800"}, {0.1234567891, 6, 7, "0.123457"},
        {0.9999996, 6, 7, "1.000000"}, {12345678, 6, 7, "1.234568E07"},
        {0.05, 6, 7, "0.050000"}, {-2.5, 6, 7, "-2.500000"},
        {12.3456, 4, 5, "12.3460"}, {99.994, 2, 3, "100.00"}, {95, 1, 3, "95.0"},
        {2.5, 1, 3, "2.5"}, {1234, 2, 3, "1.23E03"}, {33.333333, 2, 3, "33.30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatFixed(c.x, c.decimals, c.digits, '.'), c.text);
    }
    EXPECT_EQ(fixed6(0.4, ','), "0,400000");
}
