/*
 * Checks read_number, which turns a text and a set of Separators into an optional double, against
 * tables of texts, hand-worked edge values and random numbers. The tables go through
 * expect_accepted and expect_rejected, which call read_number once per text and expect a value or
 * std::nullopt. Values are compared bit for bit in reads_as, so a result one rounding step off
 * fails just as a lost minus sign does. Where the expected double is not written out, ascii_value
 * gets it from std::from_chars on the same number in plain ASCII. The tests share only constants,
 * so they can run in any order, and the random ones use fixed seeds.
 */
#include "read_number.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using interest::read_number;
using interest::Separators;

using namespace interest::test_separators;

// The text is only a view. The tables built from this type hold string literals, which outlive the
// call; a view of a temporary string would be valid only until the end of the statement that makes
// it.
struct Accepted {
    std::string_view text;
    double value;
};

// The operator == would not do here, since it calls 0.0 and -0.0 equal; their patterns differ in
// the top bit.
std::uint64_t bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Compares bit patterns, so -0.0 and 0.0 count as different.
testing::AssertionResult reads_as(std::string_view text, const Separators& separators,
                                  double expected) {
    const std::optional<double> read = read_number(text, separators);
    // The empty case must be handled before the value is dereferenced below, and it gets its own
    // message so that a rejected text is not mistaken for a wrong value.
    if (!read) return testing::AssertionFailure() << "not read as a number";
    if (bits(*read) != bits(expected)) {
        return testing::AssertionFailure() << "read " << *read << " (bits " << std::hex
                                           << bits(*read) << "), expected " << expected
                                           << " (bits " << bits(expected) << ")";
    }
    return testing::AssertionSuccess();
}

// A failed case does not end the loop, so one run lists all the wrong entries of a table.
void expect_accepted(const Separators& separators, const std::vector<Accepted>& cases) {
    for (const Accepted& c : cases) {
        // The expectation below is one source line shared by the whole table, so the trace is what
        // tells which text failed.
        SCOPED_TRACE(std::string(c.text));
        EXPECT_TRUE(reads_as(c.text, separators, c.value));
    }
}

// Rejection means std::nullopt exactly: a text read as zero, infinity or the value of its valid
// beginning fails here. The views are used only during the call, so callers may build the list
// from temporary strings.
void expect_rejected(const Separators& separators, const std::vector<std::string_view>& texts) {
    for (std::string_view text : texts) {
        SCOPED_TRACE(std::string(text));
        EXPECT_EQ(read_number(text, separators), std::nullopt);
    }
}

// The reference: the same value written in plain ASCII, converted by from_chars.
double ascii_value(std::string_view ascii) {
    // Stays 0.0 if from_chars fails, because it leaves its output alone on an error. The checks
    // below then report the failure, so a bad reference text does not pass as a zero.
    double value = 0.0;
    const auto [ptr, ec] =
        std::from_chars(ascii.data(), ascii.data() + ascii.size(), value, std::chars_format::general);
    EXPECT_EQ(ec, std::errc()) << ascii;
    // from_chars stops without an error at the first character it cannot use: "1,5" would give 1.
    // Requiring the end pointer to reach the end of the text rules out such a partly read
    // reference.
    EXPECT_EQ(ptr, ascii.data() + ascii.size()) << ascii;
    return value;
}

// Decimal digits of 5^n; 5^n * 10^-n is exactly 2^-n, a halfway case when n = 1075.
std::string power_of_five(int n) {
    // Starts as the number 1, so n = 0 gives "1". Keeping the lowest digit first lets the carry
    // run forwards and a new top digit be appended at the back.
    std::vector<int> digits{1};  // least significant first
    for (int i = 0; i < n; ++i) {
        int carry = 0;
        for (int& digit : digits) {
            // At most 9 * 5 + 4 = 49, so the carry stays between 0 and 4. For example 25 is held
            // as {5, 2}: 5 * 5 = 25 leaves 5 and carries 2, then 2 * 5 + 2 = 12 leaves 2 and
            // carries 1.
            const int product = digit * 5 + carry;
            digit = product % 10;
            carry = product / 10;
        }
        // One digit is enough, since the carry is below 10. Skipping a zero keeps leading zeros
        // out of the text; the digit counts and exponents used with it depend on that.
        if (carry != 0) digits.push_back(carry);
    }
    std::string text;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) text += static_cast<char>('0' + *it);
    return text;
}

