/*
 * Checks how read_number treats what surrounds the digits: white space at both ends, line breaks,
 * and a euro or percent sign before or after. Texts go in as UTF-8 under one regional setting, and
 * the result is compared with the expected double or with no value. Two tests build their texts
 * from the character tables, so a character added to a table is tried in each position of that
 * test; the others list their texts by hand. The tests share only constants and can run in any
 * order.
 */
#include "read_number.h"
#include "read_number_checks.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace {

using interest::read_number;
using namespace interest::read_number_checks;
using namespace interest::test_separators;

// Every Unicode White_Space character, as UTF-8.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
// The line breaks among kWhiteSpace: allowed around the whole text, but not between a unit and the
// number. Tab is left out because it may stand in that gap ("€\t5" is 5), so the checks that bar
// it among digits name it themselves.
constexpr std::array<std::string_view, 7> kLineBreaks = {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};

TEST(ReadNumberBlanks, EveryWhiteSpaceCharacterIsABlankAroundTheNumber) {
    // Puts the same run of blanks on both sides: a space, "-7" and 3 give three spaces, "-7" and
    // three more.
    const auto around = [](std::string_view blank, std::string_view number, std::size_t times) {
        const std::string blanks = repeat(blank, times);
        std::string text = blanks;
        text += number;
        text += blanks;
        return text;
    };
    for (std::string_view blank : kWhiteSpace) {
        // Blanks are invisible in a failure message, so the trace gives byte count and first byte.
        // The cast to unsigned char keeps a byte such as 0xE2 from turning negative where char is
        // signed; the cast to int prints it as a number, not a character.
        SCOPED_TRACE(testing::Message() << "blank of " << blank.size() << " bytes, first " << std::hex
                                        << static_cast<int>(static_cast<unsigned char>(blank.front())));
        EXPECT_TRUE(reads_as(around(blank, "1.000,5", 1), kGerman, 1000.5));
        EXPECT_TRUE(reads_as(around(blank, "-7", 3), kGerman, -7.0));
        EXPECT_TRUE(reads_as(around(blank, "1\u202F000,5", 1), kFrench, 1000.5));
        EXPECT_TRUE(reads_as(around(blank, "\u22121\u00A0000", 2), kSwedish, -1000.0));
        // With no number between them the two runs join into four blanks, which must not read as
        // zero.
        EXPECT_EQ(read_number(around(blank, "", 2), kGerman), std::nullopt);
    }
}

TEST(ReadNumberBlanks, SpreadsheetCellsWithTheirLineBreaks) {
    expect_accepted(kGerman, {
                                 {"10000\n", 10000.0},
                                 {"10000\r\n", 10000.0},
                                 {"\r\n10000\r\n\r\n", 10000.0},
                                 {"1.234,5\n", 1234.5},
                                 {"\t-5\u3000\u2028", -5.0},
                             });
    expect_accepted(kUsEnglish, {{"1,234.5\r\n", 1234.5}});
}

TEST(ReadNumberBlanks, NoLineBreakOrTabInsideANumber) {
    for (std::string_view line_break : kLineBreaks) {
        // A std::string, so that the texts below can be joined with +.
        const std::string br(line_break);
        SCOPED_TRACE(testing::Message() << "line break of " << line_break.size() << " bytes");
        // Each text breaks a number at a different joint: between digits, on either side of the
        // group and decimal separators, after the sign, and on either side of the exponent letter.
        expect_rejected(kGerman, {"10" + br + "000", "1" + br + ".000", "1." + br + "000", "5" + br + ",5",
                                  "5," + br + "5", "-" + br + "5", "1e" + br + "3", "1" + br + "e3"});
        // Not as a group separator either, where a space is one.
        expect_rejected(kFrench, {"1" + br + "000", "1 000" + br + "000"});
        // U+0085 and the Swedish group separator U+00A0 both start with byte 0xC2 in UTF-8, so a
        // match on the first byte alone would let this line break group digits.
        expect_rejected(kSwedish, {"1" + br + "000,5"});
    }
    // In the second text a proper space group comes first, so the tab has to be refused at later
    // groups too.
    expect_rejected(kFrench, {"1\t000", "1 000\t000"});
    // Only space, U+00A0 and U+202F stand in for a space-like group separator.
    expect_rejected(kFrench, {"1\u2009000", "1\u3000000", "1\u2007000"});
}

