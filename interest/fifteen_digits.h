#pragma once

#include <cstdint>

namespace interest {

// A positive amount rounded to the 15 significant decimal digits that a double holds
// faithfully: d.dddddddddddddd × 10^exponent, the digits as one integer.
struct FifteenDigits {
    static constexpr int kCount = 15;
    std::uint64_t digits;  // from 10^14 to below 10^15; 0 for a zero magnitude
    int exponent;          // of the first digit, at most 308, that of the largest double
};

// The 15 digits of any finite magnitude >= 0 (0 gives digits 0 and exponent 0), from
// std::to_chars. Rounds half away from zero, on the exact binary value: 12849148672363.25
// gives 128491486723633 × 10^-1. The one exception is at the top of the range: digits that
// would round up past the largest finite double stay at 1.79769313486231e308, so the amount
// shown is still a double's.
FifteenDigits fifteen_digits(double magnitude);

}  // namespace interest
