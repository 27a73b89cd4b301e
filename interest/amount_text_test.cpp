/*
 * Checks amount_text in three ways: against texts written out by hand, against a reference
 * implementation, and by reading its output back with read_number. The tables fix the pattern, the
 * rounding, the minus sign and the separators. The reference comparison runs edge values, exact
 * ties and random magnitudes with both signs. For reading back, the shown amount is also turned
 * into plain ASCII and parsed with std::from_chars, so the expected double does not depend on
 * read_number.
 */
#include "amount_text.h"
#include "read_number.h"
#include "reference_amount.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace interest {
namespace {

using namespace test_separators;

struct AmountCase {
    double value;
    std::string expected;
};

// A failed row does not end the loop, so one run reports every wrong row, each with its value from
// the trace.
void expect_amounts(const Separators& separators, std::initializer_list<AmountCase> cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        EXPECT_EQ(amount_text(c.value, separators), c.expected);
    }
}

TEST(AmountText, WritesThePatternUnderGermanSettings) {
    expect_amounts(kGerman, {
        {0, "0,00 €"},
        {0.004, "0,00 €"},
        {0.05, "0,05 €"},
        {0.5, "0,50 €"},
        {4.166666666666667, "4,17 €"},
        {125, "125,00 €"},
        {999.999, "1.000,00 €"},  // rounding carries into a new group
        {1000, "1.000,00 €"},
        {123456, "123.456,00 €"},
        {1234567.891, "1.234.567,89 €"},
        {-50, "-50,00 €"},
        {-1234567.891, "-1.234.567,89 €"},
    });
}

// For 1.005 the 15 digits are 100500000000000, and dividing by 10^12 leaves 100 cents and exactly
// half a divisor, so it becomes 101. For 1.1149999999999 the remainder is 499999999990, just under
// half, so it stays at 111.
TEST(AmountText, RoundsWhatWasTypedNotTheBinaryValue) {
    // Each of these is stored a little below the half; 15 significant digits restore it.
    expect_amounts(kGerman, {
        {1.005, "1,01 €"},
        {2.675, "2,68 €"},
        {0.125, "0,13 €"},
        {-0.125, "-0,13 €"},
        {1.015, "1,02 €"},
        {8.345, "8,35 €"},
        {0.005, "0,01 €"},
        {0.0049999, "0,00 €"},
        {0.015, "0,02 €"},
        {1.1149999999999, "1,11 €"},
        {9.995, "10,00 €"},
        {99999999.995, "100.000.000,00 €"},
    });
}

// The sign depends on the rounded cents, not on the value: -0.004 gives 0 cents and loses its
// minus, while -0.005 gives 1 cent and keeps it.
TEST(AmountText, NegativeValueThatRoundsToZeroHasNoMinus) {
    expect_amounts(kGerman, {
        {-0.0, "0,00 €"},
        {-0.004, "0,00 €"},
        {-1e-300, "0,00 €"},
        {-std::numeric_limits<double>::denorm_min(), "0,00 €"},
        {-0.005, "-0,01 €"},
    });
}

TEST(AmountText, WritesEveryIntegerDigitOfHugeValues) {
    // 1e300 × 1e10 ÷ 36000: fifteen significant digits, then zeros, 306 integer digits in all.
    std::string expected = "277.777.777.777.778";
    // 306 digits make 102 groups of three. The five groups above hold the significant digits,
    // which leaves 97 groups of zeros.
    for (int group = 0; group < 97; ++group) {
        expected += ".000";
    }
    EXPECT_EQ(amount_text(2.7777777777777778e305, kGerman), expected + ",00 €");

    EXPECT_EQ(amount_text(1e15, kGerman), "1.000.000.000.000.000,00 €");
    // The digits past the fifteenth are rounded away even before the decimal separator: ...345678
    // becomes ...346000.
    EXPECT_EQ(amount_text(123456789012345678.0, kGerman), "123.456.789.012.346.000,00 €");
    // The largest double's 15 digits do not round up to 1.79769313486232e308, beyond any double.
    const std::string largest = amount_text(std::numeric_limits<double>::max(), kGerman);
    EXPECT_EQ(largest.substr(0, 20), "179.769.313.486.231.");
    // Sizes are in bytes: 309 digits, 102 one-byte group separators and 7 bytes for ",00 €", of
    // which the euro sign takes three.
    EXPECT_EQ(largest.size(), 309 + 102 + std::string(",00 €").size());
}

TEST(AmountText, FollowsTheSeparatorsButAlwaysEndsInSpaceAndEuro) {
    expect_amounts(kUsEnglish, {{1234567.891, "1,234,567.89 €"}, {125, "125.00 €"}, {-0.125, "-0.13 €"}});
    expect_amounts(kFrench, {{1234567.891, "1\u202F234\u202F567,89 €"},
                             {999.999, "1\u202F000,00 €"},
                             {-1234.5, "-1\u202F234,50 €"},
                             {123456, "123\u202F456,00 €"}});
    expect_amounts(kSwissGerman, {{1234567.891, "1\u2019234\u2019567.89 €"}});
    // The minus is always the ASCII hyphen-minus, whatever the settings' own minus sign.
    expect_amounts(kSwedish, {{-1234567.891, "-1\u00A0234\u00A0567,89 €"}});
}

TEST(AmountText, RefusesValuesThatAreNotFinite) {
    EXPECT_THROW(amount_text(std::numeric_limits<double>::infinity(), kGerman), std::domain_error);
    EXPECT_THROW(amount_text(std::numeric_limits<double>::quiet_NaN(), kGerman), std::domain_error);
}

