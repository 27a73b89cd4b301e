#pragma once

#include "separators.h"

#include <optional>
#include <string_view>

namespace interest {

// Reads a number typed by the user under the given separators.
// Returns the correctly rounded double, or nothing when the text is not a number.
std::optional<double> read_number(std::string_view text, const Separators& separators);

}  // namespace interest
