#include "interest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace interest {
namespace {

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
        SCOPED_TRACE(testing::Message() << c.capital << " at " << c.rate << " % for " << c.days << " days");
        EXPECT_EQ(simple_interest(c.capital, c.rate, c.days), c.expected);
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

// The same steps in double arithmetic on significands split off with frexp, their exponents
// added apart and put back with ldexp, which rounds a subnormal result: a reference for the
// whole range.
double scaled_interest(double capital, double rate, double days) {
    int exponent = 0;
    int step = 0;
    double significand = std::frexp(days, &exponent);
    for (const double factor : {capital, rate}) {
        significand *= std::frexp(factor, &step);
        exponent += step;
        significand = std::frexp(significand, &step);
        exponent += step;
    }
    return std::ldexp(significand / 36000, exponent);
}

// Wherever every step of the plain evaluation is a normal double, the result is the same to the
// bit; everywhere it is that of the scaled steps, nothing where they give no finite double.
// `least_compared` guards against a generator that never produces a case the plain evaluation
// can be compared in.
void expect_agreement_with_plain_evaluation(std::mt19937_64& random, auto draw, int rounds,
                                            int least_compared) {
    int compared = 0;
    for (int i = 0; i < rounds; ++i) {
        const double capital = draw(random);
        const double rate = draw(random);
        const double days = draw(random);
        const std::optional<double> wide = simple_interest(capital, rate, days);
        const double scaled = scaled_interest(capital, rate, days);
        if (!std::isfinite(scaled)) {
            ASSERT_EQ(wide, std::nullopt) << capital << " at " << rate << " % for " << days << " days";
            continue;
        }
        ASSERT_TRUE(wide.has_value()) << capital << " at " << rate << " % for " << days << " days";
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*wide), std::bit_cast<std::uint64_t>(scaled))
            << capital << " at " << rate << " % for " << days << " days";
        const double product = days * capital;
        const double plain = plain_interest(capital, rate, days);
        const bool zero_input = capital == 0 || rate == 0 || days == 0;
        if (!zero_input && (!std::isnormal(product) || !std::isnormal(product * rate) || !std::isnormal(plain))) {
            continue;
        }
        ++compared;
        ASSERT_EQ(std::bit_cast<std::uint64_t>(*wide), std::bit_cast<std::uint64_t>(plain))
            << capital << " at " << rate << " % for " << days << " days";
    }
    EXPECT_GE(compared, least_compared);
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

// Random significands around 2^-350: three of them end below the normal range, subnormal or zero.
double random_small(std::mt19937_64& random) {
    const double significand = std::ldexp(static_cast<double>(random() >> 11), -53);
    return std::ldexp(significand, -340 - static_cast<int>(random() % 20));
}

TEST(SimpleInterest, AgreesBitForBitWithPlainDoubleEvaluation) {
    std::mt19937_64 random(20261222);
    std::uniform_real_distribution<double> everyday(-1e7, 1e7);
    expect_agreement_with_plain_evaluation(random, everyday, 200000, 200000 / 4);
    expect_agreement_with_plain_evaluation(random, random_double, 500000, 500000 / 4);
}

TEST(SimpleInterest, AgreesBitForBitWithScaledDoubleStepsOverTheWholeRange) {
    std::mt19937_64 random(20261225);
    expect_agreement_with_plain_evaluation(random, random_bits, 100000, 0);
    expect_agreement_with_plain_evaluation(random, random_small, 100000, 0);
}

}  // namespace
}  // namespace interest