TEST(ReadNumberUnits, GermanEuroAndPercent) {
    expect_accepted(kGerman, {
                                 {"1.000 €", 1000.0},
                                 {"1.000€", 1000.0},
                                 {"€ 1.000", 1000.0},
                                 {"€1.000", 1000.0},
                                 {"-1.000,00 €", -1000.0},
                                 {"1.234.567,89 €", 1234567.89},
                                 {"€ -5", -5.0},
                                 {"€-5", -5.0},
                                 {"+5 €", 5.0},
                                 {"5 %", 5.0},
                                 {"2,5%", 2.5},
                                 {"-2,5 %", -2.5},
                                 {",5%", 0.5},
                                 {"1,5e3 €", 1500.0},
                                 {"\r\n 1.234.567,89 €\r\n", 1234567.89},
                                 {"\n€ 5\n", 5.0},
                                 // Any blank within a line may stand between unit and number.
                                 {"5  €", 5.0},
                                 {"5\u00A0€", 5.0},
                                 {"5\u202F%", 5.0},
                                 {"€\t5", 5.0},
                                 {"5\u3000%", 5.0},
                                 {"€\u2009\u20095", 5.0},
                             });
}

TEST(ReadNumberUnits, GermanNotNumbers) {
    // "5 E" fails because a blank ends the number, which leaves the E neither an exponent nor a
    // unit.
    expect_rejected(kGerman, {
                                 // A unit alone, or two of them.
                                 "€", "%", " € ", "€%", "€ %", "5 € €", "5€€", "€5€", "€ 5 €", "€ 5 %",
                                 "5 %%", "5 % %", "5 € %", "5 % €",
                                 // A unit inside the number, or before a percent.
                                 "-€5", "- € 5", "+€5", "-€ 5", "1€000", "1.000€,00", "1€,5", "5e€3",
                                 "5€e3", "5 € 5", "%5", "% 5", "-%5",
                                 // A line break between unit and number.
                                 "5\n€", "€\n5", "5\r\n%", "5 \u2028 €",
                                 // Codes and other currencies' signs.
                                 "5 EUR", "EUR 5", "5EUR", "5 E", "$5", "5 $", "£5", "5 £", "¥5", "5 ¥",
                                 "5 ‰", "5 ct", "5 \u20AC\u20AC",
                             });
}

TEST(ReadNumberUnits, UnderOtherSeparators) {
    expect_accepted(kUsEnglish, {{"€1,000.50", 1000.5}, {"1,000.50 €", 1000.5}, {"2.5%", 2.5}});
    // In "€$5" the euro sign is a valid unit, but what follows it is neither a sign nor a digit.
    expect_rejected(kUsEnglish, {"$1,000.50", "1,000.50 USD", "€$5"});
    // Here a space can be group separator or gap, and what follows decides: in "1 000 €" the first
    // space has three digits after it and groups, the second has the unit after it and is a gap.
    expect_accepted(kFrench, {
                                 {"1 000 €", 1000.0},
                                 {"1\u202F000,50\u202F€", 1000.5},
                                 {"€ 1 000", 1000.0},
                                 {"5 %", 5.0},
                                 {"1 000 %", 1000.0},
                                 {"1 000€", 1000.0},
                             });
    // A unit does not excuse bad grouping: "1 00 €" has a group of two digits.
    expect_rejected(kFrench, {"1 00 €", "1 000 € €", "1 € 000", "€ 1 00"});
    expect_accepted(kSwissGerman, {{"1'000.50 €", 1000.5}, {"€ 1\u2019000", 1000.0}, {"0.5%", 0.5}});
    expect_accepted(kSwedish, {{"\u22125 €", -5.0}, {"€ \u22121\u00A0000,5", -1000.5}, {"5\u00A0%", 5.0}});
    // The setting's own minus obeys the same order as '-': unit first, then sign.
    expect_rejected(kSwedish, {"\u2212€5", "5 kr"});
}

}  // namespace
