// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// The result box txtZinsen as a user reads and copies it: readable whatever the palette, its text
// copied whole, in Qt's German texts.
#include "form_layout.h"
#include "qt_window_fixture.h"
#include "test_separators.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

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
    EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8("125,00 €"));

    // The context menu offers copying, in German.
    const std::unique_ptr<QMenu> menu(zinsen->createStandardContextMenu());
    const QList<QAction*> actions = menu->actions();
    const auto copy = std::find_if(actions.begin(), actions.end(),
                                   [](const QAction* action) { return action->text().startsWith(QStringLiteral("&Kopieren")); });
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
        SCOPED_TRACE(c.name);
        QApplication::setPalette(c.palette);
        open(kGerman);
        calculate("10000", "5", "90");
        // Away from the result box, so that no selection or cursor is drawn in it.
        button("cmdEnde")->setFocus();
        QLineEdit* zinsen = box("txtZinsen");
        ASSERT_FALSE(zinsen->hasFocus());
        ASSERT_FALSE(zinsen->hasSelectedText());
        const QImage drawn = zinsen->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(20, 12), kResultBackground);
        const auto [darkest, lightest] = darkestAndLightest(drawn.copy(drawn.rect().adjusted(3, 3, -3, -3)));
        EXPECT_GE(contrast(darkest, kResultBackground), 4.5) << "text " << darkest.name().toStdString();
        EXPECT_EQ(lightest, kResultBackground) << "nothing lighter than the grey is drawn in it";
    }
}

TEST(GermanQtTexts, WhereMissingTheTestsThatNeedThemNameThePackage) {
    const QTemporaryDir empty;
    std::unique_ptr<QTranslator> texts;
    const testing::AssertionResult loaded = loadGermanQtTexts(texts, empty.path());
    EXPECT_FALSE(loaded);
    EXPECT_THAT(loaded.message(), testing::HasSubstr("qt6-translations-l10n"));
    EXPECT_EQ(texts, nullptr);
}

}  // namespace
