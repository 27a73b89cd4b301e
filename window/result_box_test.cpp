// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// The result box txtZinsen as a user reads and copies it: readable whatever the palette, an amount
// too wide for it never shown as another amount, its text copied whole, in Qt's German texts; and
// every number box with a text too wide or too long for it: marked where it is cut, whole inside.
#include "number_box.h"
#include "form_style.h"
#include "qt_window_fixture.h"
#include "test_separators.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace interest::test_separators;

// WCAG's relative luminance of an sRGB colour, and the contrast ratio of two colours.
double luminance(const QColor& colour) {
    const auto linear = [](float channel) {
        const double c = channel;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return (0.2126 * linear(colour.redF())) + (0.7152 * linear(colour.greenF())) + (0.0722 * linear(colour.blueF()));
}
double contrast(const QColor& a, const QColor& b) {
    const double lighter = std::max(luminance(a), luminance(b));
    const double darker = std::min(luminance(a), luminance(b));
    return (lighter + 0.05) / (darker + 0.05);
}

// The darkest and the lightest pixel of an image.
std::pair<QColor, QColor> darkestAndLightest(const QImage& image) {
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

QPalette darkPalette() {
    QPalette dark(QColor(48, 48, 48));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, QColor(240, 240, 240));
    }
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    return dark;
}

// Amounts from one short enough for the box to one of 309 integer digits, the most a double holds,
// with the first character the box must show: the amount's first digit, or the mark that says
// digits are hidden before what it shows.
struct Amount {
    const char* name;
    const char* kapital;
    const char* zinssatz;
    const char* tage;
    QString (*zinsen)();
    bool fitsAtFirst;
    QChar start;
};
constexpr std::array<Amount, 3> kAmounts{{
    {"small", "10000", "5", "90", [] { return QStringLiteral("125,00 €"); }, true, QLatin1Char('1')},
    // Shown plainly, this box read "2.500.000.000.000.000,00 €".
    {"17 digits", "1e18", "5", "90", [] { return QStringLiteral("12.500.000.000.000.000,00 €"); }, false,
     QLatin1Char('1')},
    {"309 digits", "1e308", "100", "360",
     [] { return QStringLiteral("100") + QStringLiteral(".000").repeated(102) + QStringLiteral(",00 €"); }, false,
     QChar(0x2026)},
}};

// The inside of a drawn text box, without its frame.
QImage interior(const QImage& box) { return box.copy(box.rect().adjusted(3, 3, -3, -3)); }

// How much darker than the grey a pixel is drawn.
int darkness(const QColor& pixel) { return std::max(0, qGray(kResultBackground.rgb()) - qGray(pixel.rgb())); }

// Each column's darkness, summed over the image's rows: a text's outline as seen from below.
std::vector<int> columnDarkness(const QImage& image) {
    std::vector<int> columns(static_cast<std::size_t>(image.width()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            columns[static_cast<std::size_t>(x)] += darkness(image.pixelColor(x, y));
        }
    }
    return columns;
}

struct Ink {
    bool found = false;
    int left = 0;
    int right = 0;
};

// The first and the last column that a glyph darkens.
Ink inkOf(const std::vector<int>& columns) {
    constexpr int kFaintest = 32;
    Ink ink;
    for (std::size_t x = 0; x < columns.size(); ++x) {
        if (columns[x] < kFaintest) continue;
        if (!ink.found) ink.left = static_cast<int>(x);
        ink.found = true;
        ink.right = static_cast<int>(x);
    }
    return ink;
}

// A text drawn in the result's colours on its grey, `offset` pixels right of a pixel's edge, as
// its columns' darkness from its first darkened column to its last.
std::vector<int> rendered(const QString& text, const QFont& font, double offset) {
    const QFontMetrics metrics(font);
    QImage image(metrics.horizontalAdvance(text) + 8, metrics.height() + 8, QImage::Format_RGB32);
    image.fill(kResultBackground);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(kResultText);
        painter.drawText(QPointF(4 + offset, 4 + metrics.ascent()), text);
    }
    const std::vector<int> columns = columnDarkness(image);
    const Ink ink = inkOf(columns);
    return {columns.begin() + ink.left, columns.begin() + ink.right + 1};
}

