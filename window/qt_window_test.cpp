#include "german_qt_texts.h"
#include "qt_window.h"
#include "system_separators.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace interest::test_separators;

class QtWindowTest : public testing::Test {
protected:
    std::unique_ptr<QtWindow> window;

    void open(const interest::Separators& separators) {
        window = std::make_unique<QtWindow>(separators);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->form()));
    }

    void SetUp() override { open(kGerman); }

    void TearDown() override { EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog was left open"; }

    template <typename Widget>
    Widget* find(const char* name) const {
        auto* widget = window->form().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* box(const char* name) const { return find<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }

    // As a user does it: click into the box, select everything, type over it.
    void typeInto(const char* name, const QString& text) const {
        QLineEdit* edit = box(name);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }

    void calculate(const QString& kapital, const QString& zinssatz, const QString& tage) const {
        typeInto("txtKapital", kapital);
        typeInto("txtZinssatz", zinssatz);
        typeInto("txtTage", tage);
        QTest::mouseClick(button("cmdBerechnen"), Qt::LeftButton);
    }

    static QString focusedName() {
        const QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused->objectName() : QStringLiteral("(none)");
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

TEST_F(QtWindowTest, EveryControlHasItsNameAndPlace) {
    struct Control {
        const char* name;
        QRect geometry;
    };
    const std::vector<Control> controls = {
        {"lblUeberschrift", {16, 8, 217, 33}}, {"lblKapital", {16, 56, 145, 25}},
        {"txtKapital", {200, 56, 169, 25}},    {"lblZinssatz", {16, 96, 145, 25}},
        {"txtZinssatz", {200, 88, 169, 25}},   {"lblTage", {16, 128, 145, 25}},
        {"txtTage", {200, 120, 169, 25}},      {"cmdBerechnen", {200, 168, 169, 25}},
        {"lblZinsen", {16, 208, 145, 25}},     {"txtZinsen", {200, 208, 169, 25}},
        {"cmdEnde", {368, 264, 113, 41}},
    };
    calculate("10000", "5", "90");  // every text set, so nothing may have resized itself
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        EXPECT_EQ(find<QWidget>(control.name)->geometry(), control.geometry);
    }
    QWidget& form = window->form();
    EXPECT_EQ(form.objectName(), "frmZinsen");
    EXPECT_EQ(form.windowTitle(), "Zinsberechnung");
    EXPECT_EQ(form.size(), QSize(489, 325));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_EQ(form.findChildren<QWidget*>().size(), 11);
}

TEST_F(QtWindowTest, FontsAndColoursAreThoseOfTheDesign) {
    for (const char* name : {"lblKapital", "lblZinssatz", "lblTage", "lblZinsen", "txtKapital", "txtZinssatz",
                             "txtTage", "txtZinsen"}) {
        SCOPED_TRACE(name);
        const QFont font = find<QWidget>(name)->font();
        EXPECT_EQ(font.family(), "Arial");
        EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.75);
        EXPECT_EQ(font.weight(), QFont::Normal);
    }
    const QFont heading = find<QLabel>("lblUeberschrift")->font();
    EXPECT_EQ(heading.family(), "Arial");
    EXPECT_DOUBLE_EQ(heading.pointSizeF(), 12);
    EXPECT_EQ(heading.weight(), QFont::Bold);
    for (const char* name : {"cmdBerechnen", "cmdEnde"}) {
        EXPECT_FALSE(button(name)->testAttribute(Qt::WA_SetFont)) << name << " carries a font of its own";
    }
    for (const char* name : {"lblUeberschrift", "lblKapital", "lblZinssatz", "lblTage", "lblZinsen"}) {
        EXPECT_TRUE(find<QLabel>(name)->alignment() & Qt::AlignLeft) << name;
    }

    // The result box really is drawn light grey, not just asked to be.
    calculate("10000", "5", "90");
    const QImage drawn = box("txtZinsen")->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(20, 12), QColor(224, 224, 224));
    EXPECT_NE(box("txtKapital")->grab().toImage().pixelColor(20, 12), QColor(224, 224, 224));
}

TEST_F(QtWindowTest, FocusStartsOnEndeAndCyclesInTabOrder) {
    EXPECT_EQ(focusedName(), "cmdEnde");
    const QStringList entryMode{"cmdEnde", "txtKapital", "txtZinssatz", "txtTage", "cmdBerechnen", "cmdEnde"};
    EXPECT_EQ(tabCycleFrom("cmdEnde", 5), entryMode);

    calculate("10000", "5", "90");
    const QStringList resultMode{"cmdEnde",      "txtKapital", "txtZinssatz", "txtTage",
                                 "cmdBerechnen", "txtZinsen",  "cmdEnde"};
    EXPECT_EQ(tabCycleFrom("cmdEnde", 6), resultMode);
}

