// Runs the real window through many calculate/reset cycles on Qt's offscreen platform and prints
// how much its resident memory grew. Figures only, but a cycle with a wrong result stops it.
// Usage: soak [CYCLES (100000)]
// The last line is for scripts: "soak_rss_kib BEFORE AFTER GROWTH".
#include "qt_window.h"
#include "test_separators.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

constexpr long kWarmUpCycles = 1000;
constexpr long kDefaultCycles = 100000;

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

class SoakFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

long residentKib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(4096, '\n');
    }
    throw SoakFailure("no VmRSS in /proc/self/status");
}

class Soak {
public:
    explicit Soak(QtWindow& window)
        : kapital_(control<QLineEdit>(window, "txtKapital")),
          zinssatz_(control<QLineEdit>(window, "txtZinssatz")),
          tage_(control<QLineEdit>(window, "txtTage")),
          zinsen_(control<QLineEdit>(window, "txtZinsen")),
          berechnen_(control<QAbstractButton>(window, "cmdBerechnen")) {}

    void run(long cycles) {
        for (long i = 0; i < cycles; ++i) {
            cycle(kCases[static_cast<std::size_t>(count_ % static_cast<long>(kCases.size()))]);
            ++count_;
        }
    }

private:
    template <typename Widget>
    static Widget& control(QtWindow& window, const char* name) {
        auto* widget = window.form().findChild<Widget*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            throw SoakFailure(std::string("the window has no control ") + name);
        }
        return *widget;
    }

    void cycle(const Case& c) {
        kapital_.setText(QString::fromUtf8(c.kapital));
        zinssatz_.setText(QString::fromUtf8(c.zinssatz));
        tage_.setText(QString::fromUtf8(c.tage));
        berechnen_.click();
        QApplication::processEvents();
        expect(zinsen_.text() == QString::fromUtf8(c.zinsen) && zinsen_.isVisible(), "calculating", c.zinsen);
        berechnen_.click();
        QApplication::processEvents();
        expect(zinsen_.text().isEmpty() && !zinsen_.isVisible() && kapital_.text() == QStringLiteral("0"),
               "resetting", "");
    }

    void expect(bool held, const char* step, const char* expected) const {
        if (!held) {
            throw SoakFailure("cycle " + std::to_string(count_) + ", " + step + ": txtZinsen shows \"" +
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

// The number of cycles from the command line's argument, if one was given.
long cyclesFrom(const char* argument) {
    if (argument == nullptr) {
        return kDefaultCycles;
    }
    char* end = nullptr;
    const long cycles = std::strtol(argument, &end, 10);
    if (*end != '\0' || cycles < 1) {
        throw SoakFailure(std::string("not a number of cycles: ") + argument);
    }
    return cycles;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    try {
        const long cycles = cyclesFrom(argc > 1 ? argv[1] : nullptr);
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
        const long after = residentKib();

        std::printf("%ld calculate/reset cycles after %ld to warm up: %.1f s, %.1f µs a cycle\n", cycles,
                    kWarmUpCycles, seconds, seconds * 1e6 / static_cast<double>(cycles));
        std::printf("VmRSS before %ld KiB, after %ld KiB, growth %ld KiB\n", before, after, after - before);
        std::printf("soak_rss_kib %ld %ld %ld\n", before, after, after - before);
        return EXIT_SUCCESS;
    } catch (const SoakFailure& failure) {
        std::fprintf(stderr, "soak: %s\n", failure.what());
        return EXIT_FAILURE;
    }
}
