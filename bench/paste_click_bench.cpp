// How long the real window takes to answer a click on Berechnen when a 1 MB number was pasted
// into txtKapital: from the click until the result box has been painted with the result, on Qt's
// offscreen platform. The paste itself is timed apart. Figures only, but a wrong result stops it.
// Usage: paste_click_bench [RUNS (5)]
// The last line is for scripts: "paste_click_ms MEDIAN MAX".
#include "offscreen_window.h"
#include "test_separators.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr qsizetype kPastedBytes = qsizetype{1} << 20;
constexpr int kDefaultRuns = 5;
constexpr qint64 kGiveUpMs = 60000;

using bench::BenchFailure;
using bench::control;

// Notes each time the watched widget is painted.
class PaintWatch final : public QObject {
    Q_OBJECT

public:
    explicit PaintWatch(QWidget& widget) : QObject(&widget) { widget.installEventFilter(this); }
    void reset() { painted_ = false; }
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted_ = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool painted_ = false;
};

// Lets the event loop run until the watched widget has been painted.
void waitUntilPainted(const PaintWatch& watch) {
    QElapsedTimer waited;
    waited.start();
    while (!watch.painted()) {
        if (waited.elapsed() > kGiveUpMs) {
            throw BenchFailure("the result box was not painted within a minute");
        }
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    bench::useOffscreenPlatformUnlessSet();
    QApplication application(argc, argv);
    try {
        const int runs = static_cast<int>(bench::countFrom(argc > 1 ? argv[1] : nullptr, kDefaultRuns, 1000, "runs"));
        QtWindow window(interest::test_separators::kGerman);
        window.show();
        QApplication::processEvents();
        auto& kapital = control<QLineEdit>(window, "txtKapital");
        auto& zinssatz = control<QLineEdit>(window, "txtZinssatz");
        auto& tage = control<QLineEdit>(window, "txtTage");
        auto& zinsen = control<QLineEdit>(window, "txtZinsen");
        auto& berechnen = control<QPushButton>(window, "cmdBerechnen");
        PaintWatch zinsenPainted(zinsen);

        // A capital of 10000 behind a megabyte of leading zeros.
        const QString pasted = QString(kPastedBytes - 5, QLatin1Char('0')) + QStringLiteral("10000");
        const QString expected = QStringLiteral("125,00 €");
        std::vector<double> pasteMs;
        std::vector<double> clickMs;
        for (int run = 0; run < runs; ++run) {
            QApplication::clipboard()->setText(pasted);
            QElapsedTimer timer;
            timer.start();
            kapital.setFocus();
            kapital.selectAll();
            kapital.paste();
            QApplication::processEvents();
            pasteMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            zinssatz.setText(QStringLiteral("5"));
            tage.setText(QStringLiteral("90"));
            QApplication::processEvents();
            if (kapital.text().size() != pasted.size()) {
                throw BenchFailure("the paste was cut to " + std::to_string(kapital.text().size()) + " characters");
            }

            zinsenPainted.reset();
            timer.restart();
            berechnen.click();
            waitUntilPainted(zinsenPainted);
            clickMs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            if (zinsen.text() != expected || !zinsen.isVisible()) {
                throw BenchFailure("txtZinsen shows \"" + zinsen.text().toStdString() + "\", expected 125,00 €");
            }
            berechnen.click();  // back to entry mode for the next run
            QApplication::processEvents();
        }
        const double slowest = *std::ranges::max_element(clickMs);
        std::printf("1 MiB pasted into txtKapital: paste %.0f ms (median of %d)\n", median(pasteMs), runs);
        std::printf("click on Berechnen until the result is painted: median %.0f ms, slowest %.0f ms\n",
                    median(clickMs), slowest);
        std::printf("paste_click_ms %.0f %.0f\n", median(clickMs), slowest);
        return EXIT_SUCCESS;
    } catch (const BenchFailure& failure) {
        std::fprintf(stderr, "paste_click_bench: %s\n", failure.what());
        return EXIT_FAILURE;
    }
}

#include "paste_click_bench.moc"
