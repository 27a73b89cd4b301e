// Each step is done on the doubles' significands as integers, so the result cannot depend on
// how a processor evaluates doubles: x87 keeps 80-bit intermediates (and would round twice),
// and a compiler may fuse a product and a sum where the processor has FMA instructions.
#include "interest.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace interest {

namespace {

constexpr int kSignificandBits = 53;
constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << (kSignificandBits - 1);
constexpr int kExponentBias = 1023;
constexpr int kMaxBiasedExponent = 2046;
constexpr int kSubnormalExponent = -1074;  // of the last bit of a subnormal
constexpr std::uint64_t kInfinityBits = std::uint64_t{kMaxBiasedExponent + 1} << (kSignificandBits - 1);
constexpr std::uint64_t kPercentTimesDaysPerYear = std::uint64_t{100} * 360;

// A finite, non-zero magnitude as significand × 2^exponent, the significand of exactly 53 bits,
// also for a subnormal double.
struct Binary {
    std::uint64_t significand;
    int exponent;
};

Binary binary_of(double magnitude) {
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased = static_cast<int>(bits >> (kSignificandBits - 1));
    const std::uint64_t fraction = bits & (kHiddenBit - 1);
    if (biased == 0) {  // subnormal: shift its first one up to the hidden bit's place
        const int shift = std::countl_zero(fraction) - (64 - kSignificandBits);
        return {fraction << shift, kSubnormalExponent - shift};
    }
    return {fraction | kHiddenBit, biased - kExponentBias - (kSignificandBits - 1)};
}

// The number of bits up to the highest one; std::bit_width gives the same, but as an unsigned
// type before GCC 13 and as an int after it.
int bit_length(std::uint64_t value) { return 64 - std::countl_zero(value); }

// `value` ÷ 2^`bits`, rounded to nearest, ties to even; `sticky` for a non-zero part of the exact
// value already dropped below `value`.
std::uint64_t shift_rounded(std::uint64_t value, int bits, bool sticky) {
    if (bits == 0) return value;
    if (bits >= 64) return 0;  // only a quotient of at most 55 bits is shifted so far: less than a half
    const std::uint64_t kept = value >> bits;
    const std::uint64_t rest = value & ((std::uint64_t{1} << bits) - 1);
    const std::uint64_t half = std::uint64_t{1} << (bits - 1);
    const bool up = rest > half || (rest == half && (sticky || (kept & 1) != 0));
    return kept + (up ? 1 : 0);
}

// `value` × 2^`exponent`, `value` of 53 to 64 bits, rounded to 53 bits; `sticky` as above.
Binary rounded(std::uint64_t value, int exponent, bool sticky) {
    const int bits = bit_length(value) - kSignificandBits;
    std::uint64_t significand = shift_rounded(value, bits, sticky);
    exponent += bits;
    if (significand == 2 * kHiddenBit) {  // rounded up into the next power of two
        significand = kHiddenBit;
        ++exponent;
    }
    return {significand, exponent};
}

// The product rounded to 53 bits. The exact product has 105 or 106 bits; it is formed from 32-bit
// halves, and all below the top 64 bits only decides the rounding.
Binary times(const Binary& a, const Binary& b) {
    constexpr std::uint64_t kLow32 = 0xFFFF'FFFF;
    const std::uint64_t a_high = a.significand >> 32;
    const std::uint64_t a_low = a.significand & kLow32;
    const std::uint64_t b_high = b.significand >> 32;
    const std::uint64_t b_low = b.significand & kLow32;
    const std::uint64_t low = a_low * b_low;
    const std::uint64_t middle = (a_high * b_low) + (a_low * b_high) + (low >> 32);  // below 2^54
    const std::uint64_t high = (a_high * b_high) + (middle >> 32);                 // below 2^42
    const std::uint64_t bottom = ((middle & kLow32) << 32) | (low & kLow32);
    // The product is high × 2^64 + bottom: its top 64 bits, and whether anything is left below.
    const int below = bit_length(high);
    const std::uint64_t top = (high << (64 - below)) | (bottom >> below);
    const bool sticky = (bottom & ((std::uint64_t{1} << below) - 1)) != 0;
    return rounded(top, a.exponent + b.exponent + below, sticky);
}

// An exact value as value × 2^exponent and whether anything non-zero follows below it.
struct Unrounded {
    std::uint64_t value;
    int exponent;
    bool sticky;
};

// The quotient by 36000, not yet rounded: the significand × 2^17 ÷ 36000 has 54 or 55 bits, so
// the first 53 and the rounding bit are there; the remainder tells whether anything follows.
Unrounded divided_by_percent_times_days_per_year(const Binary& a) {
    constexpr int kShift = 17;
    // In two steps, so nothing exceeds 64 bits: a.significand = whole × 36000 + rest.
    const std::uint64_t whole = a.significand / kPercentTimesDaysPerYear;
    const std::uint64_t rest = a.significand % kPercentTimesDaysPerYear;
    const std::uint64_t scaled_rest = rest << kShift;  // below 2^33
    const std::uint64_t quotient = (whole << kShift) + (scaled_rest / kPercentTimesDaysPerYear);
    const bool sticky = scaled_rest % kPercentTimesDaysPerYear != 0;
    return {quotient, a.exponent - kShift, sticky};
}

// The exact value rounded once into the double range: to 53 bits or, below the normal range, to a
// subnormal's last bit. Nothing beyond the largest double.
std::optional<double> to_double(const Unrounded& exact, bool negative) {
    // The bits beyond 53, or more, so that the last one kept is never below a subnormal's last bit.
    const int dropped =
        std::max(bit_length(exact.value) - kSignificandBits, kSubnormalExponent - exact.exponent);
    const int biased = exact.exponent + dropped + (kSignificandBits - 1) + kExponentBias;  // 1 for a subnormal
    if (biased > kMaxBiasedExponent) return std::nullopt;
    const std::uint64_t significand = shift_rounded(exact.value, dropped, exact.sticky);
    // The hidden bit carries into the exponent field, so a subnormal rounded up to 2^52 becomes
    // the smallest normal double, and a significand rounded up to 2^53 the next power of two.
    std::uint64_t bits = (static_cast<std::uint64_t>(biased - 1) << (kSignificandBits - 1)) + significand;
    if (bits >= kInfinityBits) return std::nullopt;
    if (negative) bits |= std::uint64_t{1} << 63;
    return std::bit_cast<double>(bits);
}

}  // namespace

std::optional<double> simple_interest(double capital, double rate, double days) {
    if (!std::isfinite(capital) || !std::isfinite(rate) || !std::isfinite(days)) return std::nullopt;
    const bool negative = (std::signbit(capital) != std::signbit(rate)) != std::signbit(days);
    if (capital == 0 || rate == 0 || days == 0) return negative ? -0.0 : 0.0;
    const Binary product = times(times(binary_of(std::fabs(days)), binary_of(std::fabs(capital))),
                                 binary_of(std::fabs(rate)));
    return to_double(divided_by_percent_times_days_per_year(product), negative);
}

}  // namespace interest
