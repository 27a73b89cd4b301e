// Figures for the number work: reading what a user types, the interest, the amount text.
// The long inputs show that reading stays linear in the length of the text.
#include "amount_text.h"
#include "interest.h"
#include "read_number.h"
#include "test_separators.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using interest::test_separators::kGerman;

void BM_ReadTypicalNumber(benchmark::State& state) {
    const std::string text = "1.234.567,89";
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest::read_number(text, kGerman));
    }
}
BENCHMARK(BM_ReadTypicalNumber);

void BM_ReadLongDigitRun(benchmark::State& state) {
    const std::string text = "1" + std::string(static_cast<std::size_t>(state.range(0)), '7') + ",5";
    for (auto _ : state) {
        benchmark::DoNotOptimize(interest::read_number(text, kGerman));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadLongDigitRun)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity();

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

}  // namespace