// The piece may be several bytes long, such as a blank in UTF-8 or ".000", so this cannot be the
// fill constructor of std::string. Zero times gives an empty string.
std::string repeat(std::string_view piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

constexpr double kMax = std::numeric_limits<double>::max();
// For floating-point types min() is the smallest positive normal value, about 2.2e-308, and not
// the most negative one.
constexpr double kMinNormal = std::numeric_limits<double>::min();
// This is 2^-1074, about 4.94e-324. Half of it, about 2.47e-324, is the border between rounding to
// zero and rounding to this value.
constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();

// Grouping is optional, but once used each later group has three digits. Digits may be absent on
// one side of the decimal mark, as in ",5" and "5,". An exponent applies to the whole grouped
// number: "1.000e-3" is 1000 * 10^-3 = 1. Leading zeros count for nothing in the number or the
// exponent.
TEST(ReadNumberGerman, Accepts) {
    expect_accepted(kGerman, {
                                 {"0", 0.0},
                                 {"42", 42.0},
                                 {"007", 7.0},
                                 {"1000", 1000.0},
                                 {"1.000", 1000.0},
                                 {"12.345", 12345.0},
                                 {"123.456", 123456.0},
                                 {"1.234.567,5", 1234567.5},
                                 {"1.000,25", 1000.25},
                                 {"0,1", 0.1},
                                 {",5", 0.5},
                                 {"5,", 5.0},
                                 {"-5", -5.0},
                                 {"+5", 5.0},
                                 {"-1.000,5", -1000.5},
                                 {"  42\t", 42.0},
                                 {"\u00A07\u202F", 7.0},
                                 {"\t \u202F-3,5 \u00A0", -3.5},
                                 {"1e3", 1000.0},
                                 {"1E3", 1000.0},
                                 {"2,5E-3", 0.0025},
                                 {"1,5e+2", 150.0},
                                 {"1.000e-3", 1.0},
                                 {"5,e1", 50.0},
                                 {",5e1", 5.0},
                                 {"1e007", 1e7},
                                 {"-2e-2", -0.02},
                             });
}

// A text is refused as a whole if any part does not fit: "5.5" becomes neither 55 nor 5.5. The
// case with a NUL gives its length explicitly, because a view made from the bare literal would end
// before the NUL and test a plain "5". Values too large for a double are rejected, not returned as
// infinity.
TEST(ReadNumberGerman, Rejects) {
    expect_rejected(kGerman, {
                                 "",
                                 "   ",
                                 "\t\u00A0\u202F",
                                 "abc",
                                 "-",
                                 "+",
                                 ",",
                                 "-,",
                                 // Misplaced group separators are typing errors, not decimal marks.
                                 "1.0000",
                                 "10.00",
                                 "1000.000",
                                 ".000",
                                 "1..000",
                                 "1.000.",
                                 "5.5",
                                 "1.",
                                 "1.000,000.5",
                                 "1,000.5",
                                 "-.000",
                                 // Other characters.
                                 "inf",
                                 "-inf",
                                 "nan",
                                 "infinity",
                                 "0x10",
                                 "+-5",
                                 "--5",
                                 "-+5",
                                 "\u22125",
                                 "5-",
                                 "- 5",
                                 "1 000",
                                 "1\u00A0000",
                                 "1 5",
                                 "1'000",
                                 "1,2,3",
                                 "1_000",
                                 "\uFF15",
                                 std::string_view("5\0", 2),
                                 // Exponents.
                                 "e3",
                                 ",e3",
                                 "-e3",
                                 "1e",
                                 "1e+",
                                 "1e-",
                                 "1e+-3",
                                 "1e3,5",
                                 "1e1.000",
                                 "1e 3",
                                 "1ee3",
                                 // Out of the double range.
                                 "1e400",
                                 "-1e400",
                             });
}

// The comma and the point swap the roles they have under kGerman, so "1,000" is a thousand here
// and one there. "1,000.5E-1" combines all parts: 1000.5 / 10 = 100.05.
TEST(ReadNumberUsEnglish, Accepts) {
    expect_accepted(kUsEnglish, {
                                    {"1,000", 1000.0},
                                    {"1,234,567.5", 1234567.5},
                                    {"1234567.5", 1234567.5},
                                    {".5", 0.5},
                                    {"5.", 5.0},
                                    {"-0.25", -0.25},
                                    {"1.5e3", 1500.0},
                                    {"1,000.5E-1", 100.05},
                                });
}

// "1.000,000" fails although its last group has three digits: a group separator has no place
// behind the decimal mark. "$5" shows that the dollar sign is not taken as a unit under these
// separators either.
TEST(ReadNumberUsEnglish, Rejects) {
    expect_rejected(kUsEnglish, {
                                    ".",
                                    "1,00",
                                    "1,0000",
                                    "5,5",
                                    "1.000,5",
                                    ",000",
                                    "1,000,",
                                    "1.5.3",
                                    "1.000,000",
                                    "$5",
                                });
}

// The plain space, U+00A0 and U+202F are interchangeable as group separators, even within one
// number. The same characters are also blanks around the number, so whether one groups or is
// skipped depends on its having digits on both sides.
TEST(ReadNumberFrench, Accepts) {
    expect_accepted(kFrench, {
                                 {"1\u202F000,5", 1000.5},
                                 {"1 000,5", 1000.5},
                                 {"1\u00A0000,5", 1000.5},
                                 {"1\u202F234 567\u00A0890", 1234567890.0},
                                 {" 1 000 ", 1000.0},
                                 {"\u202F-1\u202F000\u202F", -1000.0},
                                 {"1000,5", 1000.5},
                                 {"1 000e3", 1e6},
                             });
}

TEST(ReadNumberFrench, Rejects) {
    expect_rejected(kFrench, {
                                 "1 00",
                                 "1 0000",
                                 "1000 000",
                                 "1  000",
                                 "1\t000",
                                 "1 000 ,5",
                                 "1, 5",
                                 "1,000 5",
                                 "1.000",
                                 "1.5",
                                 "-\u202F000",
                             });
}

TEST(ReadNumberSwissGerman, Accepts) {
    expect_accepted(kSwissGerman, {
                                      {"1\u2019000.5", 1000.5},
                                      {"1'000.5", 1000.5},
                                      {"1'234\u2019567", 1234567.0},
                                      {"-0.5", -0.5},
                                      {"1'000e-3", 1.0},
                                  });
}

TEST(ReadNumberSwissGerman, Rejects) {
    expect_rejected(kSwissGerman, {
                                      "1'00",
                                      "1\u20190000",
                                      "1 000",
                                      "1\u2018000",
                                      "1,5",
                                      "1.000'5",
                                      "'000",
                                      "1''000",
                                  });
}

// U+2212 works as the minus sign in front of the number and in the exponent, and the ASCII signs
// remain valid beside it. It is three bytes long in UTF-8, so the sign cannot be handled as a
// single char.
TEST(ReadNumberSwedish, Accepts) {
    expect_accepted(kSwedish, {
                                  {"\u22125", -5.0},
                                  {"-5", -5.0},
                                  {"+5", 5.0},
                                  {"1\u00A0000,5", 1000.5},
                                  {"1 000,5", 1000.5},
                                  {"1\u202F000", 1000.0},
                                  {"\u22121\u00A0234\u00A0567,25", -1234567.25},
                                  {"2,5e\u22123", 0.0025},
                                  {"\u2212,5E\u22121", -0.05},
                              });
}

// Only one sign may stand before the digits, whichever spelling it has, and it must touch them. A
// sign with no digits after it is not a zero, in the number or in the exponent.
TEST(ReadNumberSwedish, Rejects) {
    expect_rejected(kSwedish, {
                                  "\u2212",
                                  "-",
                                  "\u2212\u22125",
                                  "-\u22125",
                                  "\u2212-5",
                                  "\u2212 5",
                                  "1.000",
                                  "1.5",
                                  "1e\u2212",
                                  "\u2212e3",
                                  "5\u2212",
                              });
}

// Every Unicode White_Space character, as UTF-8.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\t",     "\n",     "\v",     "\f",     "\r",     " ",      "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};
// All of these are in kWhiteSpace too, so they are skipped around a number. They are kept apart
// because they may not stand inside one, or between it and its unit.
constexpr std::array<std::string_view, 7> kLineBreaks = {"\n", "\v", "\f", "\r", "\u0085", "\u2028", "\u2029"};

TEST(ReadNumberBlanks, EveryWhiteSpaceCharacterIsABlankAroundTheNumber) {
    // Puts the same run of blanks on both sides. With an empty number the result is blanks only,
    // twice the given count.
    const auto around = [](std::string_view blank, std::string_view number, std::size_t times) {
        const std::string blanks = repeat(blank, times);
        std::string text = blanks;
        text += number;
        text += blanks;
        return text;
    };
    for (std::string_view blank : kWhiteSpace) {
        // The cast to unsigned char comes first because bytes from 0x80 up are negative where char
        // is signed: U+00A0 starts with c2 and would print as ffffffc2. The cast to int makes the
        // stream print a number and not a character.
        SCOPED_TRACE(testing::Message() << "blank of " << blank.size() << " bytes, first " << std::hex
                                        << static_cast<int>(static_cast<unsigned char>(blank.front())));
        EXPECT_TRUE(reads_as(around(blank, "1.000,5", 1), kGerman, 1000.5));
        EXPECT_TRUE(reads_as(around(blank, "-7", 3), kGerman, -7.0));
        // Some of the blanks in the list are group separators here as well. At the ends they must
        // be dropped, while the U+202F between the digits must still group.
        EXPECT_TRUE(reads_as(around(blank, "1\u202F000,5", 1), kFrench, 1000.5));
        EXPECT_TRUE(reads_as(around(blank, "\u22121\u00A0000", 2), kSwedish, -1000.0));
        // Skipping from both ends meets no digit here, so the text must be rejected and not read
        // as zero.
        EXPECT_EQ(read_number(around(blank, "", 2), kGerman), std::nullopt);
    }
}

// Breaks are skipped in any mixture and number, so "\r\n" needs no special treatment and several
// of them in a row do no harm.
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
        // A std::string is needed for joining with literals below, since std::string_view has no
        // operator + for that.
        const std::string br(line_break);
        SCOPED_TRACE(testing::Message() << "line break of " << line_break.size() << " bytes");
        // The joined strings are temporaries, and the list holds only views of them. They live
        // until the end of this statement, so the call sees valid text; a list stored in a
        // variable first would be left dangling.
        expect_rejected(kGerman, {"10" + br + "000", "1" + br + ".000", "1." + br + "000", "5" + br + ",5",
                                  "5," + br + "5", "-" + br + "5", "1e" + br + "3", "1" + br + "e3"});
        // Not as a group separator either, where a space is one.
        expect_rejected(kFrench, {"1" + br + "000", "1 000" + br + "000"});
        expect_rejected(kSwedish, {"1" + br + "000,5"});
    }
    // A tab is a blank around the number, yet it does not group, even after a correct first group.
    expect_rejected(kFrench, {"1\t000", "1 000\t000"});
    // Only space, U+00A0 and U+202F stand in for a space-like group separator.
    expect_rejected(kFrench, {"1\u2009000", "1\u3000000", "1\u2007000"});
}

