#include "core/NumberText.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace karvo {

constinit thread_local char decimalSeparator = '.';

char systemDecimalSeparator() {
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (!user) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    char separator = radix && radix[0] == ',' ? ',' : '.';
    freelocale(user);
    return separator;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

/// strtod in the "C" locale, on text already checked against the grammar.
double cLocaleStrtod(const std::string& text) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(text.c_str(), nullptr, c);
}

}  // namespace

namespace {

/// The text is a number of the grammar with '.' as separator and at least
/// one mantissa digit: from_chars can read it as it stands (after a '+').
bool plainPointNumber(std::string_view text) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool digits = false;
    while (i < text.size() && isDigit(text[i])) ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, digits = true;
    }
    if (!digits) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        bool exponentDigits = false;
        while (i < text.size() && isDigit(text[i])) ++i, exponentDigits = true;
        if (!exponentDigits) return false;
    }
    return i == text.size();
}

}  // namespace

std::optional<double> parseReal(std::string_view text, char separator) {
    // The common case without a copy; anything else takes the way below.
    if (separator == '.' && plainPointNumber(text)) {
        const char* begin = text.data() + (text.front() == '+' ? 1 : 0);
        const char* end = text.data() + text.size();
        double value = 0;
        auto [stop, failure] = std::from_chars(begin, end, value, std::chars_format::general);
        if (failure == std::errc() && stop == end) return value;
    }
    std::string canonical;
    canonical.reserve(text.size() + 1);
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') canonical += '-';
        ++i;
    }
    bool digits = false;
    bool point = false;
    std::size_t mantissaStart = canonical.size();
    while (i < text.size() && isDigit(text[i])) canonical += text[i++], digits = true;
    if (i < text.size() && text[i] == separator) {
        point = true;
        canonical += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) canonical += text[i++], digits = true;
    }
    if (!digits && !point) return std::nullopt;
    if (!digits) canonical.insert(mantissaStart, "0");  // "." alone reads as 0
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        canonical += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) canonical += text[i++];
        bool exponentDigits = false;
        while (i < text.size() && isDigit(text[i])) canonical += text[i++], exponentDigits = true;
        if (!exponentDigits) return std::nullopt;
    }
    if (i != text.size()) return std::nullopt;
    // from_chars rounds as strtod does and is many times quicker; what it
    // cannot give (a magnitude out of range) strtod decides as before.
    double value = 0;
    const char* end = canonical.data() + canonical.size();
    auto [stop, failure] = std::from_chars(canonical.data(), end, value, std::chars_format::general);
    if (failure == std::errc() && stop == end) return value;
    errno = 0;
    value = cLocaleStrtod(canonical);
    if (std::isinf(value)) return std::nullopt;
    return value;
}

std::optional<double> parseEditReal(std::string_view text) {
    return parseReal(trimBlanks(text), decimalSeparator);
}

std::optional<std::int32_t> parseWholeNumber(std::string_view text) {
    text = trimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i] - '0');
        if (value > 2147483648LL) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string des(std::string_view text) {
    std::string result(text);
    if (auto at = result.find('.'); at != std::string::npos) result[at] = decimalSeparator;
    if (auto at = result.find(','); at != std::string::npos) result[at] = decimalSeparator;
    return result;
}

namespace {

/// Significant digits (no trailing zeros stripped) and decimal exponent of x
/// rounded to `digits` significant digits.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

Decimal toDecimal(double x, int digits) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific,
                                   digits - 1);
    std::string_view text(buffer, end - buffer);
    Decimal d;
    if (!text.empty() && text.front() == '-') d.negative = true, text.remove_prefix(1);
    auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (isDigit(c)) d.digits += c;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), d.exponent);
    return d;
}

void stripTrailingZeros(std::string& digits) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

std::string nonFinite(double x) {
    if (std::isnan(x)) return "NAN";
    return x < 0 ? "-INF" : "INF";
}

std::string scientific(const Decimal& d, char separator, int minExponentDigits) {
    std::string text = d.negative ? "-" : "";
    text += d.digits[0];
    if (d.digits.size() > 1) text += separator + d.digits.substr(1);
    text += 'E';
    if (d.exponent < 0) text += '-';
    std::string exponent = std::to_string(std::abs(d.exponent));
    if (static_cast<int>(exponent.size()) < minExponentDigits)
        exponent.insert(0, minExponentDigits - exponent.size(), '0');
    return text + exponent;
}

/// Positional text of the digit string d.digits * 10^(exponent - size + 1).
std::string positional(const Decimal& d, char separator, int minDecimals) {
    std::string integer, fraction;
    int size = static_cast<int>(d.digits.size());
    if (d.exponent >= 0) {
        int integerDigits = d.exponent + 1;
        if (size <= integerDigits) {
            integer = d.digits + std::string(integerDigits - size, '0');
        } else {
            integer = d.digits.substr(0, integerDigits);
            fraction = d.digits.substr(integerDigits);
        }
    } else {
        integer = "0";
        fraction = std::string(-d.exponent - 1, '0') + d.digits;
    }
    if (static_cast<int>(fraction.size()) < minDecimals)
        fraction.append(minDecimals - fraction.size(), '0');
    std::string text = d.negative ? "-" : "";
    text += integer;
    if (!fraction.empty()) text += separator + fraction;
    return text;
}

}  // namespace

std::string formatGeneral(double x, int digits, char separator, int minExponentDigits) {
    if (!std::isfinite(x)) return nonFinite(x);
    if (x == 0) return "0";
    Decimal d = toDecimal(x, digits);
    stripTrailingZeros(d.digits);
    // The rounded value decides the notation: 0.0001 <= |x| < 10^digits.
    bool inRange = d.exponent >= -4 && d.exponent < digits;
    return inRange ? positional(d, separator, 0) : scientific(d, separator, minExponentDigits);
}

std::string formatFixed(double x, int decimals, int maxDigits, char separator) {
    if (!std::isfinite(x)) return nonFinite(x);
    Decimal d = x == 0 ? Decimal{"0", 0, false} : toDecimal(x, maxDigits);
    if (d.exponent >= maxDigits) {
        stripTrailingZeros(d.digits);
        return scientific(d, separator, 2);
    }
    // Second rounding, to `decimals` places, on the decimal digits (halves up).
    int keep = d.exponent + 1 + decimals;
    if (keep < static_cast<int>(d.digits.size())) {
        bool up = keep >= 0 && d.digits[keep] >= '5';
        d.digits.resize(std::max(keep, 0));
        if (up) {
            int at = keep - 1;
            while (at >= 0 && d.digits[at] == '9') d.digits[at--] = '0';
            if (at >= 0) {
                ++d.digits[at];
            } else {
                d.digits.insert(0, "1");
                ++d.exponent;
            }
        }
        if (d.digits.empty()) d = Decimal{"0", 0, false};
    }
    if (d.digits.find_first_not_of('0') == std::string::npos) d = Decimal{"0", 0, false};
    return positional(d, separator, decimals);
}

std::string formatFixedPlain(double x, int decimals, char separator) {
    if (!std::isfinite(x)) return nonFinite(x);
    char buffer[400];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
    std::string text(buffer, end);
    if (auto at = text.find('.'); at != std::string::npos) text[at] = separator;
    if (text.find_first_not_of("-0.,") == std::string::npos && text.front() == '-') text.erase(0, 1);
    return text;
}

std::string formatRoundTrip(double x) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, end);
}

std::string formatInteger(long long value) { return std::to_string(value); }

}  // namespace karvo
