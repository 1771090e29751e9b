// The number conversions: every text either parses to the value an
// independent conversion gives or is refused for a reason the grammar names;
// every formatted number reads back within the rounding it promises.

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/NumberText.h"
#include "fuzz/FuzzSupport.h"

using namespace karvo;
using karvo::fuzz::defect;

namespace {

// Compares against ASCII digits directly, so neither the locale nor a negative char matters,
// unlike with std::isdigit.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// The text in the grammar with '.' as separator and no '+', or nothing when
/// the text does not follow the grammar. Also the decimal magnitude of its
/// first significant digit (saturated), to tell overflow from underflow.
struct Canonical {
    bool valid = false;
    std::string text;
    bool allZero = true;
    long long magnitude = 0;
};

// Walks the text once: sign, integer digits, separator, fraction, exponent. Each part that fits
// moves i forward, and the text is in the grammar only if i ends at its size. With '.' as
// separator, "1.5.5" stops at the second point and stays invalid.
Canonical canonical(std::string_view s, char separator) {
    Canonical c;
    std::size_t i = 0;
    // The plus is dropped because std::from_chars, which reads this text later, takes a minus but
    // no plus.
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-') c.text += '-';
        ++i;
    }
    bool digits = false, point = false;
    long long position = 0;  // magnitude of the next digit
    std::string mantissa;
    std::size_t integerStart = i;
    while (i < s.size() && isDigit(s[i])) mantissa += s[i++], digits = true;
    long long integerDigits = static_cast<long long>(i - integerStart);
    if (i < s.size() && s[i] == separator) {
        point = true;
        ++i;
        mantissa += '.';
        while (i < s.size() && isDigit(s[i])) mantissa += s[i++], digits = true;
    }
    // A lone separator passes and later becomes "0.0", while an empty text or a bare sign ends
    // here.
    if (!digits && !point) return c;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
        bool expDigits = false;
        // The cap keeps a long row of exponent digits from overflowing a long long. Digits go on
        // being consumed after it is reached, so the check for the end of the text still works.
        while (i < s.size() && isDigit(s[i])) {
            exponent = std::min<long long>(exponent * 10 + (s[i++] - '0'), 1'000'000'000);
            expDigits = true;
        }
        if (!expDigits) return c;
        if (negative) exponent = -exponent;
    }
    if (i != s.size()) return c;
    c.valid = true;
    // Pads the mantissa so that digits stand on both sides of a point: "5." becomes "5.0", "-.5"
    // becomes "-0.5" and "." becomes "0.0".
    c.text += (digits ? mantissa : "0" + mantissa);
    if (c.text.back() == '.') c.text += '0';
    if (c.text.find('.') == 0 || c.text.find("-.") == 0) c.text.insert(c.text[0] == '-' ? 1 : 0, "0");
    c.text += "e" + std::to_string(exponent);
    // The first mantissa digit counts 10^(integerDigits - 1), and the loop steps down one power
    // per zero. For 0.001e5 position starts at 0, is -3 at the digit 1, and the magnitude is -3 +
    // 5 = 2, as for 100.
    position = integerDigits - 1;
    for (char d : mantissa) {
        if (d == '.') continue;
        if (d != '0') {
            c.allZero = false;
            c.magnitude = position + exponent;
            break;
        }
        --position;
    }
    return c;
}

void checkParse(std::string_view text, char separator) {
    std::optional<double> got = parseReal(text, separator);
    Canonical c = canonical(text, separator);
    if (!c.valid) {
        if (got) defect("parseReal accepted a text outside the grammar", std::string(text));
        return;
    }
    double expected = 0;
    // A range error is reported by the same code for overflow and underflow, so the magnitude has
    // to tell them apart: 1e400 has 400 and must be refused, 1e-400 has -400 and must read as
    // zero.
    auto [end, ec] = std::from_chars(c.text.data(), c.text.data() + c.text.size(), expected);
    if (ec == std::errc::result_out_of_range) {
        if (c.magnitude > 0) {
            if (got)
                defect("parseReal accepted a number beyond the range of a double", std::string(text));
            return;
        }
        expected = c.text[0] == '-' ? -0.0 : 0.0;  // underflow is no fault
    } else if (ec != std::errc() || end != c.text.data() + c.text.size()) {
        defect("the reference conversion failed", c.text);
    }
    if (!got) defect("parseReal refused a number of the grammar", std::string(text));
    // Exact comparison, since both conversions should give the nearest double. Zeros of either
    // sign compare equal, so the sign of a zero is not compared.
    if (*got != expected && !(std::isnan(*got) && std::isnan(expected)))
        defect("parseReal gave another value", std::string(text) + " -> " + formatShort(*got, '.'));
}

