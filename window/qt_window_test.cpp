// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
#include "form.h"
#include "form_layout.h"
#include "german_qt_texts.h"
#include "qt_window.h"
#include "system_separators.h"
#include "test_separators.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace interest::test_separators;

// Qt's German texts for the tests that look at Qt's own texts; only those fail where the
// texts are missing, and they say which package brings them.
testing::AssertionResult loadGermanQtTexts(std::unique_ptr<QTranslator>& texts,
                                           const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath)) {
    // Drops any translator the caller held; on failure the caller is left with null, and the
    // message names the folder that was searched.
    texts = germanQtTexts(folder);
    if (texts == nullptr) {
        return testing::AssertionFailure() << "Qt's German texts are missing in " << folder.toStdString()
                                           << ": install the Debian package qt6-translations-l10n";
    }
    return testing::AssertionSuccess();
}

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two colours.
double luminance(const QColor& colour) {
    // Undoes the sRGB gamma of one channel given from 0 to 1. Dark values lie on a straight line,
    // the rest on a power curve: 224 of 255 is 0.878, which becomes about 0.745.
    const auto linear = [](float channel) {
        const double c = channel;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}
double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    // The 0.05 keeps the divisor above zero for black, and sorting by luminance first makes the
    // order of the arguments irrelevant. White on black gives 1.05 / 0.05 = 21, two equal colours
    // give 1.
    return (lighter + 0.05) / (darker + 0.05);
}

// The darkest and the lightest pixel of an image.
std::pair<QColor, QColor> darkestAndLightest(const QImage& image) {
    // Each search starts at the opposite extreme, so that any pixel can replace it. An image
    // without pixels would return white as the darkest and black as the lightest.
    QColor darkest = Qt::white;
    QColor lightest = Qt::black;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (luminance(pixel) < luminance(darkest)) darkest = pixel;
            if (luminance(pixel) > luminance(lightest)) lightest = pixel;
        }
    }
    return {darkest, lightest};
}

// A palette derived from a dark grey button colour, with the text roles and the field background
// set outright so that they don't depend on what Qt derives: nearly white text on nearly black
// fields.
QPalette darkPalette() {
    QPalette dark(QColor(48, 48, 48));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, QColor(240, 240, 240));
    }
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    return dark;
}

// Gives every test a fresh window under German separators and the means to drive it by clicks and
// keys. The controls are looked up by object name, so a renamed control fails the tests that use
// it.
class QtWindowTest : public testing::Test {
protected:
    std::unique_ptr<QtWindow> window;

