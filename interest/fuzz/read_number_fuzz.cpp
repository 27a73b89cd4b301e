// Any bytes, read as a number under each of the example regional separators, by read_number
// and by a second, plain reader written apart from it: both must agree on every text, on
// whether it is a number and on its value to the bit. Further invariants relate texts that
// differ by blanks, a sign or grouping.

#include "fuzz_check.h"
#include "plain_reader.h"
#include "read_number.h"
#include "test_separators.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace {

using interest::read_number;
using interest::Separators;
using interest::fuzz::plain_read;
using interest::fuzz::require;

bool same(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return !a && !b;
    return std::bit_cast<std::uint64_t>(*a) == std::bit_cast<std::uint64_t>(*b);
}

std::optional<double> negated(std::optional<double> value) {
    if (!value) return std::nullopt;
    return -*value;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// from_chars reads the same value when the text holds only digits, 'e', signs and a
// one-byte decimal separator (turned into '.'), does not start with '+' (which it does not
// take) and is in range (it reports underflow and overflow alike).
void compare_with_from_chars(std::string_view text, const Separators& separators,
                             std::optional<double> read) {
    if (separators.decimal.size() != 1 || text.starts_with('+')) return;
    std::string ascii(text);
    for (char& c : ascii) {
        if (c == separators.decimal.front()) {
            c = '.';
        } else if (!is_digit(c) && c != 'e' && c != 'E' && c != '+' && c != '-') {
            return;
        }
    }
    double value = 0;
    const char* const end = ascii.data() + ascii.size();
    const auto [ptr, ec] = std::from_chars(ascii.data(), end, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) return;
    const bool whole = ec == std::errc() && ptr == end;
    require(same(read, whole ? std::optional<double>(value) : std::nullopt),
            "reads as from_chars does", text);
}

// The leading run of digits without its leading zeros (one is left of a run of zeros), grouped
// in threes from the right, when the run ends the text or is followed by the decimal separator
// or the exponent; otherwise nothing. A grouped number never begins with a zero.
std::optional<std::string> regrouped(std::string_view text, const Separators& separators) {
    std::size_t end = 0;
    while (end < text.size() && is_digit(text[end])) ++end;
    const std::string_view rest = text.substr(end);
    if (end == 0 || !(rest.empty() || rest.starts_with(separators.decimal) ||
                      rest.starts_with('e') || rest.starts_with('E'))) {
        return std::nullopt;
    }
    std::size_t begin = 0;
    while (begin + 1 < end && text[begin] == '0') ++begin;
    const std::string_view run = text.substr(begin, end - begin);
    std::string grouped;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (i > 0 && (run.size() - i) % 3 == 0) grouped += separators.group;
        grouped += run[i];
    }
    grouped += rest;
    return grouped;
}

void require_readers_agree(const std::string& text, const Separators& separators) {
    require(same(read_number(text, separators), plain_read(text, separators)),
            "read_number and the plain reader agree", text);
}

void check(std::string_view text, const Separators& separators) {
    const std::optional<double> read = read_number(text, separators);
    require(!read || std::isfinite(*read), "a number read is finite", text);

    const std::string text_copy(text);
    // The text itself, and with the blanks and units people paste around numbers.
    for (const std::string& variant : {text_copy, text_copy + " \u20AC", "\u20AC" + text_copy,
                                       text_copy + "%", "\u20AC " + text_copy + "%"}) {
        require_readers_agree(variant, separators);
    }

    require(same(read_number(" " + text_copy + "\t", separators), read),
            "surrounding blanks change nothing", text);
    require(same(read_number("\u00A0" + text_copy + "\u202F", separators), read),
            "surrounding wide blanks change nothing", text);
    require(same(read_number("\r\n\u3000" + text_copy + "\u2028\n", separators), read),
            "surrounding line breaks change nothing", text);

    // A text that starts with a digit has no sign of its own.
    if (!text.empty() && is_digit(text.front())) {
        require(same(read_number("-" + text_copy, separators), negated(read)),
                "a leading '-' negates", text);
        require(same(read_number(separators.minus + text_copy, separators), negated(read)),
                "a leading minus of the settings negates", text);
        require(same(read_number("+" + text_copy, separators), read),
                "a leading '+' changes nothing", text);
    }

    if (const std::optional<std::string> grouped = regrouped(text, separators)) {
        require(same(read_number(*grouped, separators), read),
                "grouping and leading zeros change nothing", text);
    }

    compare_with_from_chars(text, separators, read);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace interest::test_separators;
    const std::array<const Separators*, 9> all = {
        &kGerman,         &kUsEnglish,  &kFrench,  &kSwissGerman, &kSwedish,
        &kEgyptianArabic, &kIndianUrdu, &kPersian, &kHebrew};
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const Separators* separators : all) {
        check(text, *separators);
    }
    return 0;
}