// Builds the expected answer by hand: blanks and tabs trimmed, one optional sign, then digits only
// and at least one. A refusal must match as well as a value.
void checkWhole(std::string_view text) {
    std::optional<std::int32_t> got = parseWholeNumber(text);
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    std::size_t i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    bool ok = i < t.size();
    long long value = 0;
    // The cap at 2^40 lies far outside the 32-bit range, so a longer number stays refused without
    // overflowing value, and the remaining characters are still checked.
    for (; ok && i < t.size(); ++i) {
        if (!isDigit(t[i]))
            ok = false;
        else
            value = std::min<long long>(value * 10 + (t[i] - '0'), 1LL << 40);
    }
    if (negative) value = -value;
    ok = ok && value >= INT32_MIN && value <= INT32_MAX;
    if (ok != got.has_value() || (ok && *got != value))
        defect("parseWholeNumber disagrees with the grammar", std::string(text));
}

// Only the first '.' and the first ',' are replaced. With ',' as decimalSeparator, "1.2.3" gives
// "1,2.3".
void checkDes(std::string_view text) {
    std::string expected(text);
    if (auto at = expected.find('.'); at != std::string::npos) expected[at] = decimalSeparator;
    if (auto at = expected.find(','); at != std::string::npos) expected[at] = decimalSeparator;
    if (des(text) != expected) defect("des", std::string(text));
}

bool onlyNumberCharacters(const std::string& text, char separator) {
    for (char c : text)
        if (!isDigit(c) && c != '-' && c != 'E' && c != separator) return false;
    return !text.empty();
}

/// The text reads back as x within the given absolute error.
void checkReadsBack(const std::string& text, double x, double tolerance, char separator,
                    const char* what) {
    if (!onlyNumberCharacters(text, separator)) defect(what, "bad characters: " + text);
    std::optional<double> back = parseReal(text, separator);
    if (!back) {
        if (std::fabs(x) > 1e307) return;  // rounded up past the largest double
        defect(what, "does not read back: " + text);
    }
    // Written as a negated <= so that a NaN difference also counts as a defect.
    if (!(std::fabs(*back - x) <= tolerance)) defect(what, text + " for " + formatGeneral(x, 17, '.'));
}

// Power of ten of the leading digit: 250 gives 2, 0.05 gives -2. Zero is set apart because its
// logarithm is minus infinity.
double decimalExponent(double x) { return x == 0 ? 0 : std::floor(std::log10(std::fabs(x))); }

/// Error of rounding x (decimal exponent e) to `digits` significant digits,
/// plus the rounding of the text back to the nearest double.
double rounding(double x, double e, int digits) {
    // For x = 1234 and 2 digits, e is 3 and the first term is 0.501 * 10^2 = 50.1, enough for the
    // 34 lost in showing 1200. Using 0.501 and not 0.5 leaves room for an inexact pow.
    return 0.501 * std::pow(10.0, e + 1 - digits) + std::fabs(x) * 4.5e-16;
}