    // May be called again within a test to start over with other separators or another palette.
    // That destroys the earlier window with its controls, so pointers from box() or button() must
    // be fetched anew. Waiting for activation matters because the tests rely on keyboard focus.
    void open(const interest::Separators& separators) {
        window = std::make_unique<QtWindow>(separators);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window->form()));
    }

    void SetUp() override { open(kGerman); }

    void TearDown() override { EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog was left open"; }

    template <typename Widget>
    Widget* find(const char* name) const {
        // Searches all descendants, not just direct children. EXPECT is used since ASSERT works
        // only in functions returning void; a missing control is reported by name and comes back
        // as null.
        auto* widget = window->form().findChild<Widget*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* box(const char* name) const { return find<QLineEdit>(name); }
    QPushButton* button(const char* name) const { return find<QPushButton>(name); }

    // As a user does it: click into the box, select everything, type over it.
    void typeInto(const char* name, const char* text) const {
        QLineEdit* edit = box(name);
        QTest::mouseClick(edit, Qt::LeftButton);
        // Selecting everything first makes the typed text replace the old content, such as the
        // initial "0", instead of joining it.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromUtf8(text));
    }

    // Expects entry mode. The same button also resets the form, so a call in result mode would
    // type into locked boxes and then clear them.
    void calculate(const char* kapital, const char* zinssatz, const char* tage) const {
        typeInto("txtKapital", kapital);
        typeInto("txtZinssatz", zinssatz);
        typeInto("txtTage", tage);
        QTest::mouseClick(button("cmdBerechnen"), Qt::LeftButton);
    }

    static QString focusedName() {
        const QWidget* focused = QApplication::focusWidget();
        // The placeholder keeps a lost focus readable in a failed comparison.
        return focused != nullptr ? focused->objectName() : QStringLiteral("(none)");
    }

    // Returns steps + 1 names, the starting control first. Each Tab goes to whichever widget has
    // the focus at that moment, so the list follows the real focus chain; five steps from cmdEnde
    // give six names, ending on cmdEnde again if the cycle closes.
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
    calculate("10000", "5", "90");  // every text set, so nothing may have resized itself
    for (const ControlLayout& control : kControls) {
        const std::string name(control.name);
        SCOPED_TRACE(name);
        EXPECT_EQ(find<QWidget>(name.c_str())->geometry(), control.geometry);
    }
    QWidget& form = window->form();
    EXPECT_EQ(form.objectName(), "frmZinsen");
    EXPECT_EQ(form.windowTitle(), "Zinsberechnung");
    EXPECT_EQ(form.size(), QSize(489, 325));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    // Five labels, four text boxes and two buttons. The search is recursive, so a helper widget
    // added anywhere in the form changes the count.
    EXPECT_EQ(form.findChildren<QWidget*>().size(), 11);
}

TEST_F(QtWindowTest, FontsAndColoursAreThoseOfTheDesign) {
    for (const char* name : {"lblKapital", "lblZinssatz", "lblTage", "lblZinsen", "txtKapital", "txtZinssatz",
                             "txtTage", "txtZinsen"}) {
        SCOPED_TRACE(name);
        // font() tells what was asked for, not what the system found, so this holds even where
        // Arial is not installed.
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
        // Qt sets this attribute when a widget is given its own font; without it the button
        // follows the application's font.
        EXPECT_FALSE(button(name)->testAttribute(Qt::WA_SetFont)) << name << " carries a font of its own";
    }
    for (const char* name : {"lblUeberschrift", "lblKapital", "lblZinssatz", "lblTage", "lblZinsen"}) {
        EXPECT_TRUE(find<QLabel>(name)->alignment() & Qt::AlignLeft) << name;
    }

    // The result box really is drawn light grey, not just asked to be.
    calculate("10000", "5", "90");
    // grab() renders the widget as it would appear on screen. The same pixel of an input box must
    // differ, so a grey shared by all boxes would not pass.
    const QImage drawn = box("txtZinsen")->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(20, 12), QColor(224, 224, 224));
    EXPECT_NE(box("txtKapital")->grab().toImage().pixelColor(20, 12), QColor(224, 224, 224));
}

// In entry mode the hidden result box is skipped and five Tabs close the cycle. Once a result is
// shown it joins the cycle, so six are needed; the locked input boxes still take the focus.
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
    // The spies count clicks however they are caused. Three boxes times three keys make nine key
    // presses, and none may reach a button.
    QSignalSpy berechnen(button("cmdBerechnen"), &QPushButton::clicked);
    QSignalSpy ende(button("cmdEnde"), &QPushButton::clicked);
    for (const char* name : {"txtKapital", "txtZinssatz", "txtTage"}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(box(name), key);
        }
    }
    EXPECT_EQ(berechnen.count(), 0);
    EXPECT_EQ(ende.count(), 0);
    // Escape must not close the window as it would a dialog, and Enter must neither calculate nor
    // change what was typed.
    EXPECT_TRUE(window->form().isVisible());
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(box("txtKapital")->text(), "10000");
}

