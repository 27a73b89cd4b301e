// GoogleTest registers every test through a static of its own: clazy:excludeall=non-pod-global-static
// A locked number box too narrow for its text, as a user selects in it with the mouse: what is
// selected is what is drawn under the pointer, however Qt would have scrolled the text.
#include "number_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLatin1Char>
#include <QLineEdit>
#include <QPoint>
#include <QTest>

#include <cmath>
#include <initializer_list>
#include <iterator>

namespace {

// A capital of 27 digits in a box that shows about a third of them, locked as after a calculation.
class LockedBoxTest : public testing::Test {
protected:
    void SetUp() override {
        box_.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box_.setText(kText);
        box_.setReadOnly(true);
        box_.resize(120, 25);
        box_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box_));
        ASSERT_TRUE(box_.isCut());
        // Where the drawn text ends: where QLineEdit itself ends a right-aligned text that fits a box
        // of this size and font. It places its text as it paints, so it is asked once it has drawn.
        plain_.setFont(box_.font());
        plain_.setAlignment(box_.alignment());
        plain_.setReadOnly(true);
        plain_.setText(QStringLiteral("0"));
        plain_.resize(box_.size());
        plain_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain_));
        right_ = qtTextEnd();
        plain_.hide();
    }

    // The end of the plain box's one digit, by its own hit test: the cursor moves past the digit at
    // the first pixel from its middle on, half a digit short of the end (so this lies up to a pixel
    // right of it, well within a digit).
    double qtTextEnd() {
        int middle = 0;
        while (middle < plain_.width() && plain_.cursorPositionAt(QPoint(middle, plain_.height() / 2)) == 0) ++middle;
        return middle + (QFontMetricsF(plain_.font()).horizontalAdvance(QLatin1Char('0')) / 2);
    }

    // A point on the drawn text, `fromRight` pixels left of its end.
    QPoint drawnAt(double fromRight) const {
        return {static_cast<int>(std::lround(right_ - fromRight)), box_.height() / 2};
    }

    // How many of the text's last characters are drawn within `width` pixels of its end.
    qsizetype lastCharactersWithin(double width) const {
        const QFontMetricsF metrics(box_.font());
        qsizetype count = 0;
        while (count < kText.size() && metrics.horizontalAdvance(kText.right(count + 1)) <= width) ++count;
        return count;
    }

    void drag(QPoint from, std::initializer_list<QPoint> through) {
        QTest::mousePress(&box_, Qt::LeftButton, Qt::NoModifier, from);
        for (const QPoint point : through) QTest::mouseMove(&box_, point);
        QTest::mouseRelease(&box_, Qt::LeftButton, Qt::NoModifier, *std::prev(through.end()));
    }

    const QString kText = QStringLiteral("123.456.789.012.345.678.901,50");
    NumberBox box_;
    QLineEdit plain_;
    double right_ = 0;
};

// QLineEdit maps the mouse through its own layout, scrolled when it last drew the text itself:
// for a box cut from its first paint, as the result box is, from the text's start. A click on the
// last drawn digit put the cursor in the middle of the text.
TEST_F(LockedBoxTest, AClickPutsTheCursorAtTheDrawnCharacter) {
    QTest::keyClick(&box_, Qt::Key_Home);
    QTest::mouseClick(&box_, Qt::LeftButton, Qt::NoModifier, drawnAt(0.5));
    EXPECT_EQ(box_.cursorPosition(), kText.size());
    QTest::keyClick(&box_, Qt::Key_Home);
    QTest::mouseClick(&box_, Qt::LeftButton, Qt::ShiftModifier, drawnAt(0.5));
    EXPECT_EQ(box_.selectedText(), kText) << "Shift and a click select from the cursor to the drawn end";
}

// A drag over the drawn end selected characters of the text's start, hidden behind the mark, in
// the box as in the result box; past the left edge and back, the selection is still what it passes.
TEST_F(LockedBoxTest, ADragSelectsTheDrawnCharactersItPasses) {
    const double width = 40;
    const QPoint middle = drawnAt(width);
    drag(drawnAt(0), {drawnAt(10), QPoint(-30, middle.y()), QPoint(-60, middle.y()), middle});
    const qsizetype drawn = lastCharactersWithin(width);
    const QString selected = box_.selectedText();
    EXPECT_TRUE(kText.endsWith(selected));
    EXPECT_GE(selected.size(), drawn - 1);
    EXPECT_LE(selected.size(), drawn + 1);

    // Onto the mark, the selection takes what the mark hides, which copying gets whole.
    drag(drawnAt(0), {drawnAt(10), QPoint(4, middle.y())});
    EXPECT_EQ(box_.selectedText(), kText);
    box_.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), kText);
}

// A double click selects the word under the pointer, as QLineEdit reckons words: the digits
// between two separators. It selected "345", scrolled out of sight.
TEST_F(LockedBoxTest, ADoubleClickSelectsTheDrawnWord) {
    QTest::keyClick(&box_, Qt::Key_Home);
    QTest::mouseDClick(&box_, Qt::LeftButton, Qt::NoModifier, drawnAt(3));
    EXPECT_EQ(box_.selectedText(), QStringLiteral("50"));
}

}  // namespace
