// How it reads: the blanks and the one unit are taken off both ends first, then the sign,
// mantissa and exponent are read from the front in one pass. The significant digits are
// gathered as plain ASCII in a stack buffer and converted once with std::from_chars, which
// rounds correctly; nothing allocates, and nothing here depends on the C or C++ locale.

#include "read_number.h"

#include "white_space.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace interest {

namespace {

constexpr std::string_view kEuro = "\u20AC";
constexpr std::string_view kPercent = "%";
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
// A plain loop, not string_view::starts_with: the texts compared are one to
// three bytes long and most comparisons fail on the first byte, where a call
// of memcmp would cost more than the whole comparison.
bool starts_with(std::string_view rest, std::string_view prefix) {
    if (prefix.empty() || rest.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (rest[i] != prefix[i]) return false;
    }
    return true;
}

// Removes `suffix` from the back of `rest` if it is there.
bool consume_back(std::string_view& rest, std::string_view suffix) {
    if (rest.size() < suffix.size() || !starts_with(rest.substr(rest.size() - suffix.size()), suffix)) {
        return false;
    }
    rest.remove_suffix(suffix.size());
    return true;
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

// Takes the blanks around the signed number and its unit, if any, off `rest`; false for a
// text with two units. The number itself is read later.
bool take_off_blanks_and_unit(std::string_view& rest) {
    rest = trim_back(trim_front(rest, Blanks::any), Blanks::any);
    const bool unit_before = consume(rest, kEuro);
    if (unit_before) rest = trim_front(rest, Blanks::within_one_line);
    if (consume_back(rest, kEuro) || consume_back(rest, kPercent)) {
        if (unit_before) return false;
        rest = trim_back(rest, Blanks::within_one_line);
    }
    return true;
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
    void add_integer_digits(std::string_view run) {
        if (count_ == 0) run = without_leading_zeros(run);
        point_shift_ = add_saturating(point_shift_, static_cast<std::int64_t>(run.size()));
        keep(run);
    }

    void add_fraction_digits(std::string_view run) {
        if (count_ == 0) {
            const std::string_view significant = without_leading_zeros(run);
            point_shift_ = add_saturating(point_shift_, -static_cast<std::int64_t>(run.size() - significant.size()));
            run = significant;
        }
        keep(run);
    }

    bool all_zero() const { return count_ == 0; }

    // Exponent of the first significant digit d in d.ddd...e<exponent>.
    std::int64_t leading_exponent() const { return add_saturating(point_shift_, -1); }

    // The kept digits, from the first non-zero one on.
    std::string_view kept() const { return {digits_.data(), count_}; }

    // The kept digits as a text for from_chars: "<digits>e<exponent>", where `exponent` is that
    // of the last kept digit; a non-zero digit dropped after them is kept as one more '1'.
    // Written in place behind the digits.
    std::string_view scientific_text(std::int64_t exponent) {
        char* end = digits_.data() + count_;
        if (sticky_) {
            *end++ = '1';
            --exponent;
        }
        *end++ = 'e';
        end = std::to_chars(end, digits_.data() + digits_.size(), exponent).ptr;
        return {digits_.data(), static_cast<std::size_t>(end - digits_.data())};
    }

private:
    static std::string_view without_leading_zeros(std::string_view run) {
        const std::size_t first = run.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : run.substr(first);
    }

    void keep(std::string_view run) {
        const std::size_t taken = std::min(run.size(), kMaxKeptDigits - count_);
        std::copy_n(run.begin(), taken, digits_.begin() + static_cast<std::ptrdiff_t>(count_));
        count_ += taken;
        if (!sticky_ && run.size() > taken) {
            sticky_ = run.find_first_not_of('0', taken) != std::string_view::npos;
        }
    }

    // Left uninitialised on purpose: only the part written is ever read, and clearing
    // 800 bytes would cost more than reading a typical number. Behind the digits there is
    // room for the sticky '1', 'e' and an int64 exponent.
    std::array<char, kMaxKeptDigits + 32> digits_;
    std::size_t count_ = 0;
    bool sticky_ = false;
    // Integer digits counted from the first significant one, minus the zeros
    // between the decimal separator and the first significant fraction digit.
    std::int64_t point_shift_ = 0;
};

// Takes the run of ASCII digits at the front of `rest`.
std::string_view take_digit_run(std::string_view& rest) {
    std::size_t count = 0;
    while (count < rest.size() && is_digit(rest[count])) ++count;
    const std::string_view run = rest.substr(0, count);
    rest.remove_prefix(count);
    return run;
}

// A grouped integer part begins with one to three digits, the first of them not a zero: "0.125"
// is a rate typed with the English decimal point, not 125.
bool is_first_group(std::string_view run) {
    return !run.empty() && run.size() <= 3 && run.front() != '0';
}

// Reads the digits before the decimal separator, plain or grouped in threes.
// Returns the number of digits, or nothing for misplaced group separators.
std::optional<std::size_t> read_integer_part(std::string_view& rest, const Separators& separators,
                                             SignificantDigits& significant) {
    const std::string_view first_run = take_digit_run(rest);
    significant.add_integer_digits(first_run);
    std::size_t total = first_run.size();
    bool grouped = false;
    // The decimal separator wins should it equal the group separator.
    while (!starts_with(rest, separators.decimal) && consume_group(rest, separators.group)) {
        if (!grouped && !is_first_group(first_run)) return std::nullopt;
        grouped = true;
        const std::string_view run = take_digit_run(rest);
        if (run.size() != 3) return std::nullopt;
        significant.add_integer_digits(run);
        total += run.size();
    }
    return total;
}

// Reads the digits of the exponent, saturating far beyond any useful value.
std::optional<std::int64_t> read_exponent(std::string_view& rest, const Separators& separators) {
    const bool negative = consume_sign(rest, separators);
    // Stops growing before value * 10 + 9 could overflow; such exponents are decided anyway.
    constexpr std::int64_t kSaturation = 100'000'000'000'000'000;
    std::int64_t value = 0;
    const std::string_view digits = take_digit_run(rest);
    if (digits.empty()) return std::nullopt;
    for (const char digit : digits) {
        if (value < kSaturation) value = (value * 10) + (digit - '0');
    }
    return negative ? -value : value;
}

std::optional<double> to_double(SignificantDigits& significant, std::int64_t exponent, bool negative) {
    const double zero = negative ? -0.0 : 0.0;
    if (significant.all_zero()) return zero;

    const std::int64_t leading = add_saturating(significant.leading_exponent(), exponent);
    if (leading > kMaxLeadingExponent) return std::nullopt;
    if (leading < kMinLeadingExponent) return zero;

    // Exponent of the last kept digit; no overflow within the bounds above.
    const std::int64_t last = leading - static_cast<std::int64_t>(significant.kept().size() - 1);
    const std::string_view text = significant.scientific_text(last);
    double magnitude = 0.0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // from_chars reports overflow and underflow alike; the leading digit's exponent tells them
    // apart. Within the bounds above both are rare: just past the largest double, or below
    // half the smallest.
    if (ec == std::errc::result_out_of_range) {
        if (leading >= 0) return std::nullopt;
        return zero;
    }
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return negative ? -magnitude : magnitude;
}

}  // namespace

std::optional<double> read_number(std::string_view text, const Separators& separators) noexcept {
    std::string_view rest = text;
    if (!take_off_blanks_and_unit(rest)) return std::nullopt;
    const bool negative = consume_sign(rest, separators);

    SignificantDigits significant;
    const std::optional<std::size_t> integer_digits =
        read_integer_part(rest, separators, significant);
    if (!integer_digits) return std::nullopt;

    std::size_t fraction_digits = 0;
    if (consume(rest, separators.decimal)) {
        const std::string_view run = take_digit_run(rest);
        significant.add_fraction_digits(run);
        fraction_digits = run.size();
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