TEST_F(QtWindowTest, CalculateAndResetCycleUnderGermanSettings) {
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(box("txtKapital")->text(), "0");
    // The mask drops the vertical part, which is set together with the horizontal one and would
    // make the comparison fail.
    EXPECT_EQ(box("txtKapital")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

    calculate("10000", "5", "90");
    QLineEdit* zinsen = box("txtZinsen");
    EXPECT_TRUE(zinsen->isVisible());
    // 10000 at 5 % for 90 of 360 days: 10000 × 0.05 × 0.25 = 125.
    EXPECT_EQ(zinsen->text(), QString::fromUtf8("125,00 €"));
    EXPECT_EQ(button("cmdBerechnen")->text(), "Neu Berechnen");
    EXPECT_EQ(box("txtKapital")->text(), "10000");

    // Locked boxes take no typing, the result box never does.
    for (const char* name : {"txtKapital", "txtZinssatz", "txtTage", "txtZinsen"}) {
        SCOPED_TRACE(name);
        QLineEdit* edit = box(name);
        // Compared with itself after typing and Backspace, so one loop serves boxes with different
        // contents.
        const QString before = edit->text();
        EXPECT_TRUE(edit->isReadOnly());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, QStringLiteral("77"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(edit->text(), before);
    }

    // The second click on the same button resets: the result is cleared as well as hidden, and the
    // inputs are unlocked and back at "0".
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
    // Replaces the German window that SetUp opened.
    open(kUsEnglish);
    // Here the comma groups and the point is the decimal sign. A full 360 days at 2.5 % give
    // 30864.1875, shown rounded to two places.
    calculate("1,234,567.5", "2.5", "360");
    EXPECT_EQ(box("txtZinsen")->text(), QString::fromUtf8("30,864.19 €"));
}

TEST_F(QtWindowTest, InputThatIsNotANumberIsIgnored) {
    // The click leaves the form in entry mode with the faulty text still in its box, unlocked, so
    // that the user can correct it.
    calculate("abc", "5", "90");
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    EXPECT_FALSE(box("txtKapital")->isReadOnly());
    EXPECT_EQ(box("txtKapital")->text(), "abc");
}

TEST_F(QtWindowTest, ResultCanBeCopied) {
    std::unique_ptr<QTranslator> german;
    ASSERT_TRUE(loadGermanQtTexts(german));
    // Must come before the menu is created, because its entries are translated at that moment. The
    // translator outlives the menu, being declared first.
    QApplication::installTranslator(german.get());
    calculate("10000", "5", "90");
    QLineEdit* zinsen = box("txtZinsen");
    QTest::mouseClick(zinsen, Qt::LeftButton);
    QTest::keyClick(zinsen, Qt::Key_A, Qt::ControlModifier);
    // Emptied first, so that text left by an earlier copy cannot make the check pass.
    QApplication::clipboard()->clear();
    QTest::keyClick(zinsen, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("125,00 €"));

    // The context menu offers copying, in German.
    const std::unique_ptr<QMenu> menu(zinsen->createStandardContextMenu());
    const QList<QAction*> actions = menu->actions();
    // Compares only the beginning, since Qt may append the shortcut to the entry's text.
    const auto copy = std::find_if(actions.begin(), actions.end(),
                                   [](const QAction* action) { return action->text().startsWith(QStringLiteral("&Kopieren")); });
    ASSERT_NE(copy, actions.end());
    // Copying is offered only while text is selected, which the Ctrl+A above has seen to.
    EXPECT_TRUE((*copy)->isEnabled());
}

TEST_F(QtWindowTest, OverflowIsReportedAndTheWindowStaysAsItWas) {
    QString shownText;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    bool closedByTest = false;
    bool leftOpen = false;
    // Closes the message box as soon as it shows; the watchdog fails instead of hanging.
    QTimer closer;
    // The message box runs its own event loop inside the click, so calculate() does not return
    // until it is closed. Only a timer started beforehand can reach it; this one looks every 20 ms
    // and notes the text and icon before accepting.
    QObject::connect(&closer, &QTimer::timeout, &window->form(), [&] {
        if (auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownText = message->text();
            shownIcon = message->icon();
            message->accept();
            closedByTest = true;
        }
    });
    closer.start(20);
    // A fallback for a modal window that the other timer does not recognise as a message box. With
    // the form as its context, the shot is dropped if the form is destroyed first.
    QTimer::singleShot(10000, &window->form(), [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            leftOpen = true;
            modal->close();
        }
    });

    // The product, 1e600, lies far beyond a double's largest value of about 1.8e308, although each
    // factor fits.
    calculate("1e300", "1e300", "1");
    closer.stop();

    // Tells a message that never appeared from one with the wrong text or icon.
    EXPECT_TRUE(closedByTest) << "no message box was shown";
    EXPECT_FALSE(leftOpen);
    EXPECT_TRUE(shownText.contains(QString::fromUtf8("Überlauf"))) << shownText.toStdString();
    EXPECT_EQ(shownIcon, QMessageBox::Warning);
    EXPECT_TRUE(window->form().isVisible());
    EXPECT_FALSE(box("txtZinsen")->isVisible());
    EXPECT_EQ(button("cmdBerechnen")->text(), "Berechnen");
    EXPECT_EQ(box("txtZinssatz")->text(), "1e300");
    EXPECT_FALSE(box("txtZinssatz")->isReadOnly());
}

TEST_F(QtWindowTest, SpaceRightAfterStartEndsTheProgram) {
    // The focus starts on cmdEnde, and Space presses the focused button. The test program runs on
    // because main() turns off quitting with the last window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(window->form().isVisible());
}

TEST_F(QtWindowTest, EnterOnAFocusedButtonPressesIt) {
    button("cmdBerechnen")->setFocus(Qt::TabFocusReason);
    // Unlike in a text box, Enter counts here. The inputs still hold their initial "0", so the
    // result is zero but is shown all the same.
    QTest::keyClick(button("cmdBerechnen"), Qt::Key_Return);
    EXPECT_EQ(box("txtZinsen")->text(), QString::fromUtf8("0,00 €"));
}

TEST_F(QtWindowTest, ClosingByTheFrameEndsTheProgramInEitherMode) {
    // close() returns true only if the window accepted the close event, so a refusal in either
    // mode fails here.
    EXPECT_TRUE(window->form().close());
    EXPECT_FALSE(window->form().isVisible());

    open(kGerman);
    calculate("10000", "5", "90");
    EXPECT_TRUE(window->form().close());
    EXPECT_FALSE(window->form().isVisible());
}

TEST_F(QtWindowTest, ScreenReadersHearTheBoxesByTheirLabelsAndTheFormAsAWindow) {
    calculate("10000", "5", "90");  // the result box is shown, so all four are there to be read
    struct Case {
        const char* box;
        const char* name;
    };
    for (const Case& c : {Case{"txtKapital", "Kapital"}, Case{"txtZinssatz", "Zinssatz"}, Case{"txtTage", "Tage"},
                          Case{"txtZinsen", "Zinsen"}}) {
        // Qt keeps the interface in its own cache, so the test must not delete it. Null means that
        // a screen reader would find nothing for this box.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box(c.box));
        ASSERT_NE(accessible, nullptr) << c.box;
        EXPECT_EQ(accessible->text(QAccessible::Name), c.name) << c.box;
        EXPECT_EQ(accessible->role(), QAccessible::EditableText) << c.box;
    }
    QAccessibleInterface* form = QAccessible::queryAccessibleInterface(&window->form());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->role(), QAccessible::Window);
    EXPECT_EQ(form->text(QAccessible::Name), "Zinsberechnung");
    // The same eleven controls as in the widget count: a screen reader meets no extra or missing
    // child.
    EXPECT_EQ(form->childCount(), 11);
}