void checkFormats(double x, int digits, int decimals, char separator) {
    if (!std::isfinite(x)) {
        std::string expected = std::isnan(x) ? "NAN" : x < 0 ? "-INF" : "INF";
        if (formatGeneral(x, digits, separator) != expected || fixed6(x, separator) != expected)
            defect("non-finite numbers must print as NAN, INF, -INF");
        return;
    }
    const double subnormal = 1e-300;  // absolute slack where digits run out
    double e = decimalExponent(x);

    std::string general = formatGeneral(x, digits, separator);
    checkReadsBack(general, x, rounding(x, e, digits) + subnormal, separator, "formatGeneral");
    // Positional exactly for 0 and 0.0001 <= |shown value| < 10^digits.
    if (auto at = general.find('E'); at != std::string::npos) {
        // The notation is judged by the exponent after rounding: with 5 digits, 99999.7 becomes
        // 1E5, and 5 is not below 5, so E is right there.
        int exponent = std::stoi(general.substr(at + 1));
        if (exponent >= -4 && exponent < digits)
            defect("formatGeneral chose the wrong notation", general);
    } else if (std::optional<double> back = parseReal(general, separator); back && *back != 0) {
        double limit = *parseReal("1e" + std::to_string(digits), '.');
        if (std::fabs(*back) < 1e-4 || std::fabs(*back) >= limit)
            defect("formatGeneral chose the wrong notation", general);
    }

    std::string shortText = formatShort(x, separator);
    checkReadsBack(shortText, x, rounding(x, e, 15) + subnormal, separator, "formatShort");

    const int maxDigits[] = {7, 5, 3, 3};
    const int places[] = {6, 4, 2, 1};
    for (int k = 0; k < 4; ++k) {
        std::string fixed = formatFixed(x, places[k], maxDigits[k], separator);
        // Either limit may decide the last digit shown, so both errors are added. For 12.345 with
        // 3 digits and 2 places that is about 0.0501 + 0.00501.
        double tolerance = rounding(x, e, maxDigits[k]) + 0.501 * std::pow(10.0, -places[k]);
        checkReadsBack(fixed, x, tolerance, separator, "formatFixed");
        if (fixed.find('E') == std::string::npos) {
            auto at = fixed.find(separator);
            if (at == std::string::npos || fixed.size() - at - 1 != static_cast<std::size_t>(places[k]))
                defect("formatFixed must show exactly its decimals", fixed);
        }
    }

    if (std::fabs(x) < 1e300) {
        std::string plain = formatFixedPlain(x, decimals, separator);
        checkReadsBack(plain, x, 0.51 * std::pow(10.0, -decimals) + std::fabs(x) * 1e-15, separator,
                       "formatFixedPlain");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // The explicit separator and the global decimalSeparator are drawn apart, so a function that
    // mixes them up shows. The global is set on each run because it would otherwise carry over
    // from the previous input.
    const char separator = in.ConsumeBool() ? ',' : '.';
    decimalSeparator = in.ConsumeBool() ? ',' : '.';
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: {
        std::string text = in.ConsumeRemainingBytesAsString();
        checkParse(text, separator);
        checkWhole(text);
        checkDes(text);
        // Two empty results also compare equal, so both functions must refuse the same texts.
        if (parseEditReal(text) != parseReal(
                                       [&] {
                                           std::string_view t = text;
                                           while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
                                               t.remove_prefix(1);
                                           while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
                                               t.remove_suffix(1);
                                           return t;
                                       }(),
                                       decimalSeparator))
            defect("parseEditReal is not parseReal of the trimmed text", text);
        break;
    }
    case 1: {
        double x = in.ConsumeFloatingPoint<double>();
        checkFormats(x, in.ConsumeIntegralInRange<int>(2, 15), in.ConsumeIntegralInRange<int>(0, 6),
                     separator);
        break;
    }
    case 2: {
        // Raw bit patterns: subnormals, NaNs with payloads, the extremes.
        std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        checkFormats(x, in.ConsumeIntegralInRange<int>(2, 15), in.ConsumeIntegralInRange<int>(0, 6),
                     separator);
        break;
    }
    default: {
        long long value = in.ConsumeIntegral<long long>();
        std::string text = formatInteger(value);
        std::optional<std::int32_t> back = parseWholeNumber(text);
        // Values past 32 bits must be refused on the way back: the text of 2147483648 has to read
        // as nothing.
        bool fits = value >= INT32_MIN && value <= INT32_MAX;
        if (fits != back.has_value() || (fits && *back != value)) defect("formatInteger", text);
        break;
    }
    }
    return 0;
}
