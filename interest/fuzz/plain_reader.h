#pragma once

#include "separators.h"

#include <optional>
#include <string_view>

namespace interest::fuzz {

// A second reader of numbers, written apart from read_number and as plainly as possible, for
// the fuzzer to compare with: the text is decoded into code points, checked against the grammar
// of read_number.h one character at a time, and, when it fits, written again as plain ASCII
// for std::from_chars. Slow, and meant to be obviously right rather than fast.
// A separator may be several code points long (the minus of ar_EG is U+061C U+002D), or empty,
// and then it is never found in a text.
std::optional<double> plain_read(std::string_view text, const Separators& separators);

}  // namespace interest::fuzz
