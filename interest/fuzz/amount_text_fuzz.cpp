// Any finite double written as an amount under each of the example regional separators:
// the text has the "#,##0.00 €" pattern, is the one an exact decimal expansion rounded by the
// same rule gives, and reads back, euro sign and all, as the double nearest to the amount shown.
//
// Eight bytes of input are the double's bits; any other input is a number in ASCII
// (from_chars), so the seed corpus can hold readable values near the rounding edges.

#include "amount_text.h"
#include "fuzz_check.h"
#include "read_number.h"
#include "reference_amount.h"
#include "test_separators.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

using interest::amount_text;
using interest::read_number;
using interest::Separators;
using interest::fuzz::present;
using interest::fuzz::require;

constexpr std::string_view kEuroSuffix = " \u20AC";

std::optional<double> value_from(const std::uint8_t* data, std::size_t size) {
    if (size == sizeof(double)) {
        std::array<std::uint8_t, sizeof(double)> bytes{};
        std::memcpy(bytes.data(), data, size);
        return std::bit_cast<double>(bytes);
    }
    std::string text(size, '\0');
    std::memcpy(text.data(), data, size);
    double value = 0;
    const char* const end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

bool same_bits(std::optional<double> a, std::optional<double> b) {
    return a.has_value() == b.has_value() &&
           (!a || std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t count_digits(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && is_digit(text[count])) ++count;
    return count;
}

// The number part of an amount: its digits without separators, and whether it had a minus.
struct AmountParts {
    bool minus = false;
    std::string integer_digits;
    std::string cents;
};

// Matches -?d{1,3}(<group>d{3})*<decimal>dd and takes the digits apart.
std::optional<AmountParts> parse_amount(std::string_view number, const Separators& separators) {
    AmountParts parts;
    if (number.starts_with('-')) {
        parts.minus = true;
        number.remove_prefix(1);
    }
    const std::size_t first = count_digits(number);
    if (first < 1 || first > 3) return std::nullopt;
    parts.integer_digits.append(number.substr(0, first));
    number.remove_prefix(first);
    while (number.starts_with(separators.group)) {
        number.remove_prefix(separators.group.size());
        if (count_digits(number) != 3) return std::nullopt;
        parts.integer_digits.append(number.substr(0, 3));
        number.remove_prefix(3);
    }
    if (!number.starts_with(separators.decimal)) return std::nullopt;
    number.remove_prefix(separators.decimal.size());
    if (number.size() != 2 || count_digits(number) != 2) return std::nullopt;
    parts.cents = number;
    return parts;
}

void check(double value, const Separators& separators) {
    const std::string text = amount_text(value, separators);
    require(text.ends_with(kEuroSuffix), "ends in a space and the euro sign", text);
    const std::string_view number = std::string_view(text).substr(0, text.size() - kEuroSuffix.size());

    const AmountParts parts = present(parse_amount(number, separators), "has the #,##0.00 pattern", text);
    require(parts.integer_digits == "0" || parts.integer_digits.front() != '0', "no leading zero", text);
    const bool zero = parts.integer_digits == "0" && parts.cents == "00";
    require(parts.minus == (value < 0 && !zero), "a minus exactly on a negative amount", text);

    std::string negated = "-" + text;
    if (zero) {
        negated = text;
    } else if (parts.minus) {
        negated = text.substr(1);
    }
    require(amount_text(-value, separators) == negated, "the negated value differs by the minus alone", text);

    require(text == interest::reference::amount(value, separators),
            "the amount of the exact decimal expansion, rounded the same way", text);

    // The nearest double to the amount shown, from its digits in plain ASCII.
    const std::string ascii = (parts.minus ? "-" : "") + parts.integer_digits + "." + parts.cents;
    double nearest = 0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), nearest);
    require(error == std::errc() && end == ascii.data() + ascii.size(), "the amount shown is a double's", text);

    const double back = present(read_number(text, separators), "the amount text reads back", text);
    require(std::bit_cast<std::uint64_t>(back) == std::bit_cast<std::uint64_t>(nearest),
            "reads back as the double nearest to the amount shown", text);
    require(same_bits(read_number(number, separators), back), "reads back the same without its euro sign", text);

    // 15-digit rounding moves the value by at most 5e-15 of it, cent rounding by half a
    // cent, reading back by 2^-53 of the result; 6e-15 covers the first and last together,
    // and 1e-18 the rounding of the subtraction below a cent, where Sterbenz does not hold.
    const double bound = 0.005 + (6e-15 * std::fabs(value)) + 1e-18;
    require(std::fabs(back - value) <= bound, "reads back as the value to the cent", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<double> value = value_from(data, size);
    if (!value || !std::isfinite(*value)) return 0;
    using namespace interest::test_separators;
    for (const Separators* separators : {&kGerman, &kUsEnglish, &kFrench, &kSwissGerman, &kSwedish}) {
        check(*value, *separators);
    }
    return 0;
}
