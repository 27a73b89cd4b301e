// to_chars gives the 15 digits rounded half to even; an exact tie is rare enough to be
// recognised afterwards and moved away from zero.
#include "fifteen_digits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace interest {

namespace {

constexpr std::uint64_t kLargestBelowMax = 179'769'313'486'231;  // 1.79769313486231e308 <= DBL_MAX
constexpr int kLargestExponent = 308;

constexpr int kMaxPowerOfFive = 27;  // the largest in a uint64
constexpr std::array<std::uint64_t, kMaxPowerOfFive + 1> kPowersOfFive = [] {
    std::array<std::uint64_t, kMaxPowerOfFive + 1> powers{};
    powers[0] = 1;
    for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 5;
    return powers;
}();

// Whether the double is exactly odd × 10^power. Both sides as odd × 2^n: the double's odd part
// and power of two come from its bits, those of odd × 10^power = odd × 5^power × 2^power are
// plain, so all of it is 64-bit integer arithmetic.
bool equals_decimal(double magnitude, std::uint64_t odd, int power) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> 52);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int binary_exponent = -1074;  // subnormal
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        binary_exponent = biased - 1075;
    }
    if (mantissa == 0) return false;
    const int zeros = std::countr_zero(mantissa);
    const std::uint64_t odd_part = mantissa >> zeros;
    if (binary_exponent + zeros != power) return false;
    const int fives = power < 0 ? -power : power;
    if (fives > kMaxPowerOfFive) return false;
    const std::uint64_t five_power = kPowersOfFive[static_cast<std::size_t>(fives)];
    // odd_part == odd × 5^power, or odd == odd_part × 5^-power, without overflow.
    if (power >= 0) return odd_part % five_power == 0 && odd_part / five_power == odd;
    return odd % five_power == 0 && odd / five_power == odd_part;
}

}  // namespace

FifteenDigits fifteen_digits(double magnitude) {
    // d.dddddddddddddde±ddd: to_chars rounds correctly and ignores the C locale.
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                            std::chars_format::scientific, FifteenDigits::kCount - 1);
    if (error != std::errc{}) {
        throw std::logic_error("a double did not fit its scientific text");
    }
    // The digits around the point, and the exponent past the 'e'.
    FifteenDigits result{static_cast<std::uint64_t>(text[0] - '0'), 0};
    for (const char digit : std::string_view(text.data() + 2, FifteenDigits::kCount - 1)) {
        result.digits = result.digits * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    const char* exponent = text.data() + 2 + (FifteenDigits::kCount - 1) + 1;
    if (*exponent == '+') ++exponent;  // from_chars takes '-' but not '+'
    std::from_chars(exponent, end, result.exponent);

    // A tie that went down to an even last digit; one that went up already went away from zero.
    // Even, the digits are below 999999999999999, so adding one carries into no new digit.
    if (result.digits % 2 == 0 &&
        equals_decimal(magnitude, (result.digits * 10) + 5, result.exponent - FifteenDigits::kCount)) {
        ++result.digits;
    }
    if (result.exponent == kLargestExponent) result.digits = std::min(result.digits, kLargestBelowMax);
    return result;
}

}  // namespace interest
