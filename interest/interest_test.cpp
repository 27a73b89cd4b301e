#include "interest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace interest {
namespace {

// The bits of a finite result, so that -0 and 0 differ; nothing for no result or an infinite one.
std::optional<std::uint64_t> bits_of(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return std::bit_cast<std::uint64_t>(*value);
}

// Each expected value is the exact result of the steps, each product rounded to 53 bits with
// no bound on its exponent and the quotient rounded once to a double, worked out in exact
// rational arithmetic apart from this code.
struct InterestCase {
    double capital;
    double rate;
    double days;
    double expected;
};

void expect_interest(const std::vector<InterestCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << c.capital << " at " << c.rate << " % for " << c.days
                                        << " days, expected " << c.expected);
        EXPECT_EQ(bits_of(simple_interest(c.capital, c.rate, c.days)), bits_of(c.expected));
    }
}

TEST(SimpleInterest, ComputesCommercialInterestOnA360DayYear) {
    expect_interest({
        {1000, 5, 360, 50},
        {10000, 5, 90, 125},
        {1000, 5, 30, 4.166666666666667},  // 25/6
        {-1000, 5, 360, -50},
        {1000, -5, 360, -50},
        {1000, 5, 720, 100},  // more than a year
        {1000, 5, 0.5, 0.06944444444444445},  // 5/72
        {0, 5, 360, 0},
        {1000, 0, 360, 0},
        {1000, 5, 0, 0},
    });
}

TEST(SimpleInterest, IntermediateProductsBeyondTheDoubleRangeDoNotOverflow) {
    constexpr double kMax = std::numeric_limits<double>::max();
    expect_interest({
        // 1e300 × 1e10 is far beyond the largest double, the quotient is not.
        {1e300, 1e10, 1, 2.777777777777778e305},
        {1e300, 0, 1e300, 0},
        {0, 1e300, 1e300, 0},
        // × 36000 and ÷ 36000 each round, to one below the largest double.
        {kMax, 36000, 1, 1.7976931348623155e308},
        {1, kMax, 36000, 1.7976931348623155e308},
    });
}

TEST(SimpleInterest, TooSmallAResultBecomesZeroOrSubnormalWithoutFailing) {
    expect_interest({
        {1e-300, 1e-300, 1, 0},
        {1e-300, 1e-10, 36000, 1e-310},  // subnormal
    });
}

// A subnormal quotient is rounded once, to its own last bit, as a double division rounds it:
// rounded to 53 bits first, these would round a second time to the wrong side.
TEST(SimpleInterest, RoundsASubnormalResultOnce) {
    expect_interest({
        {1, 1e-305, 30, 0x0.5fe080ec04205p-1022},
        {-36000, -0x0.fffffffffffffp-1022, 0x1.05d74e41f15e8p-1, 0x0.82eba720f8af3p-1022},
        // Exact quotients halfway between two subnormals, (2^39 + 1/2) and (2^39 + 3/2) × 2^-1074:
        // ties to even, down and up.
        {0x1.1940000001194p-1020, 1, 1, 0x0.0008000000000p-1022},
        {-0x1.19400000034bcp-1020, 0.5, 2, -0x0.0008000000002p-1022},
        // Half the smallest subnormal is a tie to zero; three quarters of it round up.
        {0x1p-1045, 36000, 0x1p-30, 0},
        {0x1.8p-1045, 36000, 0x1p-30, 0x0.0000000000001p-1022},
    });
}

// Below the normal range a product keeps its 53 bits, where a double would keep fewer.
TEST(SimpleInterest, ProductsBelowTheNormalRangeKeepTheirBits) {
    expect_interest({
        // The first product, (2^53 - 1) × 2^-1075, is exact; plain doubles round it up to 2^-1022.
        {-0x1p-1022, -36000, 0x1.fffffffffffffp-1, 0x0.fffffffffffffp-1022},
        // The second product, 36000 × 2^-1075 × (1 + 2^-20), is exact and its quotient just above a
        // tie; plain doubles round it to the subnormal 36000 × 2^-1075, whose quotient is the tie.
        {0x1.194p-6, 0x1.00001p-1054, 1, 0x0.0000000000001p-1022},
    });
}