TEST_F(QtWindowTest, TheWindowCarriesTheProgramsIcon) {
    const QIcon icon = window->form().windowIcon();
    ASSERT_FALSE(icon.isNull());
    // A superset check, so further sizes may be added to the icon without changing the test.
    EXPECT_THAT(icon.availableSizes(), testing::IsSupersetOf({QSize(16, 16), QSize(32, 32), QSize(48, 48),
                                                              QSize(64, 64), QSize(128, 128)}));
    // Not the generic one: the icon's green frame.
    EXPECT_EQ(icon.pixmap(48, 48).toImage().pixelColor(4, 24), QColor(0x2e, 0x7d, 0x5b));
}

TEST_F(QtWindowTest, ButtonsAreDrawnInAProportionalFont) {
    for (const char* name : {"cmdBerechnen", "cmdEnde"}) {
        // QFontInfo describes the font the system really chose, where font() would only repeat the
        // request.
        const QFontInfo drawn(button(name)->font());
        EXPECT_FALSE(drawn.fixedPitch()) << name << " is drawn in " << drawn.family().toStdString()
                                         << "; the Debian package fonts-dejavu-core brings a sans-serif default";
    }
}

TEST_F(QtWindowTest, TheResultIsReadableWhateverThePalette) {
    struct Case {
        const char* name;
        QPalette palette;
    };
    // Puts the system's palette back however the test ends.
    struct PaletteRestorer {
        // Taken when the object is made, before the loop changes anything. The destructor also
        // runs when an ASSERT leaves the test early, so later tests never inherit the dark
        // palette; copying is barred because each copy would restore it again.
        QPalette system = QApplication::palette();
        PaletteRestorer() = default;
        PaletteRestorer(const PaletteRestorer&) = delete;
        PaletteRestorer& operator=(const PaletteRestorer&) = delete;
        ~PaletteRestorer() { QApplication::setPalette(system); }
    } restorer;
    for (const Case& c : {Case{"system", restorer.system}, Case{"dark", darkPalette()}}) {
        SCOPED_TRACE(c.name);
        // Set before open(), so that the window is built under this palette as it would be at a
        // real start.
        QApplication::setPalette(c.palette);
        open(kGerman);
        calculate("10000", "5", "90");
        // Away from the result box, so that no selection or cursor is drawn in it.
        button("cmdEnde")->setFocus();
        QLineEdit* zinsen = box("txtZinsen");
        ASSERT_FALSE(zinsen->hasFocus());
        ASSERT_FALSE(zinsen->hasSelectedText());
        const QImage drawn = zinsen->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(20, 12), QColor(224, 224, 224));
        // Cuts three pixels off each side, so that the box's frame counts neither as text nor as
        // background.
        const auto [darkest, lightest] = darkestAndLightest(drawn.copy(drawn.rect().adjusted(3, 3, -3, -3)));
        // 4.5 is WCAG's minimum for normal text. The grey has a luminance of about 0.745, so the
        // darkest pixel may reach at most 0.795 / 4.5 - 0.05, about 0.127.
        EXPECT_GE(contrast(darkest, QColor(224, 224, 224)), 4.5) << "text " << darkest.name().toStdString();
        // Catches the dark palette's nearly white text showing up on the grey.
        EXPECT_EQ(lightest, QColor(224, 224, 224)) << "nothing lighter than the grey is drawn in it";
    }
}

