#pragma once

#include "fifteen_digits.h"

#include <optional>

namespace interest {

// The same digits as fifteen_digits(), for magnitudes from 1e-8 to below 1e15 (every amount a
// user meets), found with two floating-point operations instead of a decimal conversion.
// Nothing for a magnitude outside that range.
std::optional<FifteenDigits> fifteen_digits_exactly(double magnitude);

}  // namespace interest