// The unit is dropped and does not change the value: "5 %" reads as 5.0, not 0.05. The euro sign
// may stand on either side, the percent sign only behind. A minus sign belongs directly to the
// digits, so "€ -5" is read while "-€5" is among the rejected texts.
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

// At most one unit is allowed, counted over both sides, so "€5€" fails. "5 E" must be taken
// neither as a number with an empty exponent nor as a number with a unit.
TEST(ReadNumberUnits, GermanNotNumbers) {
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

// The units are the same for all the separators tried here. In particular the dollar sign stays
// rejected under kUsEnglish.
TEST(ReadNumberUnits, UnderOtherSeparators) {
    expect_accepted(kUsEnglish, {{"€1,000.50", 1000.5}, {"1,000.50 €", 1000.5}, {"2.5%", 2.5}});
    expect_rejected(kUsEnglish, {"$1,000.50", "1,000.50 USD", "€$5"});
    // The space before the unit may be the very character that groups the digits. In "1 000 €" the
    // first space has three digits behind it and groups, the second only parts number and unit.
    expect_accepted(kFrench, {
                                 {"1 000 €", 1000.0},
                                 {"1\u202F000,50\u202F€", 1000.5},
                                 {"€ 1 000", 1000.0},
                                 {"5 %", 5.0},
                                 {"1 000 %", 1000.0},
                                 {"1 000€", 1000.0},
                             });
    expect_rejected(kFrench, {"1 00 €", "1 000 € €", "1 € 000", "€ 1 00"});
    expect_accepted(kSwissGerman, {{"1'000.50 €", 1000.5}, {"€ 1\u2019000", 1000.0}, {"0.5%", 0.5}});
    expect_accepted(kSwedish, {{"\u22125 €", -5.0}, {"€ \u22121\u00A0000,5", -1000.5}, {"5\u00A0%", 5.0}});
    expect_rejected(kSwedish, {"\u2212€5", "5 kr"});
}

TEST(ReadNumberOtherSeparators, DecimalSeparatorWinsOverEqualGroupSeparator) {
    // The members are, in order, the decimal mark, the group separator and the minus sign. With
    // the first two equal, "1.000" is 1.0 and a second point is an error, because it can no longer
    // be a group.
    const Separators same{".", ".", "-"};
    expect_accepted(same, {{"1.000", 1.0}, {"1.5", 1.5}, {"1234.5", 1234.5}});
    expect_rejected(same, {"1.000.000", "1.5.3"});
}

TEST(ReadNumberOtherSeparators, EmptyGroupSeparatorAcceptsNoGrouping) {
    // With no group separator set, the space and its look-alikes are not accepted in its place, so
    // digits must stand unbroken up to the decimal mark.
    const Separators no_group{",", "", "-"};
    expect_accepted(no_group, {{"1000", 1000.0}, {"1000,5", 1000.5}});
    expect_rejected(no_group, {"1.000", "1 000", "1\u202F000"});
}

TEST(ReadNumberOtherSeparators, PlainSpaceGroupAcceptsItsLookAlikes) {
    // Setting any one of the look-alikes is not required: the plain space already brings U+00A0
    // and U+202F with it. The tab stays outside that set.
    const Separators space{",", " ", "-"};
    expect_accepted(space, {{"1 000", 1000.0}, {"1\u00A0000", 1000.0}, {"1\u202F000,5", 1000.5}});
    expect_rejected(space, {"1 00", "1\t000"});
}

TEST(ReadNumberOtherSeparators, EmptyMinusStillAcceptsAsciiSigns) {
    // The ASCII minus and plus do not depend on the minus set here, whereas U+2212 is accepted
    // only if the separators name it.
    const Separators no_minus{",", ".", ""};
    expect_accepted(no_minus, {{"-5", -5.0}, {"+5", 5.0}});
    expect_rejected(no_minus, {"\u22125", "-"});
}

// Results too small for a double are accepted as zero with the sign of the text, unlike results
// too large, which are rejected. A zero stays zero for any exponent, so "-0e99999" is not out of
// range. "2e-324" is less than half of the smallest subnormal, about 2.47e-324, and so rounds to
// zero.
TEST(ReadNumberZero, KeepsTheSign) {
    expect_accepted(kGerman, {
                                 {"0", 0.0},
                                 {"-0", -0.0},
                                 {"+0", 0.0},
                                 {"-0,0", -0.0},
                                 {"-,0e5", -0.0},
                                 {"0.000,000", 0.0},
                                 {"-0e99999", -0.0},
                                 {"1e-400", 0.0},
                                 {"-1e-400", -0.0},
                                 {"2e-324", 0.0},
                                 {"-2e-324", -0.0},
                             });
    expect_accepted(kSwedish, {{"\u22120", -0.0}, {"\u22121e\u2212400", -0.0}});
}

TEST(ReadNumberRounding, MatchesFromCharsOfPlainAscii) {
    // Both members spell one number, and only the separators and the grouping or the place of the
    // exponent differ. An entry where the values differ would report a fault in read_number that
    // is not there.
    struct Case {
        std::string_view german;
        std::string_view ascii;
    };
    const std::vector<Case> cases = {
        {"0,1", "0.1"},
        {"0,3", "0.3"},
        {"1.234.567,891", "1234567.891"},
        {"9.007.199.254.740.993", "9007199254740993"},
        {"9.007.199.254.740.995", "9007199254740995"},
        {"2,2250738585072011e-308", "2.2250738585072011e-308"},
        {"2,2250738585072012e-308", "2.2250738585072012e-308"},
        {"1e-310", "1e-310"},
        {"4e-324", "4e-324"},
        {"123.456.789.012.345.678.901.234.567.890", "123456789012345678901234567890"},
        {"0,000000000000000000000000000012345678901234567890123", "1.2345678901234567890123e-29"},
        {"8,988465674311579e307", "8.988465674311579e307"},
        {"-4,9406564584124654e-324", "-4.9406564584124654e-324"},
        {"1,7976931348623157e308", "1.7976931348623157e308"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.german));
        EXPECT_TRUE(reads_as(c.german, kGerman, ascii_value(c.ascii)));
    }
}

