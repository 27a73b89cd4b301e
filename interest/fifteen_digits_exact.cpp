// The magnitude scaled by 10^k to between 10^14 and 10^15 is exact as the sum of two doubles:
// the rounded product and its error, which std::fma gives exactly. The integer part and the
// comparison of the rest with one half then decide the rounding without any approximation.
// 10^k must be a double itself, so k is at most 22 and the magnitude at least 1e-8.
#include "fifteen_digits_exact.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace interest {

namespace {

// The product and the error term are exact only when doubles are evaluated as doubles; the
// build also forbids contracting a product and a sum into one fused operation.
static_assert(FLT_EVAL_METHOD == 0, "the exact digits rely on plain double arithmetic");

constexpr std::array<double, 23> kExactPowersOfTen = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxScale = static_cast<int>(kExactPowersOfTen.size()) - 1;

constexpr double kSmallest15Digits = 1e14;
constexpr double kSmallest16Digits = 1e15;
constexpr std::uint64_t kSmallest15DigitInteger = 100'000'000'000'000;
constexpr std::uint64_t kSmallest16DigitInteger = 10 * kSmallest15DigitInteger;
constexpr double kRangeBegin = 1e-8;  // lies just above 10^-8, so no smaller power of ten is needed
constexpr double kRangeEnd = 1e15;

}  // namespace

std::optional<FifteenDigits> fifteen_digits_exactly(double magnitude) {
    const bool in_range = magnitude >= kRangeBegin && magnitude < kRangeEnd;  // false for NaN too
    if (!in_range) return std::nullopt;

    // The power of ten of the first digit, estimated from that of two (1233 / 4096 is about
    // log10(2)); the loop corrects an estimate that is one off. Just above 1e-8 the estimate
    // can be -9, which needs 10^23: start from -8 there and let the loop decide.
    const auto biased = static_cast<int>(std::bit_cast<std::uint64_t>(magnitude) >> 52);
    int exponent = std::max(((biased - 1023) * 1233) >> 12, FifteenDigits::kCount - 1 - kMaxScale);
    for (;;) {
        const int scale = FifteenDigits::kCount - 1 - exponent;
        if (scale < 0 || scale > kMaxScale) return std::nullopt;
        const double power = kExactPowersOfTen[static_cast<std::size_t>(scale)];
        // magnitude × 10^scale == product + error, exactly.
        const double product = magnitude * power;
        const double error = std::fma(magnitude, power, -product);
        if (product < kSmallest15Digits || (product == kSmallest15Digits && error < 0)) {
            --exponent;
            continue;
        }
        if (product > kSmallest16Digits || (product == kSmallest16Digits && error >= 0)) {
            ++exponent;
            continue;
        }
        // At this size a double's steps are 1/64 to 1/8, so product - digits and
        // 0.5 - fraction are exact, and so is the comparison: fraction + error >= 0.5.
        auto digits = static_cast<std::uint64_t>(product);  // truncates: the floor of a positive
        const double fraction = product - static_cast<double>(digits);
        if (error >= 0.5 - fraction) ++digits;  // half away from zero, on the magnitude
        if (digits == kSmallest16DigitInteger) {  // 9.99…95 rounded up into the next power of ten
            digits = kSmallest15DigitInteger;
            ++exponent;
        }
        return FifteenDigits{digits, exponent};
    }
}

}  // namespace interest
