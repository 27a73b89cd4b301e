#include "fifteen_digits.h"
#include "fifteen_digits_exact.h"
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
    text.insert(0, static_cast<std::size_t>(FifteenDigits::kCount) - std::min<std::size_t>(text.size(), 15), '0');
    return text + "e" + std::to_string(digits.exponent);
}

std::string text_of(const reference::ExactDecimal& decimal) {
    return decimal.digits + "e" + std::to_string(decimal.exponent);
}

bool in_exact_range(double magnitude) { return magnitude >= 1e-8 && magnitude < 1e15; }

// Both routes, where each applies, against the digits of the exact decimal expansion.
void expect_reference_digits(const std::vector<double>& magnitudes) {
    for (const double magnitude : magnitudes) {
        if (!std::isfinite(magnitude)) continue;
        const std::string expected = text_of(reference::fifteen_digits(magnitude));
        ASSERT_EQ(text_of(fifteen_digits(magnitude)), expected) << std::hexfloat << magnitude;
        const std::optional<FifteenDigits> exact = fifteen_digits_exactly(magnitude);
        ASSERT_EQ(exact.has_value(), in_exact_range(magnitude)) << std::hexfloat << magnitude;
        if (exact) {
            ASSERT_EQ(text_of(*exact), expected) << std::hexfloat << magnitude;
        }
    }
}

TEST(FifteenDigits, ExactHalvesRoundAwayFromZero) {
    struct Case {
        double magnitude;
        std::string_view digits;
    };
    const std::vector<Case> cases = {
        {12849148672363.25, "128491486723633e13"},    // 2 rounds up, not to even
        {12849148672363.75, "128491486723638e13"},    // 7 rounds up, as it did to even
        {1234567890123.125, "123456789012313e12"},    // the tie at the thousandths, just below cents
        {123456789012.0625, "123456789012063e11"},
        {0x1p-22, "238418579101563e-7"},               // 2.384185791015625e-7
        {1234567890123444.0, "123456789012344e15"},    // an integer: to_chars' range, not the exact one
        {1234567890123446.0, "123456789012345e15"},
        {1234567890123445.0, "123456789012345e15"},
        {12345678901234450.0, "123456789012345e16"},   // the largest magnitudes that can tie
        {0.5, "500000000000000e-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.digits));
        EXPECT_EQ(text_of(fifteen_digits(c.magnitude)), c.digits);
        if (const std::optional<FifteenDigits> exact = fifteen_digits_exactly(c.magnitude)) {
            EXPECT_EQ(text_of(*exact), c.digits);
        }
        // The neighbours of a tie are no ties: below goes down, above goes up.
        expect_reference_digits({std::nextafter(c.magnitude, 0.0), std::nextafter(c.magnitude, kInfinity)});
    }
}

TEST(FifteenDigits, NeverRoundUpPastTheLargestDouble) {
    // 1.7976931348623157e308 would be 1.79769313486232e308, which no double can hold.
    EXPECT_EQ(text_of(fifteen_digits(kMax)), "179769313486231e308");
    EXPECT_EQ(text_of(fifteen_digits(1.79769313486231e308)), "179769313486231e308");
    EXPECT_EQ(text_of(fifteen_digits(1.79769313486230e308)), "179769313486230e308");
    std::vector<double> top;
    add_neighbours(top, std::nextafter(kMax, 0.0));
    add_neighbours(top, 1.797693134862315e308);
    expect_reference_digits(top);
}

TEST(FifteenDigits, ZeroAndSubnormals) {
    EXPECT_EQ(text_of(fifteen_digits(0.0)), "000000000000000e0");
    expect_reference_digits({std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                             0x1p-1060, 3e-320});
}

TEST(FifteenDigitsExactly, OnlyFrom1e8To1e15) {
    EXPECT_FALSE(fifteen_digits_exactly(0.0));
    EXPECT_FALSE(fifteen_digits_exactly(std::nextafter(1e-8, 0.0)));
    EXPECT_TRUE(fifteen_digits_exactly(1e-8));
    EXPECT_TRUE(fifteen_digits_exactly(std::nextafter(1e15, 0.0)));
    EXPECT_FALSE(fifteen_digits_exactly(1e15));
    EXPECT_FALSE(fifteen_digits_exactly(kInfinity));
    EXPECT_FALSE(fifteen_digits_exactly(std::numeric_limits<double>::quiet_NaN()));
}

TEST(FifteenDigitsExactly, EdgesAgreeWithTheExactExpansion) {
    std::vector<double> values = reference::edge_magnitudes();
    // The exact route starts at 1e-8.
    for (int exponent = -10; exponent <= -7; ++exponent) add_neighbours(values, std::pow(10.0, exponent));
    expect_reference_digits(values);
}

TEST(FifteenDigitsExactly, ExactTiesAgreeWithTheExactExpansion) {
    std::vector<double> values;
    for (const double tie : reference::fifteenth_digit_ties(11, 200)) add_neighbours(values, tie);
    ASSERT_GT(values.size(), 10'000U);
    expect_reference_digits(values);
}

TEST(FifteenDigitsExactly, RandomMagnitudesAgreeWithTheExactExpansion) {
    expect_reference_digits(reference::random_magnitudes(3, 30'000));
}

}  // namespace
}  // namespace interest
