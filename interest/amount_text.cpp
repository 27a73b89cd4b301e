// The amount is built in two steps: its cents as decimal digits in a buffer on the stack, then
// the text with separators, written once into the one string that is returned.
// The 15 significant digits come from exact integer arithmetic for everyday amounts and from
// to_chars for all others; both give the same digits, to_chars being merely slower.
#include "amount_text.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace interest {

namespace {

constexpr int kSignificantDigits = 15;  // what a double holds faithfully
constexpr std::size_t kDecimals = 2;
constexpr std::string_view kEuroSuffix = " \u20AC";

// The magnitude as its 15 significant decimal digits and the power of ten of the first one.
struct DecimalDigits {
    std::array<char, kSignificantDigits> digits;
    int exponent;
};

// The general path: to_chars for any finite magnitude.
DecimalDigits significant_digits_of_any(double magnitude) {
    // d.dddddddddddddde±ddd: to_chars rounds correctly and ignores the C locale.
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                            std::chars_format::scientific, kSignificantDigits - 1);
    if (error != std::errc{}) {
        throw std::logic_error("a double did not fit its scientific text");
    }
    DecimalDigits result{};
    result.digits[0] = text[0];
    std::copy_n(text.data() + 2, kSignificantDigits - 1, result.digits.data() + 1);  // past the point
    const char* exponent = text.data() + 2 + (kSignificantDigits - 1) + 1;          // past the 'e'
    if (*exponent == '+') ++exponent;  // from_chars takes '-' but not '+'
    std::from_chars(exponent, end, result.exponent);
    return result;
}

// The fast path, exact in integers, for magnitudes from 1e-13 to below 1e15: every amount a
// user meets. There magnitude × 10^k, with k = 14 - exponent between 0 and 27, is
// mantissa × 5^k × 2^(binary exponent + k), and mantissa × 5^k < 2^53 × 5^27 fits 128 bits.
// It rounds half to even, as to_chars does on the exact binary value.
__extension__ using Uint128 = unsigned __int128;  // a GCC and Clang extension: no ISO 128-bit type

constexpr int kMaxScale = 27;  // 5^27 is the largest power of five in a uint64
constexpr double kFastPathMin = 1e-13;
constexpr double kFastPathEnd = 1e15;
constexpr std::uint64_t kSmallest15Digits = 100'000'000'000'000;
constexpr std::uint64_t kSmallest16Digits = 10 * kSmallest15Digits;

constexpr std::array<std::uint64_t, kMaxScale + 1> kPowersOfFive = [] {
    std::array<std::uint64_t, kMaxScale + 1> powers{};
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
    return powers;
}();

std::optional<DecimalDigits> significant_digits_exactly(double magnitude) {
    if (!(magnitude >= kFastPathMin && magnitude < kFastPathEnd)) return std::nullopt;
    // A normal double: (2^52 + fraction bits) × 2^(biased exponent - 1075).
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int binary_exponent = biased - 1075;

    // The power of ten of the first digit, estimated from that of two (1233 / 4096 is about
    // log10(2)); the loop corrects an estimate that is one off.
    int exponent = ((biased - 1023) * 1233) >> 12;
    for (;;) {
        const int scale = kSignificantDigits - 1 - exponent;
        if (scale < 0 || scale > kMaxScale) return std::nullopt;
        const Uint128 scaled = Uint128{mantissa} * kPowersOfFive[static_cast<std::size_t>(scale)];
        const int shift = binary_exponent + scale;  // magnitude × 10^scale = scaled × 2^shift
        Uint128 whole = scaled;
        Uint128 remainder = 0;
        Uint128 half = 0;
        if (shift >= 0) {
            whole <<= shift;
        } else {
            whole >>= -shift;
            remainder = scaled & ((Uint128{1} << -shift) - 1);
            half = Uint128{1} << (-shift - 1);
        }
        if (whole < kSmallest15Digits) {
            --exponent;
            continue;
        }
        if (whole >= kSmallest16Digits) {
            ++exponent;
            continue;
        }
        auto digits = static_cast<std::uint64_t>(whole);
        if (remainder > half || (remainder == half && half != 0 && digits % 2 == 1)) ++digits;
        if (digits == kSmallest16Digits) {  // 9.99…95 rounded up into the next power of ten
            digits = kSmallest15Digits;
            ++exponent;
        }
        DecimalDigits result{};
        std::to_chars(result.digits.data(), result.digits.data() + result.digits.size(), digits);  // 15 exactly
        result.exponent = exponent;
        return result;
    }
}

