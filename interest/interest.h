#pragma once

#include <optional>

namespace interest {

// Simple interest for a span of days at a yearly rate in percent, 360-day year:
// days × capital × rate ÷ 36000, in that order, each step rounded to nearest (ties to even) as
// IEEE double arithmetic rounds it, but with no bound on the exponent between the steps: the
// intermediate products cannot overflow, and the result equals the plain double evaluation
// wherever that stays within the normal range. Only the final quotient is rounded into the
// double range, so a result below it becomes subnormal or zero.
// Nothing when the result is beyond the largest finite double, or an input is not finite.
// Integer arithmetic throughout, so every processor and compiler gives the same bits.
[[nodiscard]] std::optional<double> simple_interest(double capital, double rate, double days);

}  // namespace interest
