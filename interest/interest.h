#pragma once

#include <stdexcept>

namespace interest {

// The interest is beyond the largest finite double (or not a number at all).
class InterestOverflow : public std::overflow_error {
public:
    InterestOverflow() : std::overflow_error("interest is beyond the double range") {}
};

// Simple interest for a span of days at a yearly rate in percent, 360-day year:
// days × capital × rate ÷ 36000, in that order.
// The intermediate products cannot overflow; only the final result is rounded to a double,
// and it equals the plain double evaluation wherever that stays within the normal range.
// Throws InterestOverflow when the result is not a finite double.
double simple_interest(double capital, double rate, double days);

}  // namespace interest
