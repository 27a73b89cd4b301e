// Google Benchmark registers every benchmark through a static of its own: clazy:excludeall=non-pod-global-static
// Figures for the number work: reading what a user types, the interest, the amount text.
// The long inputs show that reading stays linear in the length of the text.
#include "amount_text.h"
#include "fifteen_digits.h"
#include "interest.h"
#include "read_number.h"
#include "test_separators.h"

#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace {

using interest::test_separators::kGerman;

void BM_ReadTypicalNumber(benchmark::State& state) {
    const std::string text = "1.234.567,89";
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest::read_number(text, kGerman));
    }
}
BENCHMARK(BM_ReadTypicalNumber);

// What a user pastes back: the program's own amount text, euro sign and all.
void BM_ReadAmountText(benchmark::State& state) {
    const std::string text = "1.234.567,89 \u20AC\r\n";
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest::read_number(text, kGerman));
    }
}
BENCHMARK(BM_ReadAmountText);

void BM_ReadLongDigitRun(benchmark::State& state) {
    const std::string text = "1" + std::string(static_cast<std::size_t>(state.range(0)), '7') + ",5";
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest::read_number(text, kGerman));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadLongDigitRun)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

// A pasted number of the given length in bytes: a long run of digits grouped in threes under
// German separators, with an exponent that brings it back to about 1.23, so it is accepted.
std::string pasted_number(std::size_t bytes) {
    std::string text = "1";
    std::size_t groups = 0;
    constexpr std::string_view kGroup = ".234";
    constexpr std::string_view kFractionAndExponent = ",5e-";
    while (text.size() + kGroup.size() + kFractionAndExponent.size() + 8 <= bytes) {
        text += kGroup;
        ++groups;
    }
    text += kFractionAndExponent;
    text += std::to_string(3 * groups);
    text.append(bytes > text.size() ? bytes - text.size() : 0, ' ');  // trailing blanks fill up
    return text;
}

void BM_ReadPasted(benchmark::State& state) {
    const std::string text = pasted_number(static_cast<std::size_t>(state.range(0)));
    const std::optional<double> read = interest::read_number(text, kGerman);
    if (!read || *read < 1.2 || *read > 1.3) {
        state.SkipWithError("the pasted number was not read as about 1.23");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest::read_number(text, kGerman));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadPasted)->Arg(102400)->Arg(1048576)->Unit(benchmark::kMicrosecond);

void BM_ReadLongRejectedText(benchmark::State& state) {
    const std::string text = std::string(static_cast<std::size_t>(state.range(0)), '9') + "x";
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest::read_number(text, kGerman));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadLongRejectedText)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

void BM_SimpleInterest(benchmark::State& state) {
    double capital = 10000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(capital);
        benchmark::DoNotOptimize(interest::simple_interest(capital, 5, 90));
    }
}
BENCHMARK(BM_SimpleInterest);

void BM_AmountText(benchmark::State& state) {
    const double value = state.range(0) == 0 ? 1234567.891 : 2.7777777777777778e305;
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest::amount_text(value, kGerman));
    }
}
BENCHMARK(BM_AmountText)->Arg(0)->Arg(1);

// The amount's 15 significant digits for everyday interest results.
constexpr std::array<double, 4> kEverydayAmounts = {125.0, 4.166666666666667, 30864.1875, 1234567.891};

void BM_FifteenDigits(benchmark::State& state) {
    for (auto _ : state) {
        for (const double amount : kEverydayAmounts) {
            double value = amount;
            benchmark::DoNotOptimize(value);
            benchmark::DoNotOptimize(interest::fifteen_digits(value));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kEverydayAmounts.size()));
}
BENCHMARK(BM_FifteenDigits);

}  // namespace
