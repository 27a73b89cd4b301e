// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// Calculating and resetting through the real window: the texts typed and pasted, the regional
// settings they are read in, and what the window does with input it cannot use.
#include "qt_window_fixture.h"
#include "system_separators.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

namespace {

using namespace interest::test_separators;

class CalculationTest : public QtWindowTest {};

TEST_F(CalculationTest, CalculateAndResetCycleUnderGermanSettings) {
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(box("txtKapital")->text(), "0");
    EXPECT_EQ(box("txtKapital")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    calculate("10000", "5", "90");
    QLineEdit* zinsen = box("txtZinsen");
    EXPECT_TRUE(zinsen->isVisible());
    EXPECT_EQ(zinsen->text().toStdString(), "125,00 €");
    EXPECT_EQ(button("cmdBerechnen")->text(), "Neu Berechnen");
    EXPECT_EQ(box("txtKapital")->text(), "10000");

    // Locked boxes take no typing, the result box never does.
    for (const char* name : {"txtKapital", "txtZinssatz", "txtTage", "txtZinsen"}) {
        SCOPED_TRACE(name);
        QLineEdit* edit = box(name);
        const QString before = edit->text();
        EXPECT_TRUE(edit->isReadOnly());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, QStringLiteral("77"));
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

TEST_F(CalculationTest, CalculatesUnderEnglishSettings) {
    open(kUsEnglish);
    calculate("1,234,567.5", "2.5", "360");
    EXPECT_EQ(box("txtZinsen")->text().toStdString(), "30,864.19 €");
}

TEST_F(CalculationTest, InputThatIsNotANumberIsIgnored) {
    calculate("abc", "5", "90");
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    EXPECT_FALSE(box("txtKapital")->isReadOnly());
    EXPECT_EQ(box("txtKapital")->text(), "abc");
}

// What the window stays in after the overflow is the behaviour's; here, how Qt shows the message.
TEST_F(CalculationTest, OverflowIsShownInAWarningOverTheWindow) {
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    const QWidget* shownOver = nullptr;
    // Reads and closes the message box as soon as it shows.
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, &reader, [&] {
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownText = message->text();
            shownIcon = message->icon();
            shownOver = message->parentWidget();
            message->accept();
        }
    });
    reader.start(20);
    calculate("1e300", "1e300", "1");
    reader.stop();

    // Whole, in its umlauts and its ß.
    EXPECT_EQ(shownText.toStdString(), "Überlauf: Die Zinsen sind zu groß, um sie zu berechnen.");
    EXPECT_EQ(shownIcon, QMessageBox::Warning);
    EXPECT_EQ(shownOver, &window->form());
    EXPECT_TRUE(window->form().isVisible());
    EXPECT_FALSE(box("txtZinsen")->isVisible());
}

TEST_F(CalculationTest, APasteLongerThanQtsDefaultLimitIsReadInFull) {
    // 40,000 leading zeros: cut at Qt's default 32,767 characters, this would read as 0.
    const QString kapital = QString(40000, QLatin1Char('0')) + QStringLiteral("10000");
    QApplication::clipboard()->setText(kapital);
    QLineEdit* edit = box("txtKapital");
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text().size(), kapital.size());
    typeInto("txtZinssatz", "5");
    typeInto("txtTage", "90");
    QTest::mouseClick(button("cmdBerechnen"), Qt::LeftButton);
    EXPECT_EQ(box("txtZinsen")->text().toStdString(), "125,00 €");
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