// Whether the columns of a drawn box from about `left` on show `text` as the font draws it: the
// same darkness within a quarter, wherever within a pixel the box placed it.
bool drawnAt(const std::vector<int>& drawn, int left, const QString& text, const QFont& font) {
    for (const double offset : {0.0, 0.25, 0.5, 0.75}) {
        const std::vector<int> glyphs = rendered(text, font, offset);
        const int total = std::accumulate(glyphs.begin(), glyphs.end(), 0);
        for (const int shift : {0, -1, 1}) {
            int differing = 0;
            for (std::size_t i = 0; i < glyphs.size(); ++i) {
                const auto x = static_cast<std::ptrdiff_t>(left + shift) + static_cast<std::ptrdiff_t>(i);
                const int there = x >= 0 && x < std::ssize(drawn) ? drawn[static_cast<std::size_t>(x)] : 0;
                differing += std::abs(there - glyphs[i]);
            }
            if (differing * 4 <= total) return true;
        }
    }
    return false;
}

// Whether a pixel of that colour lies in the image's columns next to `x`.
bool showsColourNear(const QImage& image, int x, const QColor& colour) {
    for (int column = std::max(0, x - 1); column <= std::min(image.width() - 1, x + 1); ++column) {
        for (int y = 0; y < image.height(); ++y) {
            if (image.pixelColor(column, y) == colour) return true;
        }
    }
    return false;
}

class ResultBoxTest : public QtWindowTest {};

TEST_F(ResultBoxTest, ResultCanBeCopied) {
    std::unique_ptr<QTranslator> german;
    ASSERT_TRUE(loadGermanQtTexts(german));
    QApplication::installTranslator(german.get());
    calculate("10000", "5", "90");
    QLineEdit* zinsen = box("txtZinsen");
    QTest::mouseClick(zinsen, Qt::LeftButton);
    QTest::keyClick(zinsen, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->clear();
    QTest::keyClick(zinsen, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "125,00 €");

    // The context menu offers copying, in German.
    const std::unique_ptr<QMenu> menu(zinsen->createStandardContextMenu());
    const QList<QAction*> actions = menu->actions();
    const auto copy = std::ranges::find_if(
        actions, [](const QAction* action) { return action->text().startsWith(QStringLiteral("&Kopieren")); });
    ASSERT_NE(copy, actions.end());
    EXPECT_TRUE((*copy)->isEnabled());
}

TEST_F(ResultBoxTest, TheResultIsReadableWhateverThePalette) {
    struct Case {
        const char* name;
        QPalette palette;
    };
    // Puts the system's palette back however the test ends.
    struct PaletteRestorer {
        QPalette system = QApplication::palette();
        PaletteRestorer() = default;
        PaletteRestorer(const PaletteRestorer&) = delete;
        PaletteRestorer& operator=(const PaletteRestorer&) = delete;
        ~PaletteRestorer() { QApplication::setPalette(system); }
    } restorer;
    for (const Case& c : {Case{"system", restorer.system}, Case{"dark", darkPalette()}}) {
        QApplication::setPalette(c.palette);
        for (const Amount& amount : kAmounts) {
            SCOPED_TRACE(std::string(c.name) + ", " + amount.name);
            open(kGerman);
            calculate(amount.kapital, amount.zinssatz, amount.tage);
            // Away from the result box, so that no selection or cursor is drawn in it.
            button("cmdEnde")->setFocus();
            QLineEdit* zinsen = box("txtZinsen");
            ASSERT_FALSE(zinsen->hasFocus());
            ASSERT_FALSE(zinsen->hasSelectedText());
            const QImage drawn = zinsen->grab().toImage();
            EXPECT_EQ(drawn.pixelColor(drawn.width() / 2, 3), kResultBackground);
            const auto [darkest, lightest] = darkestAndLightest(interior(drawn));
            EXPECT_GE(contrast(darkest, kResultBackground), 4.5) << "text " << darkest.name().toStdString();
            EXPECT_EQ(lightest, kResultBackground) << "nothing lighter than the grey is drawn in it";
        }
    }
}

TEST_F(ResultBoxTest, AnAmountTooWideForTheBoxShowsItsStartOrAMark) {
    static_assert(kAmounts[0].fitsAtFirst);
    std::ptrdiff_t qtMargin = 0;
    for (const Amount& amount : kAmounts) {
        SCOPED_TRACE(amount.name);
        open(kGerman);
        calculate(amount.kapital, amount.zinssatz, amount.tage);
        button("cmdEnde")->setFocus();
        QLineEdit* zinsen = box("txtZinsen");
        // The box keeps its place and size, and holds the whole amount for copying and screen readers.
        EXPECT_EQ(zinsen->geometry(), QRect(200, 208, 169, 25));
        EXPECT_EQ(zinsen->text(), amount.zinsen());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(zinsen);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Value), amount.zinsen());

        const QFont shown = zinsen->font();
        EXPECT_GE(shown.pointSizeF(), kResultSmallestPointSize) << "drawn too small to read";
        if (amount.fitsAtFirst) {
            EXPECT_EQ(shown, fontOf(ControlFont::regular)) << "drawn smaller though it fits";
        }

        // On the drawn pixels: it starts with its first digit or the mark, and ends with the euro
        // sign at the right edge.
        const std::vector<int> drawn = columnDarkness(interior(zinsen->grab().toImage()));
        const Ink ink = inkOf(drawn);
        ASSERT_TRUE(ink.found);
        EXPECT_TRUE(drawnAt(drawn, ink.left, QString(amount.start), shown))
            << "the leftmost drawn glyph is not " << QString(amount.start).toStdString();
        const auto euroWidth = static_cast<int>(rendered(QStringLiteral("€"), shown, 0).size());
        EXPECT_TRUE(drawnAt(drawn, ink.right + 1 - euroWidth, QStringLiteral("€"), shown))
            << "it does not end in the euro sign";
        EXPECT_GE(ink.right, std::ssize(drawn) - 6) << "not aligned to the right";
        // A cut amount keeps the margin at the right that Qt keeps for one that fits.
        const auto margin = std::ssize(drawn) - 1 - ink.right;
        if (amount.fitsAtFirst) qtMargin = margin;
        EXPECT_LE(std::abs(margin - qtMargin), 1) << "the euro sign stands elsewhere than Qt puts it";

        // Selected for copying, it shows so from the first glyph to the last.
        zinsen->selectAll();
        const QImage selected = interior(zinsen->grab().toImage());
        const QColor highlight = zinsen->palette().color(QPalette::Highlight);
        EXPECT_TRUE(showsColourNear(selected, ink.left, highlight)) << "the start is not drawn selected";
        EXPECT_TRUE(showsColourNear(selected, ink.right, highlight)) << "the end is not drawn selected";
    }
}