// The expected values are written out as doubles or bit patterns, so these checks do not lean on
// ascii_value. The pattern 0x000FFFFFFFFFFFFF has a zero exponent field and all fraction bits set:
// the largest subnormal, one step below kMinNormal.
TEST(ReadNumberRounding, HardCasesGiveTheNearestDouble) {
    // Just below the smallest normal double, and just at it.
    EXPECT_TRUE(reads_as("2.2250738585072011e-308", kUsEnglish, std::bit_cast<double>(0x000FFFFFFFFFFFFFULL)));
    EXPECT_TRUE(reads_as("2.2250738585072012e-308", kUsEnglish, kMinNormal));
    // 2^53 + 1 lies halfway between two doubles: ties go to the even one.
    EXPECT_TRUE(reads_as("9007199254740993", kUsEnglish, 9007199254740992.0));
    // 2^53 + 3 lies halfway between the neighbours ending in 994 and 996. Halved, these are ...497
    // and ...498, so the second is the even one. Here the tie goes up, where the case above goes
    // down.
    EXPECT_TRUE(reads_as("9007199254740995", kUsEnglish, 9007199254740996.0));
    EXPECT_TRUE(reads_as("1e-310", kUsEnglish, 1e-310));
    // 4e-324 is not a double itself. It is nearer to 4.94e-324 than to zero, so it must not
    // vanish.
    EXPECT_TRUE(reads_as("4e-324", kUsEnglish, kMinSubnormal));
}

