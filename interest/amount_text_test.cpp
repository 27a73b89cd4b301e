#include "amount_text.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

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

}  // namespace
}  // namespace interest
