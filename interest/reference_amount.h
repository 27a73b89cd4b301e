#pragma once

// The amount text computed the slow, obvious way, for tests and fuzzers to compare with:
// the double's exact decimal expansion from to_chars, rounded in string arithmetic.

#include "separators.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

namespace interest::reference {

// All significant digits of |value| (a double has at most 767) and the power of ten of the first.
struct ExactDecimal {
    std::string digits;
    int exponent = 0;
};

inline ExactDecimal exact_decimal(double value) {
    std::array<char, 800> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                       std::chars_format::scientific, 766);
    const std::string_view text(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    const std::size_t e = text.find('e');
    ExactDecimal exact{std::string(text.substr(0, 1)) + std::string(text.substr(2, e - 2)), 0};
    std::string_view exponent = text.substr(e + 1);
    if (exponent.front() == '+') exponent.remove_prefix(1);
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), exact.exponent);
    return exact;
}

// Adds one to a string of decimal digits, growing it on a carry out of the first.
inline void increment(std::string& digits) {
    std::size_t i = digits.size();
    for (; i > 0 && digits[i - 1] == '9'; --i) digits[i - 1] = '0';
    if (i == 0) {
        digits.insert(0, "1");
    } else {
        ++digits[i - 1];
    }
}

// The first 15 digits, rounded half away from zero: up when the rest is at least one half.
// Never past 1.79769313486231e308, the largest 15 digits that are not beyond the largest double.
inline ExactDecimal fifteen_digits(double value) {
    ExactDecimal exact = exact_decimal(value);
    const bool up = exact.digits[15] >= '5';
    exact.digits.resize(15);
    if (up) increment(exact.digits);
    if (exact.digits.size() == 16) {
        exact.digits.pop_back();
        ++exact.exponent;
    }
    if (exact.exponent == 308 && exact.digits > "179769313486231") exact.digits = "179769313486231";
    return exact;
}

// The amount in the pattern "#,##0.00 €": 15 digits, then cents, each rounded half away from zero.
inline std::string amount(double value, const Separators& separators) {
    const ExactDecimal decimal = fifteen_digits(value);
    const int kept = decimal.exponent + 1 + 2;  // digits down to the hundredths
    std::string cents;
    char first_dropped = '0';
    if (kept > 0) {
        const auto wanted = static_cast<std::size_t>(kept);
        cents = decimal.digits.substr(0, std::min<std::size_t>(wanted, 15));
        cents.append(wanted > 15 ? wanted - 15 : 0, '0');
        if (wanted < 15) first_dropped = decimal.digits[wanted];
    } else if (kept == 0) {
        first_dropped = decimal.digits[0];
    }
    if (first_dropped >= '5') increment(cents);
    if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');

    const std::string integer = cents.substr(0, cents.size() - 2);
    std::string text = value < 0 && cents.find_first_not_of('0') != std::string::npos ? "-" : "";
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) text += separators.group;
        text += integer[i];
    }
    return text + separators.decimal + cents.substr(cents.size() - 2) + " \u20AC";
}

}  // namespace interest::reference
