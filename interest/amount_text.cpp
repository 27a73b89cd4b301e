// The amount is built in two steps: its cents as decimal digits in a buffer on the stack, then
// the text with separators, written once into the one string that is returned.
#include "amount_text.h"

#include "fifteen_digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace interest {

namespace {

constexpr std::size_t kDecimals = 2;
// The most integer digits an amount has: its first digit's decimal exponent is at most that of
// the largest double, and rounding to 15 digits carries into no further digit, since the largest
// double is below 2 × 10^308.
constexpr std::size_t kMaxIntegerDigits = std::numeric_limits<double>::max_exponent10 + 1;
static_assert(std::numeric_limits<double>::max_exponent10 == 308 &&
              std::numeric_limits<double>::max() / 2 < 1e308);
constexpr std::string_view kEuroSuffix = " \u20AC";

constexpr std::array<std::uint64_t, FifteenDigits::kCount + 1> kPowersOfTen = [] {
    std::array<std::uint64_t, FifteenDigits::kCount + 1> powers{};
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 10;
    return powers;
}();

// The magnitude in cents as decimal digits: at least three, so there is always an integer digit.
// kMaxIntegerDigits at most, and the cents.
class CentDigits {
public:
    explicit CentDigits(double magnitude) {
        const FifteenDigits decimal = fifteen_digits(magnitude);
        // The digits × 10^shift are the amount in cents.
        const int shift = decimal.exponent - (FifteenDigits::kCount - 1) + static_cast<int>(kDecimals);
        if (shift >= 0) {
            append(decimal.digits);
            append_zeros(static_cast<std::size_t>(shift));  // beyond a double's precision
        } else {
            append(rounded(decimal.digits, -shift));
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

    // `digits` ÷ 10^`places`, rounded half away from zero.
    static std::uint64_t rounded(std::uint64_t digits, int places) {
        if (places > FifteenDigits::kCount) return 0;  // below half a cent
        const std::uint64_t divisor = kPowersOfTen[static_cast<std::size_t>(places)];
        return (digits / divisor) + (digits % divisor >= divisor / 2 ? 1 : 0);
    }

    void append(std::uint64_t number) {
        end_ = static_cast<std::size_t>(
            std::to_chars(buffer_.data() + end_, buffer_.data() + buffer_.size(), number).ptr - buffer_.data());
    }

    // memset, not fill_n: a fortified build checks this write, whose length comes from the value,
    // against the end of the buffer.
    void append_zeros(std::size_t count) {
        std::memset(buffer_.data() + end_, '0', count);
        end_ += count;
    }

    void prepend(char digit) { buffer_[--begin_] = digit; }

    // Room before the digits for the padding zeros, so they move no others.
    static constexpr std::size_t kRoomInFront = kDecimals;
    // Left uninitialised: only the digits between begin_ and end_ are read, all of them written.
    std::array<char, kRoomInFront + kMaxIntegerDigits + kDecimals> buffer_;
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
    text.reserve((minus ? 1 : 0) + integer_digits.size() + (groups * separators.group.size()) +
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
