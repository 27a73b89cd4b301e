// Runs the real window through many calculate/reset cycles on Qt's offscreen platform and prints
// how much its resident memory grew. Figures only, but a cycle with a wrong result stops it.
// Usage: soak [CYCLES (100000)]
// The last line is for scripts: "soak_rss_kib BEFORE AFTER GROWTH".
#include "offscreen_window.h"
#include "test_separators.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using bench::BenchFailure;
using bench::control;

// Run before the first memory reading, so what the window and Qt allocate once on first use counts
// in the "before" figure, not in the growth.
constexpr long kWarmUpCycles = 1000;
constexpr long kDefaultCycles = 100000;

// The three texts typed and the text txtZinsen must then show, the euro sign as UTF-8. The second
// row: 1234567.5 × 2.5 × 360 ÷ 36000 = 30864.1875, shown as "30.864,19 €".
struct Case {
    const char* kapital;
    const char* zinssatz;
    const char* tage;
    const char* zinsen;
};

// Different lengths, a group separator, fractions and a negative result, all under German settings.
constexpr std::array<Case, 4> kCases{{
    {"10000", "5", "90", "125,00 €"},
    {"1.234.567,5", "2,5", "360", "30.864,19 €"},
    {"-500", "3", "30", "-1,25 €"},
    {"0,5", "100", "360", "0,50 €"},
}};

// Takes the first word of each line as its key and returns the number after "VmRSS:", which Linux
// gives in KiB.
long residentKib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        // Drops the rest of a line that is not wanted, so the next read starts at a key and not at
        // a value.
        status.ignore(4096, '\n');
    }
    // Reached at the end of the file, and also when it could not be opened, since the first read
    // then fails.
    throw BenchFailure("no VmRSS in /proc/self/status");
}

// Keeps references to controls that belong to the window, so the window must outlive it. A missing
// control throws from the constructor.
class Soak {
public:
    explicit Soak(QtWindow& window)
        : kapital_(control<QLineEdit>(window, "txtKapital")),
          zinssatz_(control<QLineEdit>(window, "txtZinssatz")),
          tage_(control<QLineEdit>(window, "txtTage")),
          zinsen_(control<QLineEdit>(window, "txtZinsen")),
          berechnen_(control<QAbstractButton>(window, "cmdBerechnen")) {}

    // The count carries on from call to call, so the cases keep rotating: after 1000 warm-up
    // cycles, 1000 % 4 = 0 and the measured run starts at the first case again.
    void run(long cycles) {
        for (long i = 0; i < cycles; ++i) {
            cycle(kCases[static_cast<std::size_t>(count_ % static_cast<long>(kCases.size()))]);
            ++count_;
        }
    }

private:
    // One button does both steps: the first click calculates, the second returns to entry mode. A
    // cycle therefore leaves the window as the next one needs it.
    void cycle(const Case& c) {
        kapital_.setText(QString::fromUtf8(c.kapital));
        zinssatz_.setText(QString::fromUtf8(c.zinssatz));
        tage_.setText(QString::fromUtf8(c.tage));
        berechnen_.click();
        // No event loop is running here, so pending events, repaints among them, are handled by
        // hand.
        QApplication::processEvents();
        // isVisible() also needs the window itself to be shown, which main does before the first
        // cycle.
        expect(zinsen_.text() == QString::fromUtf8(c.zinsen) && zinsen_.isVisible(), "calculating", c.zinsen);
        berechnen_.click();
        QApplication::processEvents();
        expect(zinsen_.text().isEmpty() && !zinsen_.isVisible() && kapital_.text() == QStringLiteral("0"),
               "resetting", "");
    }

    // Builds its message only on failure. The cycle number counts from 0 and includes the warm-up.
    void expect(bool held, const char* step, const char* expected) const {
        if (!held) {
            throw BenchFailure("cycle " + std::to_string(count_) + ", " + step + ": txtZinsen shows \"" +
                              zinsen_.text().toStdString() + "\" (visible: " + (zinsen_.isVisible() ? "yes" : "no") +
                              "), expected \"" + expected + "\"");
        }
    }

    QLineEdit& kapital_;
    QLineEdit& zinssatz_;
    QLineEdit& tage_;
    QLineEdit& zinsen_;
    QAbstractButton& berechnen_;
    long count_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
    bench::useOffscreenPlatformUnlessSet();
    QApplication application(argc, argv);
    try {
        const long cycles = bench::countFrom(argc > 1 ? argv[1] : nullptr, kDefaultCycles, LONG_MAX, "cycles");
        QtWindow window(interest::test_separators::kGerman);
        window.show();
        QApplication::processEvents();
        Soak soak(window);

        soak.run(kWarmUpCycles);
        const long before = residentKib();
        QElapsedTimer timer;
        timer.start();
        soak.run(cycles);
        const double seconds = static_cast<double>(timer.elapsed()) / 1000;
        // Read after the clock has been stopped, so reading /proc is not part of the time per
        // cycle.
        const long after = residentKib();

        std::printf("%ld calculate/reset cycles after %ld to warm up: %.1f s, %.1f µs a cycle\n", cycles,
                    kWarmUpCycles, seconds, seconds * 1e6 / static_cast<double>(cycles));
        std::printf("VmRSS before %ld KiB, after %ld KiB, growth %ld KiB\n", before, after, after - before);
        // The growth is signed: it is negative if the process holds less memory at the end.
        std::printf("soak_rss_kib %ld %ld %ld\n", before, after, after - before);
        return EXIT_SUCCESS;
    } catch (const BenchFailure& failure) {
        std::fprintf(stderr, "soak: %s\n", failure.what());
        return EXIT_FAILURE;
    }
}
