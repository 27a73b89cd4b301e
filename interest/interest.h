#pragma once

#include <optional>

namespace interest {

// Simple interest for a span of days at a yearly rate in percent, 360-day year:
// days × capital × rate ÷ 36000, in that order, each step rounded to nearest (ties to even) as
// IEEE double arithmetic rounds it, but with no bound on the exponent of the two products: they
// keep 53 bits where a double would overflow or be subnormal. Only the quotient is rounded into
// the double range, once, so a result below it becomes subnormal or zero.
// So the result equals the plain double evaluation of the same steps, to the bit and subnormal
// results included, wherever each product rounded to 53 bits is zero or from 2^-1022 (the least
// normal double) up to the largest double in magnitude: there plain doubles round each product
// alike. Elsewhere they may differ: below that range plain doubles keep fewer bits of a product,
// and may round it up to 2^-1022; above it they overflow.
// Nothing when the result is beyond the largest finite double, or an input is not finite.
// Integer arithmetic throughout, so every processor and compiler gives the same bits.
[[nodiscard]] std::optional<double> simple_interest(double capital, double rate, double days);

}  // namespace interest