DecimalDigits significant_digits(double magnitude) {
    if (const std::optional<DecimalDigits> exact = significant_digits_exactly(magnitude)) return *exact;
    return significant_digits_of_any(magnitude);
}

// The magnitude in cents as decimal digits: at least three, so there is always an integer digit.
// 309 integer digits at most, one more from rounding up, and the cents.
class CentDigits {
public:
    explicit CentDigits(double magnitude) {
        const DecimalDigits decimal = significant_digits(magnitude);
        // Digits kept: those from the first significant one down to the hundredths.
        const int kept = decimal.exponent + 1 + static_cast<int>(kDecimals);
        char first_dropped = '0';
        if (kept > 0) {
            const auto wanted = static_cast<std::size_t>(kept);
            const std::size_t available = decimal.digits.size();
            append(std::string_view(decimal.digits.data(), std::min(wanted, available)));
            if (wanted > available) {
                append_zeros(wanted - available);  // beyond a double's precision
            } else if (wanted < available) {
                first_dropped = decimal.digits[wanted];
            }
        } else if (kept == 0) {
            first_dropped = decimal.digits[0];
        }
        if (first_dropped >= '5') {
            increment();  // half away from zero, on the magnitude
        }
        while (size() < kDecimals + 1) {
            prepend('0');
        }
    }

    std::string_view integer_digits() const { return all().substr(0, size() - kDecimals); }
    std::string_view decimal_digits() const { return all().substr(size() - kDecimals); }
    bool is_zero() const { return all().find_first_not_of('0') == std::string_view::npos; }

private:
    std::string_view all() const { return {buffer_.data() + begin_, end_ - begin_}; }
    std::size_t size() const { return end_ - begin_; }

    void append(std::string_view digits) {
        std::copy(digits.begin(), digits.end(), buffer_.data() + end_);
        end_ += digits.size();
    }

    void append_zeros(std::size_t count) {
        std::fill_n(buffer_.data() + end_, count, '0');
        end_ += count;
    }

    void prepend(char digit) { buffer_[--begin_] = digit; }

    // Adds one to the digits; a carry out of the first becomes a new leading '1'.
    void increment() {
        for (std::size_t i = end_; i > begin_; --i) {
            char& digit = buffer_[i - 1];
            if (digit != '9') {
                ++digit;
                return;
            }
            digit = '0';
        }
        prepend('1');
    }

    // Room before the digits for a carry and the padding zeros, so neither moves the others.
    static constexpr std::size_t kRoomInFront = kDecimals + 1;
    // Left uninitialised: only the digits between begin_ and end_ are read, all of them written.
    std::array<char, kRoomInFront + 309 + kDecimals> buffer_;
    std::size_t begin_ = kRoomInFront;
    std::size_t end_ = kRoomInFront;
};

// Integer digits grouped by three from the right, e.g. 1234567 as "1.234.567".
void append_grouped(std::string& text, std::string_view digits, std::string_view group) {
    std::size_t lead = digits.size() % 3;
    if (lead == 0) lead = 3;
    text.append(digits.substr(0, lead));
    for (std::size_t i = lead; i < digits.size(); i += 3) {
        text.append(group);
        text.append(digits.substr(i, 3));
    }
}

}  // namespace

std::string amount_text(double value, const Separators& separators) {
    if (!std::isfinite(value)) {
        throw std::domain_error("an amount must be a finite number");
    }
    const CentDigits cents(std::fabs(value));
    const std::string_view integer_digits = cents.integer_digits();
    const bool minus = value < 0 && !cents.is_zero();
    const std::size_t groups = (integer_digits.size() - 1) / 3;

    std::string text;
    text.reserve((minus ? 1 : 0) + integer_digits.size() + groups * separators.group.size() +
                 separators.decimal.size() + kDecimals + kEuroSuffix.size());
    if (minus) {
        text += '-';
    }
    append_grouped(text, integer_digits, separators.group);
    text += separators.decimal;
    text += cents.decimal_digits();
    text += kEuroSuffix;
    return text;
}

}  // namespace interest