TEST(SimpleInterest, ResultBeyondTheDoubleRangeIsNothing) {
    EXPECT_EQ(simple_interest(1e300, 1e300, 1), std::nullopt);
    EXPECT_EQ(simple_interest(-1e300, 1e300, 1), std::nullopt);
    EXPECT_EQ(simple_interest(std::numeric_limits<double>::max(), 36001, 1), std::nullopt);
}

TEST(SimpleInterest, NonFiniteInputsGiveNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(simple_interest(inf, 5, 360), std::nullopt);
    EXPECT_EQ(simple_interest(inf, 0, 360), std::nullopt);
    EXPECT_EQ(simple_interest(1000, nan, 360), std::nullopt);
    EXPECT_EQ(simple_interest(1000, 5, -inf), std::nullopt);
    EXPECT_EQ(simple_interest(1e-300, 1e-300, inf), std::nullopt);
}

double plain_interest(double capital, double rate, double days) {
    double product = days * capital;
    product = product * rate;
    return product / 36000;
}

// significand × 2^exponent, the significand in [1/2, 1) or zero, as frexp splits a double.
struct Scaled {
    double significand;
    int exponent;
};

Scaled scaled(double value) {
    Scaled result{};
    result.significand = std::frexp(value, &result.exponent);
    return result;
}

// The product of two significands is a double in [1/4, 1), rounded to 53 bits as a double product
// rounds, but its exponent is added apart and so is unbounded.
Scaled scaled_product(const Scaled& a, double factor) {
    const Scaled b = scaled(factor);
    Scaled result = scaled(a.significand * b.significand);
    result.exponent += a.exponent + b.exponent;
    return result;
}

// Where a product rounded to 53 bits is zero or within the normal range, plain doubles round the
// exact product to the same double; below it they keep fewer bits, above it they overflow.
bool plain_product_alike(const Scaled& product) {
    return product.significand == 0 || (product.exponent >= std::numeric_limits<double>::min_exponent &&
                                        product.exponent <= std::numeric_limits<double>::max_exponent);
}

// The product ÷ 36000 in one double division, which rounds it once, subnormal too: the dividend
// and the divisor each take a part of the exponent, so that both are exact normal doubles. Beyond
// ±2000 the quotient is zero or infinite either way.
double scaled_quotient(const Scaled& product) {
    const int exponent = std::clamp(product.exponent, -2000, 2000);
    const int dividend_exponent = std::clamp(exponent, -1000, 1000);
    return std::ldexp(product.significand, dividend_exponent) /
           std::ldexp(36000.0, dividend_exponent - exponent);
}

struct Inputs {
    double capital;
    double rate;
    double days;
};

// Over the whole range the result is that of the scaled steps, and nothing where they give no
// finite double. Wherever neither product leaves the normal range, it is also that of plain
// doubles, to the bit, subnormal results included. `least_compared` and `least_subnormal` guard
// against a draw that seldom gives a case the plain evaluation can be compared in; the tests ask
// for a little less than their seeds give.
void expect_agreement_with_plain_evaluation(std::mt19937_64& random, auto draw, int rounds, int least_compared,
                                            int least_subnormal = 0) {
    int compared = 0;
    int subnormal = 0;
    for (int i = 0; i < rounds; ++i) {
        const auto [capital, rate, days] = draw(random);
        const std::optional<double> wide = simple_interest(capital, rate, days);
        const Scaled first = scaled_product(scaled(days), capital);
        const Scaled product = scaled_product(first, rate);
        ASSERT_EQ(bits_of(wide), bits_of(scaled_quotient(product)))
            << std::hexfloat << capital << " at " << rate << " % for " << days << " days";
        if (!plain_product_alike(first) || !plain_product_alike(product)) continue;
        const double plain = plain_interest(capital, rate, days);
        ++compared;
        if (std::fpclassify(plain) == FP_SUBNORMAL) ++subnormal;
        ASSERT_EQ(bits_of(wide), bits_of(plain))
            << std::hexfloat << capital << " at " << rate << " % for " << days << " days";
    }
    EXPECT_GE(compared, least_compared);
    EXPECT_GE(subnormal, least_subnormal);
}

// Capital, rate and days each drawn on their own.
auto independently(auto draw) {
    return [draw](std::mt19937_64& random) mutable {
        const double capital = draw(random);
        const double rate = draw(random);
        const double days = draw(random);
        return Inputs{capital, rate, days};
    };
}