// Where a box shows a text as the font draws it: the glyph at the leftmost and at the rightmost ink.
struct Ends {
    QString left;
    QString right;
};

// Draws the box on the result's grey, so that its ink reads as the result's does, and without the
// cursor, which is ink too.
Ends drawnEnds(QLineEdit* box, const Ends& expected) {
    box->clearFocus();
    QPalette grey = box->palette();
    grey.setColor(QPalette::Base, kResultBackground);
    box->setPalette(grey);
    const std::vector<int> drawn = columnDarkness(interior(box->grab().toImage()));
    const Ink ink = inkOf(drawn);
    if (!ink.found) return {};
    const QFont font = box->font();
    const auto rightWidth = static_cast<int>(rendered(expected.right, font, 0).size());
    return {drawnAt(drawn, ink.left, expected.left, font) ? expected.left : QStringLiteral("?"),
            drawnAt(drawn, ink.right + 1 - rightWidth, expected.right, font) ? expected.right : QStringLiteral("?")};
}

TEST_F(ResultBoxTest, ALockedInputTooWideShowsAMarkAndHoldsItsWholeText) {
    const QString capital = QStringLiteral("123.456.789.012.345.678.901,50");
    calculate(capital.toUtf8().constData(), "5", "90");
    button("cmdEnde")->setFocus();
    auto* kapital = qobject_cast<NumberBox*>(box("txtKapital"));
    ASSERT_NE(kapital, nullptr);
    ASSERT_TRUE(kapital->isReadOnly());
    EXPECT_TRUE(kapital->isCut());
    EXPECT_EQ(kapital->text(), capital);
    EXPECT_EQ(kapital->toolTip(), capital);
    // Shown plainly, it read "456.789.012.345.678.901,50".
    const Ends ends = drawnEnds(kapital, {QString(QChar(0x2026)), QStringLiteral("0")});
    EXPECT_EQ(ends.left, QString(QChar(0x2026))) << "no mark before the shown digits";
    EXPECT_EQ(ends.right, QStringLiteral("0"));

    // Unlocked for a new calculation, it is an ordinary line edit again, which scrolls to its cursor.
    QTest::mouseClick(button("cmdBerechnen"), Qt::LeftButton);
    ASSERT_FALSE(kapital->isReadOnly());
    EXPECT_FALSE(kapital->isCut());
    EXPECT_TRUE(kapital->toolTip().isEmpty());

    // A locked input that fits is drawn by Qt, with no tooltip.
    calculate("1000", "5", "90");
    EXPECT_FALSE(kapital->isCut());
    EXPECT_TRUE(kapital->toolTip().isEmpty());
}