TEST(ReadNumberRounding, DigitsFarBehindTheHalfwayPointDecide) {
    // Far more digits than are kept: only a non-zero one at the very end
    // lifts the value above the halfway point.
    const std::string zeros = repeat("0", 800);
    // The digits before the comma are 2^53 + 1, a tie, and the zeros keep it one. The tie goes
    // down to ...992; a single 1 after the zeros makes ...994 the nearest double.
    const std::string halfway = "9007199254740993," + zeros;
    EXPECT_TRUE(reads_as(halfway, kGerman, 9007199254740992.0));
    EXPECT_TRUE(reads_as(halfway + "1", kGerman, 9007199254740994.0));
    EXPECT_TRUE(reads_as(halfway + "1", kGerman, ascii_value("9007199254740993.0000001")));
    EXPECT_TRUE(reads_as("-" + halfway + "1", kGerman, -9007199254740994.0));
    // The same value without a comma: 800 zeros and the 1 add 801 digits, which the exponent -801
    // moves behind the point again.
    EXPECT_TRUE(reads_as("9007199254740993" + zeros + "1e-801", kGerman, 9007199254740994.0));

    // Exactly half the smallest subnormal rounds to zero (even); a hair more does not.
    const std::string half_min = power_of_five(1075);
    // The exponents and the count of leading zeros below are worked out for 752 digits, so the
    // test stops here if that is wrong.
    ASSERT_EQ(half_min.size(), 752U);
    EXPECT_TRUE(reads_as(half_min + "e-1075", kGerman, 0.0));
    // The added digit makes the whole number ten times larger, so the exponent drops by one, from
    // -1075 to -1076. With the 800 zeros as well it becomes -1075 - 801 = -1876.
    EXPECT_TRUE(reads_as(half_min + "1e-1076", kGerman, kMinSubnormal));
    EXPECT_TRUE(reads_as(half_min + zeros + "e-1875", kGerman, 0.0));
    EXPECT_TRUE(reads_as(half_min + zeros + "1e-1876", kGerman, kMinSubnormal));
    EXPECT_TRUE(reads_as("-" + half_min + zeros + "1e-1876", kGerman, -kMinSubnormal));
    // Just below halfway: ...5 becomes ...4 followed by nines.
    std::string below_half = half_min;
    // Powers of five from 5 upwards end in 5, so this lowers the number by exactly one in its last
    // place. The 800 nines then bring it back to just under the halfway value, which must still
    // round to zero.
    below_half.back() = '4';
    EXPECT_TRUE(reads_as(below_half + repeat("9", 800) + "e-1875", kGerman, 0.0));
    // The same halfway value written as a fraction with its leading zeros.
    EXPECT_TRUE(reads_as("0," + repeat("0", 323) + half_min + "1", kGerman, kMinSubnormal));
}

