/*
 * Checks fifteen_digits against hand-written results and against a reference that works from the
 * exact decimal expansion. Both kinds of result go through text_of into one form, fifteen digits,
 * "e" and the exponent, so a comparison is one of strings and a failure prints readable numbers.
 * Hand-written cases pin down ties, the top of the range and zero; the reference then covers their
 * neighbours, edge values, many ties and random magnitudes.
 */
#include "fifteen_digits.h"
#include "reference_amount.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace interest {
namespace {

using reference::add_neighbours;

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::string text_of(const FifteenDigits& digits) {
    std::string text = std::to_string(digits.digits);
    // Pads zero to fifteen places. The min keeps the unsigned subtraction from wrapping, so a
    // wrong 16-digit result stays whole and fails the comparison.
    text.insert(0, static_cast<std::size_t>(FifteenDigits::kCount) - std::min<std::size_t>(text.size(), 15), '0');
    return text + "e" + std::to_string(digits.exponent);
}

std::string text_of(const reference::ExactDecimal& decimal) {
    return decimal.digits + "e" + std::to_string(decimal.exponent);
}

// Against the digits of the exact decimal expansion.
void expect_reference_digits(const std::vector<double>& magnitudes) {
    for (const double magnitude : magnitudes) {
        // Infinity has no digits to compare, and fifteen_digits takes finite magnitudes only.
        if (!std::isfinite(magnitude)) continue;
        // A failed ASSERT leaves this helper alone; the calling test runs on. Hexfloat shows the
        // failing double exactly.
        ASSERT_EQ(text_of(fifteen_digits(magnitude)), text_of(reference::fifteen_digits(magnitude)))
            << std::hexfloat << magnitude;
    }
}

TEST(FifteenDigits, ExactHalvesRoundAwayFromZero) {
    struct Case {
        double magnitude;
        std::string_view digits;
    };
    // For 2^-22 the digits come back as 238418579101562, even, so equals_decimal gets
    // 2384185791015625 and power -22; that integer is 5^22, the quotient 1 equals the double's odd
    // part, and the last digit becomes 3. The last case, 0.5, is no tie and must stay as it is.
    const std::vector<Case> cases = {
        {12849148672363.25, "128491486723633e13"},    // 2 rounds up, not to even
        {12849148672363.75, "128491486723638e13"},    // 7 rounds up, as it did to even
        {1234567890123.125, "123456789012313e12"},    // the tie at the thousandths, just below cents
        {123456789012.0625, "123456789012063e11"},
        {0x1p-22, "238418579101563e-7"},               // 2.384185791015625e-7
        {1234567890123444.0, "123456789012344e15"},    // an integer
        {1234567890123446.0, "123456789012345e15"},
        {1234567890123445.0, "123456789012345e15"},
        {12345678901234450.0, "123456789012345e16"},   // the largest magnitudes that can tie
        {0.5, "500000000000000e-1"},
    };
    for (const Case& c : cases) {
        // Names the case when the failure is reported from inside the shared helper.
        SCOPED_TRACE(std::string(c.digits));
        EXPECT_EQ(text_of(fifteen_digits(c.magnitude)), c.digits);
        // The neighbours of a tie are no ties: below goes down, above goes up.
        expect_reference_digits({std::nextafter(c.magnitude, 0.0), std::nextafter(c.magnitude, kInfinity)});
    }
}

TEST(FifteenDigits, NeverRoundUpPastTheLargestDouble) {
    // 1.7976931348623157e308 would be 1.79769313486232e308, which no double can hold.
    EXPECT_EQ(text_of(fifteen_digits(kMax)), "179769313486231e308");
    EXPECT_EQ(text_of(fifteen_digits(1.79769313486231e308)), "179769313486231e308");
    // The cap is a minimum, so digits below it must pass unchanged.
    EXPECT_EQ(text_of(fifteen_digits(1.79769313486230e308)), "179769313486230e308");
    std::vector<double> top;
    add_neighbours(top, std::nextafter(kMax, 0.0));
    // Halfway between the capped digits and the next ones up, where the cap starts to matter.
    add_neighbours(top, 1.797693134862315e308);
    expect_reference_digits(top);
}

TEST(FifteenDigits, ZeroAndSubnormals) {
    EXPECT_EQ(text_of(fifteen_digits(0.0)), "000000000000000e0");
    // min() is the smallest normal double, just across the border from the subnormals.
    expect_reference_digits({std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                             0x1p-1060, 3e-320});
}

TEST(FifteenDigits, EdgesAgreeWithTheExactExpansion) {
    expect_reference_digits(reference::edge_magnitudes());
}

TEST(FifteenDigits, ExactTiesAgreeWithTheExactExpansion) {
    std::vector<double> values;
    for (const double tie : reference::fifteenth_digit_ties(11, 200)) add_neighbours(values, tie);
    // Keeps the test from passing on an empty or short list.
    ASSERT_GT(values.size(), 10'000U);
    expect_reference_digits(values);
}

TEST(FifteenDigits, RandomMagnitudesAgreeWithTheExactExpansion) {
    expect_reference_digits(reference::random_magnitudes(3, 30'000));
}

}  // namespace
}  // namespace interest
