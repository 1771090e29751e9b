#pragma once
// Numbers as text: the one place that converts between text and numbers.
// Never follows the C library's locale; the separator is always explicit or
// the process-wide decimalSeparator.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karvo {

/// The process-wide decimal separator of every conversion between text and
/// real numbers. Set by the series reader, the report, the Settings command
/// and Complete. One per thread: the batch tool runs several commands at once.
extern thread_local constinit char decimalSeparator;

/// The decimal separator of the user's locale (LC_NUMERIC), '.' when unknown.
char systemDecimalSeparator();

/// A real number in the series grammar: optional sign, digits, optionally the
/// separator and digits, optionally E or e and a signed integer exponent; at
/// least one digit or the separator. Nothing else, not even blanks. Fails on
/// magnitudes beyond the range of a double.
std::optional<double> parseReal(std::string_view text, char separator);

/// parseReal's quick way alone: true with `value` set for the numbers it
/// reads in one pass (at most 19 digits, a power of ten within 10^22; the
/// same double parseReal gives), false where parseReal must decide.
bool parseRealQuickly(std::string_view text, char separator, double& value);

/// The quick way on the number at the front of `text`, which ends at the
/// first byte that cannot go on with it: the count of its bytes, with
/// `value` set as parseRealQuickly sets it for them; 0 where the quick way
/// is unsure. Lets a reader take fields without looking for their ends first.
std::size_t parseRealQuicklyAtFront(std::string_view text, char separator, double& value);

/// parseReal with decimalSeparator after removing leading and trailing blanks:
/// the conversion of an edit box's text.
std::optional<double> parseEditReal(std::string_view text);

/// A whole number: optional sign and decimal digits, blanks around allowed,
/// within 32 bits.
std::optional<std::int32_t> parseWholeNumber(std::string_view text);

/// The text with its first '.' and then its first ',' replaced by decimalSeparator.
std::string des(std::string_view text);

/// General format: `digits` significant digits, positional for 0 and for
/// 0.0001 <= |x| < 10^digits, scientific otherwise (1.5E-05, 2.3E12) with at
/// least `minExponentDigits` exponent digits.
std::string formatGeneral(double x, int digits, char separator, int minExponentDigits = 2);

/// The plain real-to-text conversion: 15 significant digits, shortest exponent.
inline std::string formatShort(double x, char separator) { return formatGeneral(x, 15, separator, 1); }

/// Fixed format: exactly `decimals` decimals after rounding to at most
/// `maxDigits` significant digits; scientific (general with maxDigits) from
/// 10^maxDigits on. fixed6 = (6, 7), fixed4 = (4, 5), fixed2 = (2, 3), fixed1 = (1, 3).
std::string formatFixed(double x, int decimals, int maxDigits, char separator);

inline std::string fixed6(double x, char sep) { return formatFixed(x, 6, 7, sep); }
inline std::string fixed4(double x, char sep) { return formatFixed(x, 4, 5, sep); }
inline std::string fixed2(double x, char sep) { return formatFixed(x, 2, 3, sep); }
inline std::string fixed1(double x, char sep) { return formatFixed(x, 1, 3, sep); }

/// Positional notation with exactly `decimals` decimals, no digit limit.
std::string formatFixedPlain(double x, int decimals, char separator);

/// The shortest text that reads back as the same double, with '.' and an
/// exponent where shorter ("0.1", "1e+300"): for data files.
std::string formatRoundTrip(double x);

/// Decimal digits with a minus sign when negative.
std::string formatInteger(long long value);

}  // namespace karvo