// The range is judged on the final value, not on the written exponent: "0.0001e312" is 1e308 and
// fits, while "0.0001e313" is 1e309 and does not. The exponents of 19 digits lie at and just past
// the limits of a signed 64-bit integer, so reading them must not wrap round to a small value or
// the other sign.
TEST(ReadNumberRange, OverflowAndUnderflowBoundaries) {
    expect_accepted(kUsEnglish, {
                                    {"1.7976931348623157e308", kMax},
                                    // Below the halfway point to 2^1024, so still the largest double.
                                    {"1.7976931348623158e308", kMax},
                                    {"-1.7976931348623158e308", -kMax},
                                    {"179,769,313,486,231,570", 179769313486231570.0},
                                    {"0.0001e312", 1e308},
                                    {"1e308", 1e308},
                                    {"2.5e-324", kMinSubnormal},
                                    {"3e-324", kMinSubnormal},
                                    {"-3e-324", -kMinSubnormal},
                                    {"1e-320", 1e-320},
                                    {"1e-400", 0.0},
                                    {"1e-9223372036854775808", 0.0},
                                    {"0.1e-323", 0.0},
                                });
    expect_rejected(kUsEnglish, {
                                    "1.7976931348623159e308",
                                    "-1.7976931348623159e308",
                                    "1.8e308",
                                    "1e309",
                                    "10e308",
                                    "1e400",
                                    "-1e400",
                                    "1e9223372036854775808",
                                    "0.0001e313",
                                });
}