// Random sign and 53-bit significand, binary exponent in [-340, 340): products that reach far
// beyond the double range either way, and many that stay normal.
double random_double(std::mt19937_64& random) {
    const double significand = std::ldexp(static_cast<double>(random() >> 11), -53);
    const double sign = (random() & 1) != 0 ? -1.0 : 1.0;
    return sign * std::ldexp(significand, static_cast<int>(random() % 680) - 340);
}

// Any finite double, subnormals included, whose bits are drawn at random.
double random_bits(std::mt19937_64& random) {
    double value = 0;
    do {
        value = std::bit_cast<double>(random());
    } while (!std::isfinite(value));
    return value;
}

// Random significands from 2^-370 to 2^-330: three of them end near the bottom of the normal
// range, most below it, subnormal or zero.
double random_small(std::mt19937_64& random) {
    const double significand = std::ldexp(static_cast<double>(random() >> 11), -53);
    return std::ldexp(significand, -330 - static_cast<int>(random() % 40));
}

int uniform(std::mt19937_64& random, int lowest, int highest) {
    return std::uniform_int_distribution<int>(lowest, highest)(random);
}

// A significand in [1, 2) or a little above, of a kind where rounding goes wrong most easily:
// one (a power of two); a few bits (exact products, and ties); 1125/1024 times a few bits, which
// 36000 = 1125 × 2^5 cancels (exact quotients, and ties between subnormals); all ones; 53 random bits.
double awkward_significand(std::mt19937_64& random) {
    switch (random() % 5) {
        case 0:
            return 1;
        case 1:
            return 1 + std::ldexp(static_cast<double>(random() >> 40), -24);
        case 2:
            return 1125.0 / 1024 * (1 + std::ldexp(static_cast<double>(random() >> 56), -8));
        case 3:
            return 2 - std::ldexp(static_cast<double>(1 + (random() % 8)), -52);
        default:
            return 1 + std::ldexp(static_cast<double>(random() >> 12), -52);
    }
}

double with_random_sign(std::mt19937_64& random, double magnitude) {
    return (random() & 1) != 0 ? -magnitude : magnitude;
}

// Inputs whose interest lands about 2^`result` and whose first product about 2^`first` (36000 is
// about 2^15): half of them subnormal results that plain doubles can be compared in, from 2^-1040
// to just above 2^-1022, the others anywhere from zero to just above the normal range; one first
// product in four straddles the bottom of the normal range.
Inputs near_the_bottom_of_the_normal_range(std::mt19937_64& random) {
    const int result = (random() & 1) != 0 ? uniform(random, -1040, -1018) : uniform(random, -1080, -1010);
    const int first = (random() % 4) == 0 ? uniform(random, -1025, -1019) : uniform(random, -1025, result + 1035);
    const int of_days = uniform(random, std::max(-1074, first - 1023), std::min(1023, first + 1074));
    const auto draw = [&random](int exponent) {
        return with_random_sign(random, std::ldexp(awkward_significand(random), exponent));
    };
    const double days = draw(of_days);
    const double capital = draw(first - of_days);
    const double rate = draw(result + 15 - first);
    return {capital, rate, days};
}

TEST(SimpleInterest, AgreesBitForBitWithPlainDoubleEvaluation) {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> everyday(-1e7, 1e7);
    expect_agreement_with_plain_evaluation(random, independently(everyday), 200000, 200000 / 4);
    expect_agreement_with_plain_evaluation(random, independently(random_double), 500000, 500000 / 4);
}

TEST(SimpleInterest, AgreesBitForBitWithScaledDoubleStepsOverTheWholeRange) {
    std::mt19937_64 random(20261225);
    expect_agreement_with_plain_evaluation(random, independently(random_bits), 100000, 50000, 250);
    expect_agreement_with_plain_evaluation(random, independently(random_small), 100000, 5000, 4000);
}

TEST(SimpleInterest, AgreesBitForBitAtTheBottomOfTheNormalRange) {
    std::mt19937_64 random(20261228);
    expect_agreement_with_plain_evaluation(random, near_the_bottom_of_the_normal_range, 200000, 100000, 60000);
}

}  // namespace
}  // namespace interest
