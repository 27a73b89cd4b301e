// Google Benchmark registers every benchmark through a static of its own: clazy:excludeall=non-pod-global-static
// One calculation as a click does it: read three texts, compute the interest, write the amount.
// Three routes side by side, each over the same two sets of inputs (Arg 0 and 1):
//   Ours     read_number three times, simple_interest, amount_text;
//   QLocale  what a Qt program would do instead: QLocale::toDouble three times, toString;
//   Floor    std::from_chars on plain ASCII three times and snprintf, with no separators
//            handled at all: about the least any route can cost.
#include "amount_text.h"
#include "interest.h"
#include "read_number.h"
#include "test_separators.h"

#include <QLocale>
#include <QString>

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

using interest::test_separators::kGerman;

// Capital, rate and days as a user under German settings types them, and in plain ASCII.
struct ClickInput {
    std::array<std::string_view, 3> german;
    std::array<std::string_view, 3> ascii;
};

constexpr std::array<ClickInput, 2> kInputs{{
    {{"10.000", "5", "90"}, {"10000", "5", "90"}},
    {{"1.234.567,89", "4,25", "180"}, {"1234567.89", "4.25", "180"}},
}};

const ClickInput& input_of(const benchmark::State& state) {
    return kInputs.at(static_cast<std::size_t>(state.range(0)));
}

void BM_Click_Ours(benchmark::State& state) {
    const ClickInput& input = input_of(state);
    // The texts arrive as strings from the window, not as literals the compiler could see through.
    const std::array<std::string, 3> texts{std::string(input.german[0]),
                                           std::string(input.german[1]),
                                           std::string(input.german[2])};
    for (auto _ : state) {
        const auto capital = interest::read_number(texts[0], kGerman);
        const auto rate = interest::read_number(texts[1], kGerman);
        const auto days = interest::read_number(texts[2], kGerman);
        if (!capital || !rate || !days) {
            state.SkipWithError("an input was not read");
            break;
        }
        const auto zinsen = interest::simple_interest(*capital, *rate, *days);
        if (!zinsen) {
            state.SkipWithError("the interest overflowed");
            break;
        }
        std::string text = interest::amount_text(*zinsen, kGerman);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Click_Ours)->Arg(0)->Arg(1);

void BM_Click_QLocale(benchmark::State& state) {
    const ClickInput& input = input_of(state);
    const QLocale locale(QLocale::German, QLocale::Germany);
    const std::array<QString, 3> texts{QString::fromUtf8(input.german[0]),
                                       QString::fromUtf8(input.german[1]),
                                       QString::fromUtf8(input.german[2])};
    const QString euro = QStringLiteral(" \u20AC");
    for (auto _ : state) {
        bool read_capital = false;
        bool read_rate = false;
        bool read_days = false;
        const double capital = locale.toDouble(texts[0], &read_capital);
        const double rate = locale.toDouble(texts[1], &read_rate);
        const double days = locale.toDouble(texts[2], &read_days);
        if (!read_capital || !read_rate || !read_days) {
            state.SkipWithError("an input was not read");
            break;
        }
        QString text = locale.toString(interest::simple_interest(capital, rate, days).value(), 'f', 2) + euro;
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_Click_QLocale)->Arg(0)->Arg(1);

void BM_Click_Floor(benchmark::State& state) {
    const ClickInput& input = input_of(state);
    const std::array<std::string, 3> texts{std::string(input.ascii[0]), std::string(input.ascii[1]),
                                           std::string(input.ascii[2])};
    std::array<double, 3> values{};
    std::array<char, 64> buffer{};
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::string& text = texts[i];
            std::from_chars(text.data(), text.data() + text.size(), values[i]);
        }
        const double result = interest::simple_interest(values[0], values[1], values[2]).value();
        std::snprintf(buffer.data(), buffer.size(), "%.2f \u20AC", result);
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Click_Floor)->Arg(0)->Arg(1);

}  // namespace
