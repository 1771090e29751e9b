#include "core/NumberText.h"

#include <langinfo.h>
#include <locale.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

enum class Quick { value, unsure };

/// The eight bytes at p as a little-endian word, zeros past `end`; near the
/// end of a text of eight bytes or more, its last eight shifted down.
[[gnu::always_inline]] inline std::uint64_t wordAt(const char* begin, const char* p, const char* end) {
    std::uint64_t word = 0;
    if (end - p >= 8) {
        std::memcpy(&word, p, 8);
        return word;
    }
    if (p == end) return 0;
    if (end - begin >= 8) {
        std::memcpy(&word, end - 8, 8);
        return word >> (8 * (8 - (end - p)));
    }
    for (int k = 0; p + k != end; ++k)
        word |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
    return word;
}

constexpr std::uint64_t scale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

/// The powers of ten a double holds exactly.
constexpr double exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

/// How many of the eight bytes of x (each byte ^ '0') are digits before the
/// first that is not. A byte is a digit when byte ^ '0' is at most 9: its
/// high nibble is zero before and after adding 6. A carry out of a byte
/// only reaches the bytes after a non-digit, which are not read.
[[gnu::always_inline]] inline int digitRun(std::uint64_t x) {
    const std::uint64_t nondigits = (x | (x + 0x0606060606060606ULL)) & 0xF0F0F0F0F0F0F0F0ULL;
    return nondigits ? std::countr_zero(nondigits) / 8 : 8;
}

/// The value of the first `count` (1..8) digits of x (each byte ^ '0'): the
/// run as eight digits with zeros in front, then three multiplications.
[[gnu::always_inline]] inline std::uint64_t digitsValue(std::uint64_t x, int count) {
    std::uint64_t v = x << (8 * (8 - count));
    v = v * 10 + (v >> 8);
    v = (((v & 0x000000FF000000FFULL) * 0x000F424000000064ULL) +
         (((v >> 16) & 0x000000FF000000FFULL) * 0x0000271000000001ULL)) >>
        32;
    return v & 0xFFFFFFFFULL;
}

/// Reads the run of digits at p, eight bytes a step, into mantissa; false
/// when the number has more digits than 19 (beyond 64 bits).
[[gnu::always_inline]] inline bool readDigits(const char* begin, const char*& p, const char* end,
                                              std::uint64_t& mantissa, int& digits) {
    for (;;) {
        const std::uint64_t x = wordAt(begin, p, end) ^ 0x3030303030303030ULL;
        const int count = static_cast<int>(std::min<std::ptrdiff_t>(digitRun(x), end - p));
        if (count == 0) return true;
        digits += count;
        if (digits > 19) return false;
        mantissa = mantissa * scale[count] + digitsValue(x, count);
        p += count;
        if (count < 8) return true;
    }
}

/// The shortest common form, DIGITS[SEPARATOR DIGITS] with at most seven
/// digits on each side and no exponent, with room to read sixteen bytes
/// from p: its value is that of the general way below (the same digits,
/// the same one division), from one word for each side. Where it ends, or
/// nullptr for every other text.
[[gnu::always_inline]] inline const char* shortReal(const char* p, char separator, double& value) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    const std::uint64_t whole = word ^ 0x3030303030303030ULL;
    const int wholeDigits = digitRun(whole);
    if (wholeDigits == 8) return nullptr;
    std::uint64_t mantissa = wholeDigits ? digitsValue(whole, wholeDigits) : 0;
    const char* q = p + wholeDigits;
    int fractionDigits = 0;
    if (*q == separator) {
        std::memcpy(&word, q + 1, 8);
        const std::uint64_t fraction = word ^ 0x3030303030303030ULL;
        fractionDigits = digitRun(fraction);
        if (fractionDigits == 8) return nullptr;
        if (fractionDigits)
            mantissa = mantissa * scale[fractionDigits] + digitsValue(fraction, fractionDigits);
        q += 1 + fractionDigits;
    }
    if (wholeDigits + fractionDigits == 0 || *q == 'e' || *q == 'E') return nullptr;
    const double m = static_cast<double>(mantissa);
    value = fractionDigits ? m / exactPowers[fractionDigits] : m * exactPowers[0];
    return q;
}

/// The quick way from p, after the sign: a number of the grammar with at
/// most 19 digits whose digits fit a double exactly and whose power of ten
/// is within 10^22. Then one multiplication or division by an exact power
/// of ten rounds once, to the double strtod gives. Everything else,
/// refusals included, is left to the careful way.
[[gnu::noinline]] const char* quickRealFrom(const char* begin, const char* p, const char* end,
                                            bool negative, char separator, double& result, bool whole) {
    std::uint64_t mantissa = 0;
    int digits = 0;
    int exponent = 0;
    if (!readDigits(begin, p, end, mantissa, digits)) return nullptr;
    if (p != end && *p == separator) {
        const int integerDigits = digits;
        if (!readDigits(begin, ++p, end, mantissa, digits)) return nullptr;
        exponent = integerDigits - digits;
    }
    if (digits == 0 || digits > 19) return nullptr;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        const char* first = p;
        int written = 0;
        for (; p != end && isDigit(*p) && p - first < 4; ++p) written = written * 10 + (*p - '0');
        if (p == first) return nullptr;
        exponent += negativeExponent ? -written : written;
    }
    if ((whole && p != end) || mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22)
        return nullptr;
    const double m = static_cast<double>(mantissa);
    const double value = exponent >= 0 ? m * exactPowers[exponent] : m / exactPowers[-exponent];
    result = negative ? -value : value;
    return p;
}

/// Reads the number at the front of text and returns where it ends, or
/// nullptr; `whole` asks for the whole of text (and nothing is worked out
/// for less).
const char* quickRealAtFront(std::string_view text, char separator, double& result, bool whole) {
    const char* p = text.data();
    const char* const end = p + text.size();
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (!whole && end - p >= 16) {
        double value = 0;
        if (const char* after = shortReal(p, separator, value)) {
            result = negative ? -value : value;
            return after;
        }
    }
    return quickRealFrom(text.data(), p, end, negative, separator, result, whole);
}

Quick quickReal(std::string_view text, char separator, double& result) {
    return quickRealAtFront(text, separator, result, true) ? Quick::value : Quick::unsure;
}

}  // namespace

bool parseRealQuickly(std::string_view text, char separator, double& value) {
    return quickReal(text, separator, value) == Quick::value;
}

std::size_t parseRealQuicklyAtFront(std::string_view text, char separator, double& value) {
    const char* end = quickRealAtFront(text, separator, value, false);
    return end ? static_cast<std::size_t>(end - text.data()) : 0;
}

std::optional<double> parseReal(std::string_view text, char separator) {
    if (double value; quickReal(text, separator, value) == Quick::value) return value;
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
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, digits - 1);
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
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, decimals);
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
