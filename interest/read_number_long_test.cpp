/*
 * Feeds read_number texts of a thousand to some millions of characters, where counters, exponents
 * and digit buffers are under most strain. Huge digit counts are paired with exponents that cancel
 * them, so the expected result is a small, known double; without the exponent the same digits
 * overflow or vanish to zero.
 */
#include "read_number.h"
#include "read_number_checks.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using interest::read_number;
using namespace interest::read_number_checks;
using namespace interest::test_separators;

TEST(ReadNumberLongInput, MillionCharacterTextsGiveTheRightAnswer) {
    constexpr std::size_t kMillion = 1'000'000;
    const std::string million_zeros(kMillion, '0');
    const std::string thousand_nines(1000, '9');

    EXPECT_EQ(read_number(std::string(kMillion, '9'), kGerman), std::nullopt);
    // A million threes shifted by 999999 places leave one digit before the decimal point: 3.33...
    EXPECT_TRUE(reads_as(std::string(kMillion, '3') + "e-999999", kGerman, 10.0 / 3.0));
    EXPECT_TRUE(reads_as("0," + million_zeros + "1", kGerman, 0.0));
    // The 1 is at decimal place 1000001, which the exponent cancels exactly.
    EXPECT_TRUE(reads_as("0," + million_zeros + "1e1000001", kGerman, 1.0));
    EXPECT_TRUE(reads_as("-," + million_zeros + "25e1000001", kGerman, -2.5));
    EXPECT_TRUE(reads_as(million_zeros, kGerman, 0.0));
    EXPECT_TRUE(reads_as(million_zeros + "42", kGerman, 42.0));
    EXPECT_TRUE(reads_as("1" + repeat(".000", kMillion / 4) + "e-750000", kGerman, 1.0));
    EXPECT_EQ(read_number("1" + repeat(".000", kMillion / 4), kGerman), std::nullopt);
    EXPECT_EQ(read_number("1" + repeat(".000", kMillion / 4) + ".00", kGerman), std::nullopt);
    // A thousand-digit exponent fits no built-in integer type; wrapping around could turn overflow
    // into a plausible number.
    EXPECT_EQ(read_number("1e" + thousand_nines, kGerman), std::nullopt);
    EXPECT_TRUE(reads_as("1e-" + thousand_nines, kGerman, 0.0));
    EXPECT_TRUE(reads_as("0e" + thousand_nines, kGerman, 0.0));
    EXPECT_TRUE(reads_as("-0e" + thousand_nines, kGerman, -0.0));
    EXPECT_TRUE(reads_as("1" + repeat("0", 1000) + "e-1000", kGerman, 1.0));
    EXPECT_TRUE(reads_as("1" + million_zeros + "e-1000000", kGerman, 1.0));
    EXPECT_TRUE(reads_as("1e" + std::string(kMillion, '0') + "3", kGerman, 1000.0));
    EXPECT_TRUE(reads_as(repeat(" ", kMillion) + "5" + repeat("\u202F", kMillion), kGerman, 5.0));
    EXPECT_EQ(read_number(std::string(kMillion, ' '), kGerman), std::nullopt);
    EXPECT_EQ(read_number(std::string(kMillion, '9') + "x", kGerman), std::nullopt);
}

}  // namespace