TEST_F(ResultBoxTest, APasteOfTenMegabytesShowsDigitsOfItsTextAndAMark) {
    // Qt itself showed this text as "1.", whatever its cursor.
    const QString pasted = QStringLiteral("1") + QStringLiteral(".000").repeated(2'500'000);
    QLineEdit* kapital = box("txtKapital");
    QTest::mouseClick(kapital, Qt::LeftButton);
    QTest::keyClick(kapital, Qt::Key_A, Qt::ControlModifier);
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(kapital, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(kapital->text().size(), pasted.size());
    EXPECT_TRUE(qobject_cast<NumberBox*>(kapital)->isCut());

    const QString mark(QChar(0x2026));
    const Ends atEnd = drawnEnds(kapital, {mark, QStringLiteral("0")});
    EXPECT_EQ(atEnd.left, mark) << "the end of the text is shown without a mark before it";
    EXPECT_EQ(atEnd.right, QStringLiteral("0"));
    QTest::keyClick(kapital, Qt::Key_Home);
    const Ends atStart = drawnEnds(kapital, {QStringLiteral("1"), mark});
    EXPECT_EQ(atStart.left, QStringLiteral("1"));
    EXPECT_EQ(atStart.right, mark) << "the start of the text is shown without a mark after it";
    // A text this long is no amount: no tooltip of megabytes.
    EXPECT_TRUE(kapital->toolTip().isEmpty());
}

TEST_F(ResultBoxTest, ACutResultHoldsTheWholeAmountInItsTooltip) {
    for (const Amount& amount : kAmounts) {
        SCOPED_TRACE(amount.name);
        open(kGerman);
        calculate(amount.kapital, amount.zinssatz, amount.tage);
        auto* zinsen = qobject_cast<NumberBox*>(box("txtZinsen"));
        ASSERT_NE(zinsen, nullptr);
        const bool cut = amount.start == QChar(0x2026);
        EXPECT_EQ(zinsen->isCut(), cut);
        if (!cut) {
            EXPECT_TRUE(zinsen->toolTip().isEmpty());
            continue;
        }
        // In lines that a screen holds, broken after separators, which together are the amount.
        const QStringList lines = zinsen->toolTip().split(QLatin1Char('\n'));
        EXPECT_GT(lines.size(), 1);
        EXPECT_EQ(lines.join(QString()), amount.zinsen());
        const QStringList allButLast = lines.first(lines.size() - 1);
        for (const QString& line : allButLast) {
            EXPECT_LE(line.size(), 52) << line.toStdString();
            EXPECT_TRUE(line.endsWith(QLatin1Char('.'))) << line.toStdString();
        }
    }
}

TEST(BrokenIntoLines, BreaksAfterSeparatorsOrWhereNoneIs) {
    struct Case {
        QString text;
        QStringList lines;
    };
    const std::array<Case, 4> cases{{
        {QStringLiteral("1.234,50"), {QStringLiteral("1.234,50")}},
        {QStringLiteral("123.456.789,00"), {QStringLiteral("123.456."), QStringLiteral("789,00")}},
        {QStringLiteral("1\u202f234\u202f567\u202f890"),
         {QStringLiteral("1\u202f234\u202f"), QStringLiteral("567\u202f890")}},
        {QStringLiteral("12345678901234567"), {QStringLiteral("1234567890123456"), QStringLiteral("7")}},
    }};
    for (const Case& c : cases) {
        EXPECT_EQ(brokenIntoLines(c.text, 8).split(QLatin1Char('\n')), c.lines) << c.text.toStdString();
    }
}

}  // namespace