TEST(ReadNumberLongInput, MillionCharacterTextsGiveTheRightAnswer) {
    constexpr std::size_t kMillion = 1'000'000;
    const std::string million_zeros(kMillion, '0');
    const std::string thousand_nines(1000, '9');

    EXPECT_EQ(read_number(std::string(kMillion, '9'), kGerman), std::nullopt);
    // A million threes stand for about 3.33 * 10^999999, and the exponent brings that back to
    // 3.33... The size of the digits alone must therefore not decide that the number is too large.
    EXPECT_TRUE(reads_as(std::string(kMillion, '3') + "e-999999", kGerman, 10.0 / 3.0));
    EXPECT_TRUE(reads_as("0," + million_zeros + "1", kGerman, 0.0));
    // The 1 is at decimal place 1000001, and the exponent cancels that exactly. Giving up on the
    // number as too small before reading the exponent would yield zero.
    EXPECT_TRUE(reads_as("0," + million_zeros + "1e1000001", kGerman, 1.0));
    EXPECT_TRUE(reads_as("-," + million_zeros + "25e1000001", kGerman, -2.5));
    EXPECT_TRUE(reads_as(million_zeros, kGerman, 0.0));
    EXPECT_TRUE(reads_as(million_zeros + "42", kGerman, 42.0));
    // The 250,000 groups add 750,000 zeros, which the exponent takes away again. Without it, in
    // the next check, the number is far too large.
    EXPECT_TRUE(reads_as("1" + repeat(".000", kMillion / 4) + "e-750000", kGerman, 1.0));
    EXPECT_EQ(read_number("1" + repeat(".000", kMillion / 4), kGerman), std::nullopt);
    EXPECT_EQ(read_number("1" + repeat(".000", kMillion / 4) + ".00", kGerman), std::nullopt);
    // An exponent of 1000 digits fits no built-in integer type. Its sign and whether the digits
    // are zero still settle the result: too large here, then zero for the negative exponent and
    // for the zero digits below.
    EXPECT_EQ(read_number("1e" + thousand_nines, kGerman), std::nullopt);
    EXPECT_TRUE(reads_as("1e-" + thousand_nines, kGerman, 0.0));
    EXPECT_TRUE(reads_as("0e" + thousand_nines, kGerman, 0.0));
    EXPECT_TRUE(reads_as("-0e" + thousand_nines, kGerman, -0.0));
    EXPECT_TRUE(reads_as("1" + repeat("0", 1000) + "e-1000", kGerman, 1.0));
    EXPECT_TRUE(reads_as("1" + million_zeros + "e-1000000", kGerman, 1.0));
    // Leading zeros in the exponent must not count towards its size: after a million of them the
    // exponent is still 3.
    EXPECT_TRUE(reads_as("1e" + std::string(kMillion, '0') + "3", kGerman, 1000.0));
    EXPECT_TRUE(reads_as(repeat(" ", kMillion) + "5" + repeat("\u202F", kMillion), kGerman, 5.0));
    EXPECT_EQ(read_number(std::string(kMillion, ' '), kGerman), std::nullopt);
    EXPECT_EQ(read_number(std::string(kMillion, '9') + "x", kGerman), std::nullopt);
}

// The digits and the exponent gathered from the text must give what from_chars gives for the
// same number in plain ASCII: on the edges of exact doubles and on random texts around them.
TEST(ReadNumberConversion, EdgesGiveWhatFromCharsGives) {
    // The texts contain no grouping, so the same characters are valid both for from_chars and
    // under kUsEnglish. An integer up to 2^53 times or divided by a power of ten up to 10^22 takes
    // one rounding of exact operands; one step past either limit an operand is itself rounded, and
    // the error can show in the last bit.
    const std::vector<std::string_view> cases = {
        // Around 2^53, the largest integer of which all smaller ones are doubles.
        "9007199254740991", "9007199254740992", "9007199254740993", "9007199254740994",
        "9007199254740991e22", "9007199254740992e22", "9007199254740993e22",
        "9007199254740991e-22", "9007199254740992e-22", "9007199254740993e-22",
        "4503599627370497e-1", "4503599627370495e1",
        // Around 10^22, the largest power of ten that is a double.
        "1e22", "1e23", "1e-22", "1e-23", "3e22", "3e-22", "7e23", "7e-23",
        "123456789e22", "123456789e-22", "123456789e14", "123456789e-31",
        // 19 and 20 digits: the longest that fit a uint64, and past them.
        "9999999999999999999", "18446744073709551615", "18446744073709551616",
        "12345678901234567890", "1234567890123456789e-22",
        // Trailing zeros that make a long text a short number, or not.
        "1000000000000000000000000", "10000000000000000000000", "1000000000000000000000",
        "1000000000000000000000000e-24", "9007199254740992000", "9007199254740993000",
        "0.000000000000000000001", "0.0000000000000000000001", "0.00000000000000000000001",
        "100000000000000000000000000000e-30",
        // Results that need rounding.
        "0.1", "0.2", "0.3", "2.675", "1.005", "8.345", "1234567.89", "4.25", "0.07",
        "3.0000000000000004", "0.30000000000000004", "123456789012345.67",
    };
    for (std::string_view ascii : cases) {
        SCOPED_TRACE(std::string(ascii));
        EXPECT_TRUE(reads_as(ascii, kUsEnglish, ascii_value(ascii)));
        // Rounding to nearest is symmetric about zero, so the negative text must give the same
        // double with only its sign bit changed.
        EXPECT_TRUE(reads_as("-" + std::string(ascii), kUsEnglish, -ascii_value(ascii)));
    }
    expect_accepted(kGerman, {{"-0", -0.0}, {"-0e22", -0.0}, {"-0,000e-23", -0.0}, {"0e-400", 0.0}});
}

