/*
 * Checks which spellings of a number read_number takes under each setting, and the value it gives
 * them. A table pairs five regional settings with accepted and rejected texts, and one loop runs
 * them all. The tests after it cover what the table leaves out: minus signs of several code
 * points, grouped numbers that begin with a zero, hand-made separators that are equal or empty,
 * and the sign of zero. Many rejected texts are one character away from an accepted one, so
 * loosening a rule in the parser tends to show up here. No test depends on another.
 */
#include "read_number.h"
#include "read_number_checks.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using interest::Separators;
using namespace interest::read_number_checks;
using namespace interest::test_separators;

// Each regional setting: the forms it reads and what it does not take for a number.
struct RegionalForms {
    // Used only to label failures.
    std::string_view name;
    // A reference, so the object named in a table row must outlive the table; a temporary put here
    // would dangle.
    const Separators& separators;
    std::vector<Accepted> accepted;
    // Views carry their length, which lets a text hold a NUL: the German row passes "5\0" with
    // length 2. As a plain literal it would end at the NUL and become "5", which is a number.
    std::vector<std::string_view> rejected;
};

TEST(ReadNumberForms, EachRegionalSettingReadsItsFormsAndNoOthers) {
    // The same text may appear under several settings with different outcomes: "1.000" is 1000 in
    // German but no number in French or Swedish, where a dot is neither separator. Likewise U+2212
    // is a minus in Swedish and an unknown character in German. When adding a form to one row,
    // check what the other rows should make of it.
    const std::vector<RegionalForms> table = {
        {"German", kGerman,
         {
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
         },
         {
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
         }},
        {"UsEnglish", kUsEnglish,
         {
             {"1,000", 1000.0},
             {"1,234,567.5", 1234567.5},
             {"1234567.5", 1234567.5},
             {".5", 0.5},
             {"5.", 5.0},
             {"-0.25", -0.25},
             {"1.5e3", 1500.0},
             {"1,000.5E-1", 100.05},
         },
         {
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
         }},
        {"French", kFrench,
         {
             {"1\u202F000,5", 1000.5},
             {"1 000,5", 1000.5},
             {"1\u00A0000,5", 1000.5},
             {"1\u202F234 567\u00A0890", 1234567890.0},
             {" 1 000 ", 1000.0},
             {"\u202F-1\u202F000\u202F", -1000.0},
             {"1000,5", 1000.5},
             {"1 000e3", 1e6},
         },
         {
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
         }},
        {"SwissGerman", kSwissGerman,
         {
             {"1\u2019000.5", 1000.5},
             {"1'000.5", 1000.5},
             {"1'234\u2019567", 1234567.0},
             {"-0.5", -0.5},
             {"1'000e-3", 1.0},
         },
         {
             "1'00",
             "1\u20190000",
             "1 000",
             "1\u2018000",
             "1,5",
             "1.000'5",
             "'000",
             "1''000",
         }},
        {"Swedish", kSwedish,
         {
             {"\u22125", -5.0},
             {"-5", -5.0},
             {"+5", 5.0},
             {"1\u00A0000,5", 1000.5},
             {"1 000,5", 1000.5},
             {"1\u202F000", 1000.0},
             {"\u22121\u00A0234\u00A0567,25", -1234567.25},
             {"2,5e\u22123", 0.0025},
             {"\u2212,5E\u22121", -0.05},
         },
         {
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
         }},
    };
    for (const RegionalForms& forms : table) {
        // Names the setting in failure messages, since the text alone does not tell which row it
        // came from.
        SCOPED_TRACE(std::string(forms.name));
        expect_accepted(forms.separators, forms.accepted);
        expect_rejected(forms.separators, forms.rejected);
    }
}

// The minus of these settings is two or three code points long; the ASCII '-' works too.
TEST(ReadNumberMinus, SignsOfSeveralCodePoints) {
    expect_accepted(kEgyptianArabic, {
                                         {"\u061C-5", -5.0},
                                         {"-5", -5.0},
                                         {"+5", 5.0},
                                         {"\u061C-0", -0.0},
                                         {"1\u066C234\u066B5", 1234.5},
                                         {"\u061C-1\u066C000\u066B25", -1000.25},
                                         {"2\u066B5e\u061C-3", 0.0025},
                                         {"\u20AC \u061C-5", -5.0},
                                         {" \u061C-5 %\n", -5.0},
                                     });
    expect_rejected(kEgyptianArabic, {"\u061C", "\u061C-", "\u061C5", "-\u061C5", "\u061C\u061C-5",
                                      "\u061C -5", "\u061C-\u061C-5", "\u061C--5", "5\u061C-", "1e\u061C3",
                                      "\u061C\u20AC5", "\u061C-\u20AC5"});
    expect_accepted(kIndianUrdu, {
                                     {"\u200E-\u200E5", -5.0},
                                     {"-5", -5.0},
                                     {"\u200E-\u200E1\u066C000", -1000.0},
                                     {"1e\u200E-\u200E3", 0.001},
                                 });
    // The minus cut short, or its marks alone, are not a sign.
    expect_rejected(kIndianUrdu, {"\u200E-5", "-\u200E5", "\u200E5", "\u200E-\u200E", "\u200E-\u200E-5",
                                  "5\u200E-\u200E", "1e\u200E-3"});
    // The sequence is U+200E and then U+2212, so its core is not the ASCII '-'.
    expect_accepted(kPersian, {{"\u200E\u22125", -5.0}, {"-5", -5.0}, {"\u200E\u22121\u066C000\u066B5", -1000.5}});
    // Neither half can be swapped or dropped: U+2212 alone is not this setting's minus, and '-'
    // does not replace it behind the mark.
    expect_rejected(kPersian, {"\u22125", "\u200E5", "\u200E-5", "\u200E\u2212"});
    expect_accepted(kHebrew, {
                                 {"\u200E-1,234.5", -1234.5},
                                 {"-5", -5.0},
                                 {"\u00A0\u200E-5\n", -5.0},
                                 {"\u200E-0.5e\u200E-1", -0.05},
                                 {"\u200E-0", -0.0},
                             });
    expect_rejected(kHebrew, {"\u200E", "\u200E-", "\u200E5", "-\u200E5", "\u200E\u200E-5"});
}

