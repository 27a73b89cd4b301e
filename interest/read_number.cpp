// Reads a number as the user types it under their regional separators.
//
// Accepted forms, and nothing else:
//   [blanks] [sign] mantissa [exponent] [blanks]
//   blanks    space, tab, U+00A0, U+202F
//   sign      '+', '-' or the separators' own minus text (e.g. U+2212)
//   mantissa  integer digits, fraction digits after the decimal separator,
//             or both; at least one digit in all. Integer digits may be grouped
//             in threes counted leftward from the decimal separator; no
//             grouping in the fraction.
//   exponent  'e' or 'E', optional sign, at least one digit
// Where the group separator is space-like, any of space, U+00A0 and U+202F
// stands in for it; where it is U+2019, so does the ASCII apostrophe.
//
// The digits are normalised into plain ASCII and converted once with
// std::from_chars, so the result is the correctly rounded double and nothing
// here depends on the C or C++ locale.

#include "read_number.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace interest {

namespace {

constexpr std::array<std::string_view, 4> kBlanks = {" ", "\t", "\u00A0", "\u202F"};
constexpr std::array<std::string_view, 3> kSpaceLikeGroups = {" ", "\u00A0", "\u202F"};
constexpr std::string_view kRightSingleQuote = "\u2019";

// 767 significant digits decide the rounding of any double; the rest only
// matters as "zero or not", which one sticky digit records.
constexpr std::size_t kMaxKeptDigits = 800;

// Decimal exponents of the leading digit outside these bounds are decided
// without conversion: 1e309 is past the largest double, and 1e-324 is below
// half the smallest subnormal.
constexpr std::int64_t kMaxLeadingExponent = 308;
constexpr std::int64_t kMinLeadingExponent = -324;

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

std::int64_t add_saturating(std::int64_t a, std::int64_t b) {
    if (b > 0 && a > kInt64Max - b) return kInt64Max;
    if (b < 0 && a < kInt64Min - b) return kInt64Min;
    return a + b;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// An empty prefix never matches, so an empty separator is simply not accepted.
bool starts_with(std::string_view rest, std::string_view prefix) {
    return !prefix.empty() && rest.starts_with(prefix);
}

// Removes `prefix` from the front of `rest` if it is there.
bool consume(std::string_view& rest, std::string_view prefix) {
    if (!starts_with(rest, prefix)) return false;
    rest.remove_prefix(prefix.size());
    return true;
}

template <std::size_t N>
bool consume_any(std::string_view& rest, const std::array<std::string_view, N>& choices) {
    for (std::string_view choice : choices) {
        if (consume(rest, choice)) return true;
    }
    return false;
}

std::string_view trim_blanks(std::string_view text) {
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (std::string_view blank : kBlanks) {
            if (text.starts_with(blank)) {
                text.remove_prefix(blank.size());
                trimmed = true;
            }
            if (text.ends_with(blank)) {
                text.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// Returns true for a minus sign; a missing sign counts as plus.
bool consume_sign(std::string_view& rest, const Separators& separators) {
    // The locale's own minus first, so a longer text starting with '-' is taken whole.
    if (consume(rest, separators.minus)) return true;
    if (consume(rest, "-")) return true;
    consume(rest, "+");
    return false;
}

bool is_space_like(std::string_view group) {
    for (std::string_view space : kSpaceLikeGroups) {
        if (group == space) return true;
    }
    return false;
}

// Users type whatever space or apostrophe their keyboard gives them, so the
// look-alikes of the locale's group separator are taken in its place.
bool consume_group(std::string_view& rest, std::string_view group) {
    if (consume(rest, group)) return true;
    if (is_space_like(group)) return consume_any(rest, kSpaceLikeGroups);
    if (group == kRightSingleQuote) return consume(rest, "'");
    return false;
}

// The significant digits of the mantissa, bounded in length, together with
// the decimal exponent of the first of them.
class SignificantDigits {
public:
    void add_integer_digit(char digit) {
        if (digit == '0' && digits_.empty()) return;  // leading zero
        keep(digit);
        point_shift_ = add_saturating(point_shift_, 1);
    }

    void add_fraction_digit(char digit) {
        if (digit == '0' && digits_.empty()) {
            point_shift_ = add_saturating(point_shift_, -1);
            return;
        }
        keep(digit);
    }

    bool all_zero() const { return digits_.empty(); }

    // Exponent of the first significant digit d in d.ddd...e<exponent>.
    std::int64_t leading_exponent() const { return add_saturating(point_shift_, -1); }

    // "d.ddd" with the sticky digit if any; only for a non-zero mantissa.
    std::string scientific_mantissa() const {
        std::string text;
        text.reserve(digits_.size() + 3);
        text += digits_.front();
        if (digits_.size() > 1 || sticky_) text += '.';
        text.append(digits_, 1);
        if (sticky_) text += '1';
        return text;
    }

private:
    void keep(char digit) {
        if (digits_.size() < kMaxKeptDigits) {
            digits_ += digit;
        } else if (digit != '0') {
            sticky_ = true;
        }
    }

    std::string digits_;  // from the first non-zero digit on
    bool sticky_ = false;  // a non-zero digit was dropped
    // Integer digits counted from the first significant one, minus the zeros
    // between the decimal separator and the first significant fraction digit.
    std::int64_t point_shift_ = 0;
};

// Reads a run of ASCII digits and returns how many there were.
template <typename AddDigit>
std::size_t read_digit_run(std::string_view& rest, AddDigit add_digit) {
    std::size_t count = 0;
    while (!rest.empty() && is_digit(rest.front())) {
        add_digit(rest.front());
        rest.remove_prefix(1);
        ++count;
    }
    return count;
}

// Reads the digits before the decimal separator, plain or grouped in threes.
// Returns the number of digits, or nothing for misplaced group separators.
std::optional<std::size_t> read_integer_part(std::string_view& rest, const Separators& separators,
                                             SignificantDigits& significant) {
    const auto add = [&significant](char digit) { significant.add_integer_digit(digit); };
    const std::size_t first_run = read_digit_run(rest, add);
    std::size_t total = first_run;
    bool grouped = false;
    // The decimal separator wins should it equal the group separator.
    while (!starts_with(rest, separators.decimal) && consume_group(rest, separators.group)) {
        if (!grouped && (first_run == 0 || first_run > 3)) return std::nullopt;
        grouped = true;
        const std::size_t run = read_digit_run(rest, add);
        if (run != 3) return std::nullopt;
        total += run;
    }
    return total;
}

// Reads the digits of the exponent, saturating far beyond any useful value.
std::optional<std::int64_t> read_exponent(std::string_view& rest, const Separators& separators) {
    const bool negative = consume_sign(rest, separators);
    // Stops growing before value * 10 + 9 could overflow; such exponents are decided anyway.
    constexpr std::int64_t kSaturation = 100'000'000'000'000'000;
    std::int64_t value = 0;
    const std::size_t count = read_digit_run(rest, [&value](char digit) {
        if (value < kSaturation) value = value * 10 + (digit - '0');
    });
    if (count == 0) return std::nullopt;
    return negative ? -value : value;
}

std::optional<double> to_double(const SignificantDigits& significant, std::int64_t exponent,
                                bool negative) {
    const double zero = negative ? -0.0 : 0.0;
    if (significant.all_zero()) return zero;

    const std::int64_t leading = add_saturating(significant.leading_exponent(), exponent);
    if (leading > kMaxLeadingExponent) return std::nullopt;
    if (leading < kMinLeadingExponent) return zero;

    std::string text = significant.scientific_mantissa();
    std::array<char, 24> exponent_text{};
    const auto written = std::to_chars(exponent_text.data(),
                                       exponent_text.data() + exponent_text.size(), leading);
    text += 'e';
    text.append(exponent_text.data(), written.ptr);

    double value = 0.0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // from_chars reports overflow and underflow alike; the exponent tells them apart.
        if (leading >= 0) return std::nullopt;
        return zero;
    }
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

std::optional<double> read_number(std::string_view text, const Separators& separators) {
    std::string_view rest = trim_blanks(text);
    const bool negative = consume_sign(rest, separators);

    SignificantDigits significant;
    const std::optional<std::size_t> integer_digits =
        read_integer_part(rest, separators, significant);
    if (!integer_digits) return std::nullopt;

    std::size_t fraction_digits = 0;
    if (consume(rest, separators.decimal)) {
        fraction_digits = read_digit_run(
            rest, [&significant](char digit) { significant.add_fraction_digit(digit); });
    }
    if (*integer_digits == 0 && fraction_digits == 0) return std::nullopt;

    std::int64_t exponent = 0;
    if (consume(rest, "e") || consume(rest, "E")) {
        const std::optional<std::int64_t> read = read_exponent(rest, separators);
        if (!read) return std::nullopt;
        exponent = *read;
    }

    if (!rest.empty()) return std::nullopt;
    return to_double(significant, exponent, negative);
}

}  // namespace interest
