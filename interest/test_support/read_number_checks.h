/*
 * Turns lists of texts into gtest expectations on read_number: an accepted text carries the double
 * it must give, a rejected one must give an empty optional. Both loops go on after a failure, so
 * one run reports each wrong text.
 */
#pragma once

// The checks the tests of read_number share: a text reads as a value to the bit, or is no number.

#include "read_number.h"
#include "separators.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace interest::read_number_checks {

// The text is only a view, so a string made by repeat has to stay alive until the cases have been
// checked.
struct Accepted {
    std::string_view text;
    double value;
};

// 1.0 gives 0x3FF0000000000000 and the next double above it one more, so a result off by a single
// rounding step is caught.
inline std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Compares bit patterns, so -0.0 and 0.0 count as different.
inline testing::AssertionResult reads_as(std::string_view text, const Separators& separators,
                                         double expected) {
    const std::optional<double> read = read_number(text, separators);
    if (!read) return testing::AssertionFailure() << "not read as a number";
    if (bits(*read) != bits(expected)) {
        return testing::AssertionFailure() << "read " << *read << " (bits " << std::hex
                                           << bits(*read) << "), expected " << expected
                                           << " (bits " << bits(expected) << ")";
    }
    return testing::AssertionSuccess();
}

inline void expect_accepted(const Separators& separators, const std::vector<Accepted>& cases) {
    for (const Accepted& c : cases) {
        // Lasts for one pass of the loop, so a failure names its own text.
        SCOPED_TRACE(std::string(c.text));
        EXPECT_TRUE(reads_as(c.text, separators, c.value));
    }
}

inline void expect_rejected(const Separators& separators, const std::vector<std::string_view>& texts) {
    for (std::string_view text : texts) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(read_number(text, separators), std::nullopt);
    }
}

inline std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

}  // namespace interest::read_number_checks
