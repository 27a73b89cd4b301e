#pragma once

// The amount text computed the slow, obvious way, for tests and fuzzers to compare with:
// the double's exact decimal expansion from to_chars, rounded in string arithmetic.
// And the doubles where that rounding is hardest.

#include "separators.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// Adds a few doubles either side of `value`, and the value.
inline void add_neighbours(std::vector<double>& values, double value) {
    double below = value;
    double above = value;
    for (int step = 0; step < 3; ++step) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, std::numeric_limits<double>::infinity());
        values.insert(values.end(), {below, above});
    }
    values.push_back(value);
}

// Random doubles whose exact expansion is 15 digits and then exactly a 5, `per_scale` of each
// size: odd × 2^-(k+1) has k+1 binary, so k+1 decimal places, the last one a 5.
inline std::vector<double> fifteenth_digit_ties(std::uint64_t seed, int per_scale) {
    std::mt19937_64 random(seed);
    std::vector<double> values;
    for (int k = -2; k <= 27; ++k) {
        const double low = std::ldexp(std::pow(10.0, 14 - k), k + 1);
        const double high = std::min(std::ldexp(std::pow(10.0, 15 - k), k + 1), 0x1p53);
        if (!(low < high)) continue;
        std::uniform_int_distribution<std::uint64_t> odd(static_cast<std::uint64_t>(low) / 2,
                                                         (static_cast<std::uint64_t>(high) / 2) - 1);
        for (int i = 0; i < per_scale; ++i) {
            values.push_back(std::ldexp(static_cast<double>((2 * odd(random)) + 1), -(k + 1)));
        }
    }
    return values;
}

// Magnitudes where the digits are hard to get right: halves stored a little below the half,
// every power of ten and of two and their neighbours, and numbers
// just below a power of ten, whose 15 digits round up into the next one.
inline std::vector<double> edge_magnitudes() {
    std::vector<double> values{0.0, std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                               1.005, 2.675, 0.125, 9.995, 99999999.995, 999999999999999.9,
                               123456789012344.5, 123456789012345.5, 999999999999999.5,
                               9007199254740992.0, 4503599627370496.5};
    for (int exponent = -16; exponent <= 17; ++exponent) add_neighbours(values, std::pow(10.0, exponent));
    for (int exponent = -50; exponent <= 55; ++exponent) add_neighbours(values, std::ldexp(1.0, exponent));
    for (int exponent = -12; exponent <= 15; ++exponent) {
        add_neighbours(values, std::pow(10.0, exponent) * (1 - 5e-16));
        add_neighbours(values, std::pow(10.0, exponent) * (1 - 4e-15));
    }
    return values;
}

// Random finite magnitudes, `rounds` times three kinds: every size of amount, any positive
// double, and half cents as typed and computed (with their neighbours), which the 15-digit
// step decides.
inline std::vector<double> random_magnitudes(std::uint64_t seed, int rounds) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> decades(-16.0, 17.0);
    std::uniform_int_distribution<std::uint64_t> any_bits;
    std::uniform_int_distribution<long long> whole_cents(0, 100'000'000'000);
    std::vector<double> values;
    for (int i = 0; i < rounds; ++i) {
        values.push_back(std::pow(10.0, decades(random)));
        const auto any = std::bit_cast<double>(any_bits(random) >> 1);
        if (std::isfinite(any)) values.push_back(any);
        const double half_cent = (static_cast<double>(whole_cents(random)) + 0.5) / 100;
        values.insert(values.end(), {half_cent, std::nextafter(half_cent, 0.0), std::nextafter(half_cent, 1e300)});
    }
    return values;
}

}  // namespace interest::reference