TEST_F(QtWindowTest, APasteLongerThanQtsDefaultLimitIsReadInFull) {
    // 40,000 leading zeros: cut at Qt's default 32,767 characters, this would read as 0.
    const QString kapital = QString(40000, QLatin1Char('0')) + QStringLiteral("10000");
    // Pasted instead of typed, as a user would enter so long a text, and without 40,005 separate
    // key presses.
    QApplication::clipboard()->setText(kapital);
    QLineEdit* edit = box("txtKapital");
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    // Shows a cut directly, before the result depends on it.
    EXPECT_EQ(edit->text().size(), kapital.size());
    // The other boxes are filled one by one, because calculate() would type over the pasted
    // capital.
    typeInto("txtZinssatz", "5");
    typeInto("txtTage", "90");
    QTest::mouseClick(button("cmdBerechnen"), Qt::LeftButton);
    EXPECT_EQ(box("txtZinsen")->text(), QString::fromUtf8("125,00 €"));
}

TEST_F(QtWindowTest, TheBareFormHasTheRealWindowsControls) {
    // A form on its own, without the behaviour that QtWindow attaches, compared control by control
    // with the one in use.
    const Form bare;
    const QWidget& real = window->form();
    EXPECT_EQ(bare.size(), real.size());
    EXPECT_EQ(bare.findChildren<QWidget*>().size(), real.findChildren<QWidget*>().size());
    for (std::size_t row = 0; row < kControls.size(); ++row) {
        const QWidget& expected = bare.control(row);
        SCOPED_TRACE(expected.objectName().toStdString());
        const auto* actual = real.findChild<QWidget*>(expected.objectName());
        ASSERT_NE(actual, nullptr);
        // The lookup accepts any kind of widget, so the exact class is compared separately.
        EXPECT_STREQ(actual->metaObject()->className(), expected.metaObject()->className());
        EXPECT_EQ(actual->geometry(), expected.geometry());
        EXPECT_EQ(actual->font(), expected.font());
        EXPECT_EQ(actual->focusPolicy(), expected.focusPolicy());
        // The two forms hold different objects, so the focus order is compared by the name of each
        // control's successor.
        EXPECT_EQ(actual->nextInFocusChain()->objectName(), expected.nextInFocusChain()->objectName());
    }
}

TEST(GermanQtTexts, WhereMissingTheTestsThatNeedThemNameThePackage) {
    // A new, empty folder makes loading fail even on a machine where the German texts are
    // installed.
    const QTemporaryDir empty;
    std::unique_ptr<QTranslator> texts;
    const testing::AssertionResult loaded = loadGermanQtTexts(texts, empty.path());
    // Kept as a value and not asserted, so that the failure and its message can be examined
    // without failing this test.
    EXPECT_FALSE(loaded);
    EXPECT_THAT(loaded.message(), testing::HasSubstr("qt6-translations-l10n"));
    EXPECT_EQ(texts, nullptr);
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
        // The locale is passed in, so the outcome does not depend on the settings of the machine
        // running the test.
        const interest::Separators actual = separatorsOf(c.locale);
        EXPECT_EQ(actual.decimal, c.expected.decimal);
        EXPECT_EQ(actual.group, c.expected.group);
        EXPECT_EQ(actual.minus, c.expected.minus);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Has to happen before the QApplication is built, since that is when Qt picks its platform. A
    // value set by the caller wins, for instance to watch the tests on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // Several tests close the only window; without this, Qt would take that as the signal to quit.
    QApplication::setQuitOnLastWindowClosed(false);
    // Comes after QApplication, which has by then taken its own options out of argc and argv, and
    // leaves GoogleTest to take out its flags.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