// A random number written twice: in plain ASCII for from_chars, and under German
// separators, grouped or not.
struct TwoSpellings {
    std::string ascii;
    // May begin with the decimal mark, as in ",5", where the ASCII spelling has "0.5".
    std::string german;
};

TwoSpellings random_number(std::mt19937_64& random) {
    const auto below = [&random](std::size_t n) {
        // Gives 0 up to n - 1. n must not be 0, since n - 1 would wrap round to the largest
        // std::size_t.
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
    };
    const auto digit_run = [&](std::size_t length) {
        std::string run;
        for (std::size_t i = 0; i < length; ++i) {
            // Zeros are frequent, so leading and trailing zeros and halfway cases come up.
            run += below(3) == 0 ? '0' : static_cast<char>('0' + below(10));
        }
        return run;
    };
    // Mostly around 19 digits, the most a uint64 holds, sometimes far past them.
    const std::size_t length = below(8) == 0 ? 20 + below(40) : 1 + below(22);
    // Ranges from 0 to the full length, so numbers without an integer part and numbers without a
    // fraction both occur.
    const std::size_t integer_length = below(length + 1);
    const std::string integer = digit_run(integer_length);
    const std::string fraction = digit_run(length - integer_length);
    const std::string sign = below(2) == 0 ? "-" : "";

    std::string grouped;
    const bool group = below(2) == 0 && !integer.empty();
    for (std::size_t i = 0; i < integer.size(); ++i) {
        // A point goes before a digit when the digits left, this one included, make whole groups.
        // For 1234567 that is at i = 1 with 6 left and i = 4 with 3 left, giving 1.234.567. The
        // test i > 0 keeps 123456 from starting with a point.
        if (group && i > 0 && (integer.size() - i) % 3 == 0) grouped += '.';
        grouped += integer[i];
    }
    // Only the ASCII spelling gets a "0" for a missing integer part, so the German one also tries
    // texts such as "-,25".
    TwoSpellings number{sign + (integer.empty() ? "0" : integer), sign + grouped};
    if (!fraction.empty()) {
        number.ascii += "." + fraction;
        number.german += "," + fraction;
    }
    if (below(3) != 0) {
        // Runs from -35 to 35. With at most 59 digits, values other than zero stay between about
        // 1e-94 and 1e94, so ascii_value does not meet a range error.
        const auto exponent = static_cast<int>(below(71)) - 35;  // both sides of ±22
        number.ascii += "e" + std::to_string(exponent);
        number.german += "e" + std::to_string(exponent);
    }
    return number;
}

TEST(ReadNumberConversion, RandomTextsGiveWhatFromCharsGives) {
    // The fixed seed repeats the same numbers on each run with a given standard library. The
    // results of std::uniform_int_distribution may differ between libraries.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 200'000; ++i) {
        const TwoSpellings number = random_number(random);
        SCOPED_TRACE(number.german);
        // Stops at the first mismatch, so one fault does not produce up to 200,000 reports. The
        // trace shows the German text that failed.
        ASSERT_TRUE(reads_as(number.german, kGerman, ascii_value(number.ascii)));
    }
}

TEST(ReadNumberConversion, RandomSmallIntegersTimesPowersOfTen) {
    // Mantissas up to 2^53 with powers of ten up to 10^22, all exact doubles, and one step past.
    std::mt19937_64 random(7);
    // The upper end lies 1000 past 2^53, where odd integers are no longer doubles. Starting at 1
    // leaves out zero, which has its own checks.
    std::uniform_int_distribution<std::uint64_t> mantissas(1, (std::uint64_t{1} << 53) + 1000);
    for (int i = 0; i < 100'000; ++i) {
        // i % 47 - 23 steps through -23 to 23 again and again, so each power of ten is met by more
        // than 2,000 mantissas, including 10^23 and 10^-23 just past the exact range.
        const std::string ascii = std::to_string(mantissas(random)) + "e" + std::to_string(i % 47 - 23);
        SCOPED_TRACE(ascii);
        ASSERT_TRUE(reads_as(ascii, kUsEnglish, ascii_value(ascii)));
    }
}

}  // namespace
