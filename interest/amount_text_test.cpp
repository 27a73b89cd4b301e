#include "amount_text.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>

#include <algorithm>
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
    for (int group = 0; group < 97; ++group) {
        expected += ".000";
    }
    EXPECT_EQ(amount_text(2.7777777777777778e305, kGerman), expected + ",00 €");

    EXPECT_EQ(amount_text(1e15, kGerman), "1.000.000.000.000.000,00 €");
    EXPECT_EQ(amount_text(123456789012345678.0, kGerman), "123.456.789.012.346.000,00 €");
    const std::string largest = amount_text(std::numeric_limits<double>::max(), kGerman);
    EXPECT_EQ(largest.substr(0, 20), "179.769.313.486.232.");
    EXPECT_EQ(largest.size(), 309 + 102 + std::string(",00 €").size());
}

TEST(AmountText, FollowsTheSeparatorsButAlwaysEndsInSpaceAndEuro) {
    expect_amounts(kUsEnglish, {{1234567.891, "1,234,567.89 €"}, {125, "125.00 €"}, {-0.125, "-0.13 €"}});
    expect_amounts(kFrench, {{1234567.891, "1\u202F234\u202F567,89 €"}});
    expect_amounts(kSwissGerman, {{1234567.891, "1\u2019234\u2019567.89 €"}});
    // The minus is always the ASCII hyphen-minus, whatever the settings' own minus sign.
    expect_amounts(kSwedish, {{-1234567.891, "-1\u00A0234\u00A0567,89 €"}});
}

TEST(AmountText, RefusesValuesThatAreNotFinite) {
    EXPECT_THROW(amount_text(std::numeric_limits<double>::infinity(), kGerman), std::domain_error);
    EXPECT_THROW(amount_text(std::numeric_limits<double>::quiet_NaN(), kGerman), std::domain_error);
}

// The amount as first written, in plain string work over to_chars' 15 significant digits.
// amount_text finds the digits in exact integer arithmetic where it can; it must agree.
std::string reference_amount(double value, const Separators& separators) {
    std::array<char, 40> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                       std::chars_format::scientific, 14);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(written.ptr - buffer.data()));
    const std::size_t e = scientific.find('e');
    const std::string digits = std::string(scientific.substr(0, 1)) + std::string(scientific.substr(2, e - 2));
    const int kept = std::stoi(std::string(scientific.substr(e + 1))) + 1 + 2;

    std::string cents;
    char first_dropped = '0';
    if (kept > 0) {
        const auto wanted = static_cast<std::size_t>(kept);
        cents = digits.substr(0, std::min<std::size_t>(wanted, 15));
        cents.append(wanted > 15 ? wanted - 15 : 0, '0');
        if (wanted < 15) first_dropped = digits[wanted];
    } else if (kept == 0) {
        first_dropped = digits[0];
    }
    if (first_dropped >= '5') {
        std::size_t i = cents.size();
        for (; i > 0 && cents[i - 1] == '9'; --i) cents[i - 1] = '0';
        if (i == 0) {
            cents.insert(0, "1");
        } else {
            ++cents[i - 1];
        }
    }
    if (cents.size() < 3) cents.insert(0, 3 - cents.size(), '0');

    const std::string integer = cents.substr(0, cents.size() - 2);
    std::string text = value < 0 && cents.find_first_not_of('0') != std::string::npos ? "-" : "";
    for (std::size_t i = 0; i < integer.size(); ++i) {
        if (i > 0 && (integer.size() - i) % 3 == 0) text += separators.group;
        text += integer[i];
    }
    return text + separators.decimal + cents.substr(cents.size() - 2) + " \u20AC";
}

void expect_as_reference(const std::vector<double>& values) {
    for (const double value : values) {
        for (const double signed_value : {value, -value}) {
            ASSERT_EQ(amount_text(signed_value, kGerman), reference_amount(signed_value, kGerman))
                << std::hexfloat << signed_value;
        }
    }
    ASSERT_EQ(amount_text(values.front(), kFrench), reference_amount(values.front(), kFrench));
}

// A few doubles either side of `value`.
void add_neighbours(std::vector<double>& values, double value) {
    double below = value;
    double above = value;
    for (int step = 0; step < 3; ++step) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, std::numeric_limits<double>::infinity());
        values.insert(values.end(), {below, above});
    }
    values.push_back(value);
}

TEST(AmountTextExactDigits, EdgesAgreeWithToChars) {
    std::vector<double> values{0.0, std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::min(), std::numeric_limits<double>::max(),
                               1.005, 2.675, 0.125, 9.995, 99999999.995, 999999999999999.9,
                               123456789012344.5, 123456789012345.5, 999999999999999.5,
                               9007199254740992.0, 4503599627370496.5};
    // The fast path's bounds, every power of ten within and around them, and powers of two.
    for (int exponent = -16; exponent <= 17; ++exponent) add_neighbours(values, std::pow(10.0, exponent));
    for (int exponent = -50; exponent <= 55; ++exponent) add_neighbours(values, std::ldexp(1.0, exponent));
    // Numbers just below a power of ten, whose 15 digits round up into the next one.
    for (int exponent = -12; exponent <= 15; ++exponent) {
        add_neighbours(values, std::pow(10.0, exponent) * (1 - 5e-16));
        add_neighbours(values, std::pow(10.0, exponent) * (1 - 4e-15));
    }
    expect_as_reference(values);
}

TEST(AmountTextExactDigits, ExactTiesAtFifteenDigitsRoundToEven) {
    // odd × 2^-(k+1) of the right size has 15 digits, then exactly a 5: a tie for to_chars.
    std::mt19937_64 random(11);
    std::vector<double> values;
    for (int k = 0; k <= 27; ++k) {
        const double low = std::ldexp(std::pow(10.0, 14 - k), k + 1);
        const double high = std::min(std::ldexp(std::pow(10.0, 15 - k), k + 1), 0x1p53);
        if (!(low < high)) continue;
        std::uniform_int_distribution<std::uint64_t> odd(static_cast<std::uint64_t>(low) / 2,
                                                         static_cast<std::uint64_t>(high) / 2 - 1);
        for (int i = 0; i < 200; ++i) {
            values.push_back(std::ldexp(static_cast<double>(2 * odd(random) + 1), -(k + 1)));
        }
    }
    ASSERT_FALSE(values.empty());
    expect_as_reference(values);
}

TEST(AmountTextExactDigits, RandomAmountsAgreeWithToChars) {
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> decades(-16.0, 17.0);
    std::uniform_int_distribution<std::uint64_t> any_bits;
    std::uniform_int_distribution<long long> whole_cents(0, 100'000'000'000);
    std::vector<double> values;
    for (int i = 0; i < 50'000; ++i) {
        values.push_back(std::pow(10.0, decades(random)));  // every size of amount
        values.push_back(std::bit_cast<double>(any_bits(random) >> 1));  // any positive double
        // Half cents as typed and computed: the 15-digit step decides them.
        const double half_cent = (static_cast<double>(whole_cents(random)) + 0.5) / 100;
        values.insert(values.end(), {half_cent, std::nextafter(half_cent, 0.0), std::nextafter(half_cent, 1e300)});
    }
    values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !std::isfinite(v); }),
                 values.end());
    expect_as_reference(values);
}

}  // namespace
}  // namespace interest
