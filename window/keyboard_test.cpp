// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// The window by the keyboard and the frame: where the focus starts and how Tab moves it, which
// keys press a button and which do not, how the window closes, and that it keeps its one size.
#include "form_style.h"
#include "qt_window_fixture.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

using namespace interest::test_separators;

class KeyboardTest : public QtWindowTest {
protected:
    static QString focusedName() {
        const QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused->objectName() : QStringLiteral("(none)");
    }

    // Runs the event loop as the program does and closes the window as the window system does when
    // its frame's close button is pressed; the loop's exit code, or -1 if the program went on.
    int exitCodeOnFrameClose() const {
        QApplication::setQuitOnLastWindowClosed(true);
        QTimer::singleShot(0, &window->form(), [this] {
            QCloseEvent close;
            QApplication::sendEvent(window->form().windowHandle(), &close);
        });
        QTimer stillRunning;
        stillRunning.setSingleShot(true);
        QObject::connect(&stillRunning, &QTimer::timeout, &stillRunning, [] { QApplication::exit(-1); });
        stillRunning.start(5000);
        const int exitCode = QApplication::exec();
        QApplication::setQuitOnLastWindowClosed(false);
        return exitCode;
    }

    QStringList tabCycleFrom(const char* start, int steps) const {
        find<QWidget>(start)->setFocus(Qt::TabFocusReason);
        QStringList order{focusedName()};
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << focusedName();
        }
        return order;
    }
};

TEST_F(KeyboardTest, FocusStartsOnEndeAndCyclesInTabOrder) {
    EXPECT_EQ(focusedName(), "cmdEnde");
    const QStringList entryMode{"cmdEnde", "txtKapital", "txtZinssatz", "txtTage", "cmdBerechnen", "cmdEnde"};
    EXPECT_EQ(tabCycleFrom("cmdEnde", 5), entryMode);

    calculate("10000", "5", "90");
    const QStringList resultMode{"cmdEnde",      "txtKapital", "txtZinssatz", "txtTage",
                                 "cmdBerechnen", "txtZinsen",  "cmdEnde"};
    EXPECT_EQ(tabCycleFrom("cmdEnde", 6), resultMode);
}

TEST_F(KeyboardTest, EnterAndEscapeInATextBoxPressNothing) {
    typeInto("txtKapital", "10000");
    QSignalSpy berechnen(button("cmdBerechnen"), &QPushButton::clicked);
    QSignalSpy ende(button("cmdEnde"), &QPushButton::clicked);
    for (const char* name : {"txtKapital", "txtZinssatz", "txtTage"}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(box(name), key);
        }
    }
    EXPECT_EQ(berechnen.count(), 0);
    EXPECT_EQ(ende.count(), 0);
    EXPECT_TRUE(window->form().isVisible());
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(box("txtKapital")->text(), "10000");
}

TEST_F(KeyboardTest, SpaceRightAfterStartEndsTheProgram) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(window->form().isVisible());
}

TEST_F(KeyboardTest, EnterOnAFocusedButtonPressesIt) {
    button("cmdBerechnen")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button("cmdBerechnen"), Qt::Key_Return);
    EXPECT_EQ(box("txtZinsen")->text().toStdString(), "0,00 €");
}

TEST_F(KeyboardTest, ClosingByTheFrameEndsTheProgramInEitherMode) {
    for (const bool resultMode : {false, true}) {
        SCOPED_TRACE(resultMode ? "result mode" : "entry mode");
        open(kGerman);
        if (resultMode) calculate("10000", "5", "90");
        EXPECT_EQ(exitCodeOnFrameClose(), 0);
        EXPECT_FALSE(window->form().isVisible());
    }
}

}  // namespace
