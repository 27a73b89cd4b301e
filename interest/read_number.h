#pragma once

#include "separators.h"

#include <optional>
#include <string_view>

namespace interest {

// Reads a number typed or pasted by the user under the given separators.
// Returns the correctly rounded double, or nothing when the text is not a number; the test
// "is it a number" and the conversion are this one function, so they accept the same texts.
// Does not allocate, does not throw, and does not depend on the C or C++ locale.
//
// Accepted, and nothing else (examples under German separators: decimal ",", group "."):
//
//   [blanks] [unit] [gap] [sign] mantissa [exponent] [gap] [unit] [blanks]
//
//   blanks    any number of Unicode White_Space characters: space, tab, line breaks
//             (U+000A..U+000D, U+0085, U+2028, U+2029), U+00A0, U+1680, U+2000..U+200A,
//             U+202F, U+205F, U+3000. "10000\r\n" reads as 10000.
//   unit      at most one in all: the euro sign U+20AC before the sign or after the number,
//             or a percent sign '%' after it. The value is the number's: "5 %" is 5.
//             "1.000 €", "1.000€", "€ 1.000", "€-5", "-1.000,00 €", "2,5%" are numbers;
//             "€", "5 € €", "€ 5 %", "-€5", "%5", "5 EUR", "$5" are not.
//   gap       between a unit and the number: any number of the blanks above except line
//             breaks. "5\n€" is not a number.
//   sign      '+', '-' or the separators' own minus (e.g. U+2212).
//   mantissa  integer digits, fraction digits after the decimal separator, or both; at least
//             one digit in all ("5", ",5", "5,", "007"). Integer digits may be grouped: one to
//             three digits, the first not a zero, then groups of exactly three after each group
//             separator ("1.234.567,5"; not "1.0000", "10.00", "1.000,000.5", "0.125" or
//             "012.345"; "0,125" is a fraction). No grouping in the fraction. When the group
//             separator is space-like (French U+202F, Swedish U+00A0), any of space, U+00A0
//             and U+202F stands in for it; when it is U+2019 (Swiss), so does the ASCII
//             apostrophe. Tab and line breaks never group. Should the decimal and the group
//             separator be equal, the character is the decimal separator.
//   exponent  'e' or 'E', an optional sign as above, at least one digit: "2,5e-3", "1E+6".
//
// Out of range: a text whose value is beyond the largest finite double (after rounding to
// nearest) is not a number ("1e400", "1,8e308"); one whose value is below half the smallest
// subnormal double reads as zero with its sign ("1e-400" is 0, "-1e-400" is -0). Any number
// of digits is read in full, and the last of a million digits can decide the rounding.
std::optional<double> read_number(std::string_view text, const Separators& separators) noexcept;

}  // namespace interest
