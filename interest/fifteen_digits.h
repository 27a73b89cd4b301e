#pragma once

#include <array>

namespace interest {

// A positive amount rounded to the 15 significant decimal digits that a double holds
// faithfully: digits d.dddddddddddddd × 10^exponent, as ASCII.
struct FifteenDigits {
    static constexpr int kCount = 15;
    std::array<char, kCount> digits;
    int exponent;  // of the first digit
};

// The 15 digits of any finite magnitude >= 0 (0 gives fifteen zeros and exponent 0), from
// std::to_chars. Rounds half away from zero, on the exact binary value: 12849148672363.25
// gives 128491486723633 × 10^-1. The one exception is at the top of the range: digits that
// would round up past the largest finite double stay at 1.79769313486231e308, so the amount
// shown is still a double's.
FifteenDigits fifteen_digits(double magnitude);

}  // namespace interest