TEST_F(QtWindowTest, EnterAndEscapeInATextBoxPressNothing) {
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

TEST_F(QtWindowTest, CalculateAndResetCycleUnderGermanSettings) {
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(box("txtKapital")->text(), "0");
    EXPECT_EQ(box("txtKapital")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    calculate("10000", "5", "90");
    QLineEdit* zinsen = box("txtZinsen");
    EXPECT_TRUE(zinsen->isVisible());
    EXPECT_EQ(zinsen->text(), QString::fromUtf8("125,00 €"));
    EXPECT_EQ(button("cmdBerechnen")->text(), "Neu Berechnen");
    EXPECT_EQ(box("txtKapital")->text(), "10000");

    // Locked boxes take no typing, the result box never does.
    for (const char* name : {"txtKapital", "txtZinssatz", "txtTage", "txtZinsen"}) {
        SCOPED_TRACE(name);
        QLineEdit* edit = box(name);
        const QString before = edit->text();
        EXPECT_TRUE(edit->isReadOnly());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, "77");
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), before);
    }

    QTest::mouseClick(button("cmdBerechnen"), Qt::LeftButton);
    EXPECT_FALSE(zinsen->isVisible());
    EXPECT_EQ(zinsen->text(), "");
    EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    for (const char* name : {"txtKapital", "txtZinssatz", "txtTage"}) {
        EXPECT_EQ(box(name)->text(), "0") << name;
        EXPECT_FALSE(box(name)->isReadOnly()) << name;
    }
    EXPECT_TRUE(zinsen->isReadOnly());
}

TEST_F(QtWindowTest, CalculatesUnderEnglishSettings) {
    open(kUsEnglish);
    calculate("1,234,567.5", "2.5", "360");
    EXPECT_EQ(box("txtZinsen")->text(), QString::fromUtf8("30,864.19 €"));
}

TEST_F(QtWindowTest, InputThatIsNotANumberIsIgnored) {
    calculate("abc", "5", "90");
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    EXPECT_FALSE(box("txtKapital")->isReadOnly());
    EXPECT_EQ(box("txtKapital")->text(), "abc");
}

TEST_F(QtWindowTest, ResultCanBeCopied) {
    calculate("10000", "5", "90");
    QLineEdit* zinsen = box("txtZinsen");
    QTest::mouseClick(zinsen, Qt::LeftButton);
    QTest::keyClick(zinsen, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(zinsen, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("125,00 €"));

    // The context menu offers copying, in German.
    const std::unique_ptr<QMenu> menu(zinsen->createStandardContextMenu());
    const QList<QAction*> actions = menu->actions();
    const auto copy = std::find_if(actions.begin(), actions.end(),
                                   [](const QAction* action) { return action->text().startsWith("&Kopieren"); });
    ASSERT_NE(copy, actions.end());
    EXPECT_TRUE((*copy)->isEnabled());
}

TEST_F(QtWindowTest, OverflowIsReportedAndTheWindowStaysAsItWas) {
    QString shownText;
    bool closedByTest = false;
    bool leftOpen = false;
    // Closes the message box as soon as it shows; the watchdog fails instead of hanging.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, &window->form(), [&] {
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownText = message->text();
            message->accept();
            closedByTest = true;
        }
    });
    closer.start(20);
    QTimer::singleShot(10000, &window->form(), [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            leftOpen = true;
            modal->close();
        }
    });

    calculate("1e300", "1e300", "1");
    closer.stop();

    EXPECT_TRUE(closedByTest) << "no message box was shown";
    EXPECT_FALSE(leftOpen);
    EXPECT_TRUE(shownText.contains(QString::fromUtf8("Überlauf"))) << shownText.toStdString();
    EXPECT_TRUE(window->form().isVisible());
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    EXPECT_EQ(box("txtZinssatz")->text(), "1e300");
    EXPECT_FALSE(box("txtZinssatz")->isReadOnly());
}

TEST_F(QtWindowTest, SpaceRightAfterStartEndsTheProgram) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(window->form().isVisible());
}

TEST_F(QtWindowTest, EnterOnAFocusedButtonPressesIt) {
    button("cmdBerechnen")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button("cmdBerechnen"), Qt::Key_Return);
    EXPECT_EQ(box("txtZinsen")->text(), QString::fromUtf8("0,00 €"));
}

TEST_F(QtWindowTest, ClosingByTheFrameEndsTheProgramInEitherMode) {
    EXPECT_TRUE(window->form().close());
    EXPECT_FALSE(window->form().isVisible());

    open(kGerman);
    calculate("10000", "5", "90");
    EXPECT_TRUE(window->form().close());
    EXPECT_FALSE(window->form().isVisible());
}

TEST(SystemSeparators, FollowTheRegionalSettings) {
    struct Case {
        QLocale locale;
        interest::Separators expected;
    };
    const std::vector<Case> cases = {
        {QLocale(QLocale::German, QLocale::Germany), kGerman},
        {QLocale(QLocale::English, QLocale::UnitedStates), kUsEnglish},
        {QLocale(QLocale::French, QLocale::France), kFrench},
        {QLocale(QLocale::German, QLocale::Switzerland), kSwissGerman},
        {QLocale(QLocale::Swedish, QLocale::Sweden), kSwedish},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const interest::Separators actual = separatorsOf(c.locale);
        EXPECT_EQ(actual.decimal, c.expected.decimal);
        EXPECT_EQ(actual.group, c.expected.group);
        EXPECT_EQ(actual.minus, c.expected.minus);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const std::unique_ptr<QTranslator> qtTexts = germanQtTexts();
    if (qtTexts == nullptr) {
        qFatal("Qt's German translations are missing (Debian package qt6-translations-l10n)");
    }
    QApplication::installTranslator(qtTexts.get());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
