/*
 * Drives the real window through Qt's simulated mouse and key events. Each test starts with a
 * running dialog timer and a German window; a later open replaces that window, building the new
 * one before the old is destroyed. The timer also fires inside a modal dialog's own event loop, so
 * it can end a test blocked there.
 */
#include "qt_window_fixture.h"

#include "german_qt_texts.h"
#include "test_separators.h"

#include <QTest>

void QtWindowTest::open(const interest::Separators& separators, ScreenReaderLink screenReader) {
    window = std::make_unique<QtWindow>(separators, screenReader);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window->form()));
}

void QtWindowTest::SetUp() {
    // A dialog still open at two checks in a row was left for good.
    QObject::connect(&dialogWatchdog_, &QTimer::timeout, &dialogWatchdog_, [this] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Opened at 1 s, a dialog is noted at 5 s and closed at 10 s.
        if (dialog != nullptr && dialog == dialogSeen_) {
            ADD_FAILURE() << "a dialog was still open after 5 s: " << dialog->windowTitle().toStdString();
            dialog->close();
            // Forgets the closed dialog, so the next one gets two checks too.
            dialog = nullptr;
        }
        dialogSeen_ = dialog;
    });
    dialogWatchdog_.start(5000);
    open(interest::test_separators::kGerman);
}

void QtWindowTest::TearDown() {
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog was left open";
}

void QtWindowTest::typeInto(const char* name, const char* text) const {
    QLineEdit* edit = box(name);
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    // An empty text sends no keys, so the old content stays.
    QTest::keyClicks(edit, QString::fromUtf8(text));
}

// Needs unlocked inputs: read-only boxes ignore the typing.
void QtWindowTest::calculate(const char* kapital, const char* zinssatz, const char* tage) const {
    typeInto("txtKapital", kapital);
    typeInto("txtZinssatz", zinssatz);
    typeInto("txtTage", tage);
    QTest::mouseClick(button("cmdBerechnen"), Qt::LeftButton);
}

testing::AssertionResult loadGermanQtTexts(std::unique_ptr<QTranslator>& texts, const QString& folder) {
    texts = germanQtTexts(folder);
    if (texts == nullptr) {
        return testing::AssertionFailure() << "Qt's German texts are missing in " << folder.toStdString()
                                           << ": install the Debian package qt6-translations-l10n";
    }
    return testing::AssertionSuccess();
}