// "0.125" typed in the English habit under German settings would otherwise read as 125.
TEST(ReadNumberGrouping, NoGroupedNumberBeginsWithAZero) {
    // The zero rule looks at the first integer digit, so a sign, exponent, fraction or unit around
    // the number makes no difference. It holds for a value of zero too: "0.000" is refused
    // although nothing would be misread.
    expect_rejected(kGerman, {"0.125", "00.125", "000.125", "012.345", "0.000", "0.000,000", "0.125,5",
                              "-0.125", "+0.125", "0.125e2", "-0.125 €", "€ 0.125", "0.125 %",
                              "0.999.999"});
    // Leading zeros stay fine where nothing is grouped, and so does the zero before a decimal.
    expect_accepted(kGerman, {{"0001000", 1000.0}, {"00", 0.0}, {"0,125", 0.125}, {"-00,5", -0.5},
                              {"0,125e3", 125.0}, {"10.000", 10000.0}, {"100.125", 100125.0}});
    // The mirror case: a German fraction such as "0,125" typed under English settings would
    // otherwise become 125.
    expect_rejected(kUsEnglish, {"0,125", "00,125", "0,000.5", "-0,125"});
    expect_accepted(kUsEnglish, {{"0.125", 0.125}, {"0125", 125.0}});
    // The rule must hold for each character that can stand in for the group separator, not just
    // the configured one.
    expect_rejected(kFrench, {"0 125", "0\u202F125", "0\u00A0125,5"});
    expect_rejected(kSwissGerman, {"0'125", "0\u2019125.5"});
    expect_rejected(kSwedish, {"\u22120\u00A0125"});
}

TEST(ReadNumberOtherSeparators, DecimalSeparatorWinsOverEqualGroupSeparator) {
    // The order is decimal, group, minus.
    const Separators same{".", ".", "-"};
    // "1.000" is the fraction 1.000, so 1 and not 1000.
    expect_accepted(same, {{"1.000", 1.0}, {"1.5", 1.5}, {"1234.5", 1234.5}});
    // The first dot has been used as the decimal separator, and a fraction takes no grouping, so a
    // second dot has no meaning left.
    expect_rejected(same, {"1.000.000", "1.5.3"});
}

TEST(ReadNumberOtherSeparators, EmptyGroupSeparatorAcceptsNoGrouping) {
    // Without a group separator the integer part must be one unbroken run of digits; neither a dot
    // nor a space is assumed as a default.
    const Separators no_group{",", "", "-"};
    expect_accepted(no_group, {{"1000", 1000.0}, {"1000,5", 1000.5}});
    expect_rejected(no_group, {"1.000", "1 000", "1\u202F000"});
}

TEST(ReadNumberOtherSeparators, PlainSpaceGroupAcceptsItsLookAlikes) {
    // French and Swedish configure U+202F and U+00A0; with a plain space configured, the same
    // three characters must be interchangeable.
    const Separators space{",", " ", "-"};
    expect_accepted(space, {{"1 000", 1000.0}, {"1\u00A0000", 1000.0}, {"1\u202F000,5", 1000.5}});
    expect_rejected(space, {"1 00", "1\t000"});
}

TEST(ReadNumberOtherSeparators, EmptyMinusStillAcceptsAsciiSigns) {
    // The ASCII signs do not come from the separators, so they work even when no minus is
    // configured.
    const Separators no_minus{",", ".", ""};
    expect_accepted(no_minus, {{"-5", -5.0}, {"+5", 5.0}});
    // U+2212 is a sign only where the setting contains it, and a sign without digits is never a
    // number.
    expect_rejected(no_minus, {"\u22125", "-"});
}

TEST(ReadNumberZero, KeepsTheSign) {
    // In C++ -0.0 == 0.0 is true, so a plain == could not tell these rows apart. A zero mantissa
    // stays zero whatever the exponent: "-0e99999" is not out of range. 2e-324 is below half the
    // smallest subnormal, about 2.47e-324, and therefore rounds to zero.
    expect_accepted(kGerman, {
                                 {"0", 0.0},
                                 {"-0", -0.0},
                                 {"+0", 0.0},
                                 {"-0,0", -0.0},
                                 {"-,0e5", -0.0},
                                 {"000,000", 0.0},
                                 {"-0e99999", -0.0},
                                 {"1e-400", 0.0},
                                 {"-1e-400", -0.0},
                                 {"2e-324", 0.0},
                                 {"-2e-324", -0.0},
                             });
    expect_accepted(kSwedish, {{"\u22120", -0.0}, {"\u22121e\u2212400", -0.0}});
}

}  // namespace
