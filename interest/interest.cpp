#include "interest.h"

#include <cmath>

namespace interest {

namespace {

// A double with its binary exponent kept apart, so products never leave the double range.
// Scaling by powers of two is exact, so each product rounds exactly as the plain one would
// wherever the plain one stays normal.
struct WideNumber {
    double mantissa;  // 0, or 0.5 <= |mantissa| < 1, or not finite
    int exponent;     // three factors of at most 2^±1075 each: far inside an int

    static WideNumber from(double value) {
        // frexp leaves the exponent of an infinity or NaN unspecified; the value alone carries it.
        if (!std::isfinite(value)) return {value, 0};
        int exponent = 0;
        const double mantissa = std::frexp(value, &exponent);
        return {mantissa, exponent};
    }

    WideNumber times(const WideNumber& factor) const {
        WideNumber product = from(mantissa * factor.mantissa);
        product.exponent += exponent + factor.exponent;
        return product;
    }
};

constexpr double kPercentTimesDaysPerYear = 100.0 * 360.0;

}  // namespace

double simple_interest(double capital, double rate, double days) {
    const WideNumber product =
        WideNumber::from(days).times(WideNumber::from(capital)).times(WideNumber::from(rate));
    const double result = std::ldexp(product.mantissa / kPercentTimesDaysPerYear, product.exponent);
    // An infinite or NaN input ends up here too: inf × 0 is NaN.
    if (!std::isfinite(result)) {
        throw InterestOverflow();
    }
    return result;
}

}  // namespace interest