// Under German separators, and under French ones, whose group separator U+202F takes three bytes.
void expect_as_reference(const std::vector<double>& values) {
    // ASSERT_EQ leaves this helper at the first mismatch, so a fault common to many values is
    // reported once per call. The value is printed in hexadecimal, which shows the exact double.
    for (const Separators* separators : {&kGerman, &kFrench}) {
        for (const double value : values) {
            for (const double signed_value : {value, -value}) {
                ASSERT_EQ(amount_text(signed_value, *separators),
                          reference::amount(signed_value, *separators))
                    << std::hexfloat << signed_value;
            }
        }
    }
}

TEST(AmountTextExactDigits, EdgesAgreeWithTheReference) { expect_as_reference(reference::edge_magnitudes()); }

// In the first row the 15 digits 128491486723632 are followed by exactly 5, so they end in 633,
// and one zero fills up the cents: "363,30". The last row is the next double below that tie and
// must stay at "363,20".
TEST(AmountText, ExactHalfAtTheFifteenthDigitRoundsAwayFromZero) {
    // The same rule as at the cents: 14 integer digits and .25 keep the 2, then 5 rounds it up.
    expect_amounts(kGerman, {
        {12849148672363.25, "12.849.148.672.363,30 €"},
        {-12849148672363.25, "-12.849.148.672.363,30 €"},
        {12849148672363.75, "12.849.148.672.363,80 €"},
        {1234567890123.125, "1.234.567.890.123,13 €"},
        {1234567890123445.0, "1.234.567.890.123.450,00 €"},
        {std::nextafter(12849148672363.25, 0.0), "12.849.148.672.363,20 €"},
    });
}

TEST(AmountTextExactDigits, ExactTiesAtFifteenDigitsAgreeWithTheReference) {
    const std::vector<double> values = reference::fifteenth_digit_ties(11, 200);
    // With an empty list the comparison would pass without having checked anything.
    ASSERT_FALSE(values.empty());
    expect_as_reference(values);
}

TEST(AmountTextExactDigits, RandomAmountsAgreeWithTheReference) {
    expect_as_reference(reference::random_magnitudes(3, 50'000));
}

// The number an amount text shows, as plain ASCII for from_chars: "-1234567.89".
std::string shown_ascii(std::string_view text, const Separators& separators) {
    std::string ascii;
    // Separators are matched whole because they can take several bytes, and the digits and the
    // minus are copied byte by byte. "-1.234,50 €" gives "-1234.50". Neither separator may be
    // empty: it would match everywhere and i would not advance.
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        if (rest.starts_with(separators.decimal)) {
            ascii += '.';
            i += separators.decimal.size();
        } else if (rest.starts_with(separators.group)) {
            i += separators.group.size();
        } else if (rest.starts_with(" \u20AC")) {
            break;
        } else {
            ascii += rest.front();
            ++i;
        }
    }
    return ascii;
}

// from_chars ignores the locale and rounds to the nearest double. The check on ptr makes sure the
// whole text was used, since from_chars otherwise stops quietly at the first character that does
// not fit.
double nearest_double(std::string_view ascii) {
    double value = 0;
    const auto [ptr, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    EXPECT_EQ(ec, std::errc()) << ascii;
    EXPECT_EQ(ptr, ascii.data() + ascii.size()) << ascii;
    return value;
}

// The bits of a number read, so -0 and 0 differ; nothing for no number.
std::optional<std::uint64_t> bits_of(std::optional<double> value) {
    if (!value) return std::nullopt;
    return std::bit_cast<std::uint64_t>(*value);
}

// What the window writes, a user can paste back: the text, euro sign and all, reads as the
// double nearest to the amount it shows, under every example set of separators.
void expect_read_back(const std::vector<double>& values) {
    for (const Separators* separators : {&kGerman, &kUsEnglish, &kFrench, &kSwissGerman, &kSwedish}) {
        for (const double value : values) {
            const std::string text = amount_text(value, *separators);
            // The target is the amount shown, not the original value: 999.995 is shown as
            // "1.000,00 €" and must read back as 1000.
            const double nearest = nearest_double(shown_ascii(text, *separators));
            // Comparing bits also requires "0,00 €", the text for -0.004, to read as positive
            // zero. A text that is not read gives an empty optional and fails.
            ASSERT_EQ(bits_of(read_number(text, *separators)),
                      std::optional(std::bit_cast<std::uint64_t>(nearest)))
                << text;
        }
    }
}

TEST(AmountTextReadBack, EveryAmountTextIsANumberForReadNumber) {
    EXPECT_EQ(read_number(amount_text(1234567.891, kGerman), kGerman), 1234567.89);
    EXPECT_EQ(read_number(amount_text(-50, kSwedish), kSwedish), -50.0);
    EXPECT_EQ(read_number(amount_text(0.004, kFrench), kFrench), 0.0);

    // The largest doubles check that the shown amount, cut to 15 digits, still lies within the
    // range of a double.
    constexpr double kMax = std::numeric_limits<double>::max();
    std::vector<double> values{0.0, -0.0, 0.005, -0.004, 1.005, 125, 999.995, 1234567.891,
                               12849148672363.25, 1e15, 2.7777777777777778e305, kMax, -kMax,
                               std::nextafter(kMax, 0.0), 1.797693134862315e308, 1.79769313486231e308,
                               std::numeric_limits<double>::denorm_min()};
    std::mt19937_64 random(5);
    std::uniform_int_distribution<std::uint64_t> any_bits;
    // Random bit patterns spread the values over all exponents and both signs, which a uniform
    // range of amounts would not. Infinities and NaNs turn up too and are left out, because
    // amount_text throws for them.
    for (int i = 0; i < 20'000; ++i) {
        const auto any = std::bit_cast<double>(any_bits(random));
        if (std::isfinite(any)) values.push_back(any);
    }
    expect_read_back(values);
}

}  // namespace
}  // namespace interest
