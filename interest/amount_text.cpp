#include "amount_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace interest {

namespace {

constexpr int kSignificantDigits = 15;  // what a double holds faithfully
constexpr int kDecimals = 2;
constexpr std::string_view kEuroSuffix = " \u20AC";

// The magnitude as its 15 significant decimal digits and the power of ten of the first one.
struct DecimalDigits {
    std::string digits;
    int exponent;
};

DecimalDigits significant_digits(double magnitude) {
    // d.dddddddddddddde±ddd: to_chars rounds correctly and ignores the C locale.
    std::array<char, 32> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                            std::chars_format::scientific, kSignificantDigits - 1);
    if (error != std::errc{}) {
        throw std::logic_error("a double did not fit its scientific text");
    }
    const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = text.find('e');
    DecimalDigits result{std::string(text.substr(0, e)), 0};
    result.digits.erase(1, 1);  // the decimal point after the first digit
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), result.exponent);
    return result;
}

// Adds one to a text of decimal digits.
void increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// The magnitude in cents, as decimal digits: at least three, so there is always an integer digit.
std::string cents(double magnitude) {
    const DecimalDigits decimal = significant_digits(magnitude);
    // Digits kept: those from the first significant one down to the hundredths.
    const int kept = decimal.exponent + 1 + kDecimals;
    std::string result;
    char first_dropped = '0';
    if (kept > 0) {
        const auto available = static_cast<std::size_t>(kSignificantDigits);
        const auto wanted = static_cast<std::size_t>(kept);
        result = decimal.digits.substr(0, std::min(wanted, available));
        result.append(wanted > available ? wanted - available : 0, '0');  // beyond a double's precision
        if (wanted < available) {
            first_dropped = decimal.digits[wanted];
        }
    } else if (kept == 0) {
        first_dropped = decimal.digits[0];
    }
    if (first_dropped >= '5') {
        increment(result);  // half away from zero, on the magnitude
    }
    if (result.size() < kDecimals + 1) {
        result.insert(0, kDecimals + 1 - result.size(), '0');
    }
    return result;
}

std::string grouped(std::string_view integer_digits, std::string_view group) {
    std::string result;
    for (std::size_t i = 0; i < integer_digits.size(); ++i) {
        if (i > 0 && (integer_digits.size() - i) % 3 == 0) {
            result += group;
        }
        result += integer_digits[i];
    }
    return result;
}

}  // namespace

std::string amount_text(double value, const Separators& separators) {
    if (!std::isfinite(value)) {
        throw std::domain_error("an amount must be a finite number");
    }
    const std::string all_cents = cents(std::fabs(value));
    const std::string_view digits(all_cents);
    const std::string_view integer_digits = digits.substr(0, digits.size() - kDecimals);
    const bool is_zero = digits.find_first_not_of('0') == std::string_view::npos;

    std::string text;
    if (value < 0 && !is_zero) {
        text += '-';
    }
    text += grouped(integer_digits, separators.group);
    text += separators.decimal;
    text += digits.substr(digits.size() - kDecimals);
    text += kEuroSuffix;
    return text;
}

}  // namespace interest
