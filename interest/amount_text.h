#pragma once

#include "separators.h"

#include <string>

namespace interest {

// The value as a euro amount in the pattern "#,##0.00 €", under the given separators:
// every integer digit, grouped by three, two decimals, a space and the euro sign.
// Rounds on decimal digits, first to 15 significant digits, then half away from zero to
// cents, so the amount the user typed is the amount rounded (1.005 gives "1,01 €").
// A negative value that rounds to zero shows no minus; the minus is always U+002D.
// Throws std::domain_error for a value that is not finite.
std::string amount_text(double value, const Separators& separators);

}  // namespace interest
