#include "read_number.h"
#include "read_number_checks.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using namespace interest::read_number_checks;
using namespace interest::test_separators;

// The reference: the same value written in plain ASCII, converted by from_chars.
double ascii_value(std::string_view ascii) {
    double value = 0.0;
    const auto [ptr, ec] =
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
    EXPECT_EQ(ec, std::errc()) << ascii;
    EXPECT_EQ(ptr, ascii.data() + ascii.size()) << ascii;
    return value;
}

// Decimal digits of 5^n; 5^n * 10^-n is exactly 2^-n, a halfway case when n = 1075.
std::string power_of_five(int n) {
    std::vector<int> digits{1};  // least significant first
    for (int i = 0; i < n; ++i) {
        int carry = 0;
        for (int& digit : digits) {
            const int product = (digit * 5) + carry;
            digit = product % 10;
            carry = product / 10;
        }
        if (carry != 0) digits.push_back(carry);
    }
    std::string text;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) text += static_cast<char>('0' + *it);
    return text;
}

constexpr double kMax = std::numeric_limits<double>::max();
constexpr double kMinNormal = std::numeric_limits<double>::min();
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

TEST(ReadNumberRounding, MatchesFromCharsOfPlainAscii) {
    struct Case {
        std::string_view german;
        std::string_view ascii;
    };
    const std::vector<Case> cases = {
        {"0,1", "0.1"},
        {"0,3", "0.3"},
        {"1.234.567,891", "1234567.891"},
        {"9.007.199.254.740.993", "9007199254740993"},
        {"9.007.199.254.740.995", "9007199254740995"},
        {"2,2250738585072011e-308", "2.2250738585072011e-308"},
        {"2,2250738585072012e-308", "2.2250738585072012e-308"},
        {"1e-310", "1e-310"},
        {"4e-324", "4e-324"},
        {"123.456.789.012.345.678.901.234.567.890", "123456789012345678901234567890"},
        {"0,000000000000000000000000000012345678901234567890123", "1.2345678901234567890123e-29"},
        {"8,988465674311579e307", "8.988465674311579e307"},
        {"-4,9406564584124654e-324", "-4.9406564584124654e-324"},
        {"1,7976931348623157e308", "1.7976931348623157e308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.german));
        EXPECT_TRUE(reads_as(c.german, kGerman, ascii_value(c.ascii)));
    }
}

TEST(ReadNumberRounding, HardCasesGiveTheNearestDouble) {
    // Just below the smallest normal double, and just at it.
    EXPECT_TRUE(reads_as("2.2250738585072011e-308", kUsEnglish, std::bit_cast<double>(0x000FFFFFFFFFFFFFULL)));
    EXPECT_TRUE(reads_as("2.2250738585072012e-308", kUsEnglish, kMinNormal));
    // 2^53 + 1 lies halfway between two doubles: ties go to the even one.
    EXPECT_TRUE(reads_as("9007199254740993", kUsEnglish, 9007199254740992.0));
    EXPECT_TRUE(reads_as("9007199254740995", kUsEnglish, 9007199254740996.0));
    EXPECT_TRUE(reads_as("1e-310", kUsEnglish, 1e-310));
    EXPECT_TRUE(reads_as("4e-324", kUsEnglish, kMinSubnormal));
}

TEST(ReadNumberRounding, DigitsFarBehindTheHalfwayPointDecide) {
    // Far more digits than are kept: only a non-zero one at the very end
    // lifts the value above the halfway point.
    const std::string zeros = repeat("0", 800);
    const std::string halfway = "9007199254740993," + zeros;
    EXPECT_TRUE(reads_as(halfway, kGerman, 9007199254740992.0));
    EXPECT_TRUE(reads_as(halfway + "1", kGerman, 9007199254740994.0));
    EXPECT_TRUE(reads_as(halfway + "1", kGerman, ascii_value("9007199254740993.0000001")));
    EXPECT_TRUE(reads_as("-" + halfway + "1", kGerman, -9007199254740994.0));
    EXPECT_TRUE(reads_as("9007199254740993" + zeros + "1e-801", kGerman, 9007199254740994.0));

    // Exactly half the smallest subnormal rounds to zero (even); a hair more does not.
    const std::string half_min = power_of_five(1075);
    ASSERT_EQ(half_min.size(), 752U);
    EXPECT_TRUE(reads_as(half_min + "e-1075", kGerman, 0.0));
    EXPECT_TRUE(reads_as(half_min + "1e-1076", kGerman, kMinSubnormal));
    EXPECT_TRUE(reads_as(half_min + zeros + "e-1875", kGerman, 0.0));
    EXPECT_TRUE(reads_as(half_min + zeros + "1e-1876", kGerman, kMinSubnormal));
    EXPECT_TRUE(reads_as("-" + half_min + zeros + "1e-1876", kGerman, -kMinSubnormal));
    // Just below halfway: ...5 becomes ...4 followed by nines.
    std::string below_half = half_min;
    below_half.back() = '4';
    EXPECT_TRUE(reads_as(below_half + repeat("9", 800) + "e-1875", kGerman, 0.0));
    // The same halfway value written as a fraction with its leading zeros.
    EXPECT_TRUE(reads_as("0," + repeat("0", 323) + half_min + "1", kGerman, kMinSubnormal));
}

TEST(ReadNumberRange, OverflowAndUnderflowBoundaries) {
    expect_accepted(kUsEnglish, {
                                    {"1.7976931348623157e308", kMax},
                                    // Below the halfway point to 2^1024, so still the largest double.
                                    {"1.7976931348623158e308", kMax},
                                    {"-1.7976931348623158e308", -kMax},
                                    {"179,769,313,486,231,570", 179769313486231570.0},
                                    {"0.0001e312", 1e308},
                                    {"1e308", 1e308},
                                    {"2.5e-324", kMinSubnormal},
                                    {"3e-324", kMinSubnormal},
                                    {"-3e-324", -kMinSubnormal},
                                    {"1e-320", 1e-320},
                                    {"1e-400", 0.0},
                                    {"1e-9223372036854775808", 0.0},
                                    {"0.1e-323", 0.0},
                                });
    expect_rejected(kUsEnglish, {
                                    "1.7976931348623159e308",
                                    "-1.7976931348623159e308",
                                    "1.8e308",
                                    "1e309",
                                    "10e308",
                                    "1e400",
                                    "-1e400",
                                    "1e9223372036854775808",
                                    "0.0001e313",
                                });
}

// The digits and the exponent gathered from the text must give what from_chars gives for the
// same number in plain ASCII: on the edges of exact doubles and on random texts around them.
TEST(ReadNumberConversion, EdgesGiveWhatFromCharsGives) {
    const std::vector<std::string_view> cases = {
        // Around 2^53, the largest integer of which all smaller ones are doubles.
        "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994",
        "9007199254740991e22", "9007199254740992e22", "9007199254740993e22",
        "9007199254740991e-22", "9007199254740992e-22", "9007199254740993e-22",
        "4503599627370497e-1", "4503599627370495e1",
        // Around 10^22, the largest power of ten that is a double.
        "1e22", "1e23", "1e-22", "1e-23", "3e22", "3e-22", "7e23", "7e-23",
        "123456789e22", "123456789e-22", "123456789e14", "123456789e-31",
        // 19 and 20 digits: the longest that fit a uint64, and past them.
        "9999999999999999999", "18446744073709551615", "18446744073709551616",
        "12345678901234567890", "1234567890123456789e-22",
        // Trailing zeros that make a long text a short number, or not.
        "1000000000000000000000000", "10000000000000000000000", "1000000000000000000000",
        "1000000000000000000000000e-24", "9007199254740992000", "9007199254740993000",
        "0.000000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
        "100000000000000000000000000000e-30",
        // Results that need rounding.
        "0.1", "0.2", "0.3", "2.675", "1.005", "8.345", "1234567.89", "4.25", "0.07",
        "3.0000000000000004", "0.30000000000000004", "123456789012345.67",
    };
    for (std::string_view ascii : cases) {
        SCOPED_TRACE(std::string(ascii));
        EXPECT_TRUE(reads_as(ascii, kUsEnglish, ascii_value(ascii)));
        EXPECT_TRUE(reads_as("-" + std::string(ascii), kUsEnglish, -ascii_value(ascii)));
    }
    expect_accepted(kGerman, {{"-0", -0.0}, {"-0e22", -0.0}, {"-0,000e-23", -0.0}, {"0e-400", 0.0}});
}

// A random number written twice: in plain ASCII for from_chars, and under German
// separators, grouped or not.
struct TwoSpellings {
    std::string ascii;
    std::string german;
};

TwoSpellings random_number(std::mt19937_64& random) {
    const auto below = [&random](std::size_t n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    const auto digit_run = [&](std::size_t length) {
        std::string run;
        for (std::size_t i = 0; i < length; ++i) {
            // Zeros are frequent, so leading and trailing zeros and halfway cases come up.
            run += below(3) == 0 ? '0' : static_cast<char>('0' + below(10));
        }
        return run;
    };
    // Mostly around 19 digits, the most a uint64 holds, sometimes far past them.
    const std::size_t length = below(8) == 0 ? 20 + below(40) : 1 + below(22);
    const std::size_t integer_length = below(length + 1);
    const std::string integer = digit_run(integer_length);
    const std::string fraction = digit_run(length - integer_length);
    const std::string sign = below(2) == 0 ? "-" : "";

    std::string grouped;
    const bool group = below(2) == 0 && !integer.empty();
    // A grouped integer part never begins with a zero, so grouping drops the leading zeros.
    const std::string_view digits =
        group ? std::string_view(integer).substr(std::min(integer.find_first_not_of('0'), integer.size() - 1))
              : std::string_view(integer);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (group && i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
        grouped += digits[i];
    }
    TwoSpellings number{sign + (integer.empty() ? "0" : integer), sign + grouped};
    if (!fraction.empty()) {
        number.ascii += "." + fraction;
        number.german += "," + fraction;
    }
    if (below(3) != 0) {
        const auto exponent = static_cast<int>(below(71)) - 35;  // both sides of ±22
        number.ascii += "e" + std::to_string(exponent);
        number.german += "e" + std::to_string(exponent);
    }
    return number;
}

TEST(ReadNumberConversion, RandomTextsGiveWhatFromCharsGives) {
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 200'000; ++i) {
        const TwoSpellings number = random_number(random);
        SCOPED_TRACE(number.german);
        ASSERT_TRUE(reads_as(number.german, kGerman, ascii_value(number.ascii)));
    }
}

TEST(ReadNumberConversion, RandomSmallIntegersTimesPowersOfTen) {
    // Mantissas up to 2^53 with powers of ten up to 10^22, all exact doubles, and one step past.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<std::uint64_t> mantissas(1, (std::uint64_t{1} << 53) + 1000);
    for (int i = 0; i < 100'000; ++i) {
        const std::string ascii = std::to_string(mantissas(random)) + "e" + std::to_string((i % 47) - 23);
        SCOPED_TRACE(ascii);
        ASSERT_TRUE(reads_as(ascii, kUsEnglish, ascii_value(ascii)));
    }
}

}  // namespace
