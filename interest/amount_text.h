#pragma once

#include "separators.h"

#include <string>

namespace interest {

// The value as a euro amount in the pattern "#,##0.00 €", under the given separators:
// every integer digit, grouped by three, two decimals, a space and the euro sign.
// Rounds on decimal digits, first to 15 significant digits, then to cents, both times half away
// from zero, so the amount the user typed is the amount rounded (1.005 gives "1,01 €") and an
// exact half at the fifteenth digit goes up (12849148672363.25 gives "12.849.148.672.363,30 €").
// At the very top of the range the 15 digits never round past the largest double, so every
// amount text reads back with read_number as the double nearest to the amount it shows.
// A negative value that rounds to zero shows no minus; the minus is always U+002D.
// Throws std::domain_error for a value that is not finite.
std::string amount_text(double value, const Separators& separators);

}  // namespace interest
