#include "number_box.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

// Qt lays out a line in 26.6 fixed point, whose positions overflow past 2^25 pixels; a text that
// could come near that is drawn here, whatever its glyphs.
constexpr std::int64_t kQtLayoutLimit = std::int64_t{1} << 24;
// An amount's text has at most about 430 characters; a longer text is no amount to show whole.
constexpr qsizetype kLongestTip = 1000;
constexpr qsizetype kTipLineLength = 48;
// What QLineEdit keeps between its contents and its text (its private horizontal and vertical
// margins), and what it keeps beside a text: a pixel for the cursor and one for the rounding of
// fractional glyph positions; as Qt 6.4 and 6.8 do.
constexpr int kQtSideMargin = 2;
constexpr int kQtTopMargin = 1;
constexpr int kQtCursorRoom = 2;

}  // namespace

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, &NumberBox::adjust);
    // Which end of a long text is shown follows the cursor.
    connect(this, &QLineEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
}

void NumberBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    const QEvent::Type type = event->type();
    if ((type == QEvent::FontChange || type == QEvent::ReadOnlyChange || type == QEvent::StyleChange) &&
        !adjusting_) {
        adjust();
    }
}

void NumberBox::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    adjust();
}

bool NumberBox::tooLongForQt() const {
    return static_cast<std::int64_t>(text().size()) * QFontMetrics(font()).maxWidth() >= kQtLayoutLimit;
}

bool NumberBox::fits(const QFont& font) const {
    // As QLineEdit reckons whether a text fits: its width, the bearings that reach past it, and the
    // cursor's room.
    const QFontMetrics metrics(font);
    const int needed = std::max(0, -metrics.minLeftBearing()) +
                       static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text()))) + kQtCursorRoom +
                       std::max(0, -metrics.minRightBearing());
    return needed <= textArea().width();
}

void NumberBox::adjust() {
    adjusting_ = true;
    fitFont();
    cut_ = tooLongForQt() || (isReadOnly() && !fits(font()));
    adjusting_ = false;
    const bool tip = cut_ && isReadOnly() && text().size() <= kLongestTip;
    setToolTip(tip ? brokenIntoLines(text(), kTipLineLength) : QString());
    update();
}

QRect NumberBox::textArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins())
        .adjusted(kQtSideMargin, kQtTopMargin, -kQtSideMargin, -kQtTopMargin);
}

namespace {

// The part of a text that fits a width, with a mark where the text goes on, and where its digits
// stand in the text.
struct ShownPart {
    QString text;
    qsizetype before = 0;  // the length of the mark before the shown digits
    qsizetype first = 0;   // the text's index of the first shown digit
    qsizetype kept = 0;    // how many of the text's characters are shown

    // Where a text position stands in the shown part; a mark counts as selected where any
    // character it hides is.
    qsizetype startAt(qsizetype position) const {
        if (position < first) return 0;
        return position <= first + kept ? before + position - first : before + kept;
    }
    qsizetype endAt(qsizetype position) const {
        if (position < first) return before;
        return position <= first + kept ? before + position - first : text.size();
    }
};

ShownPart shownPart(const QString& all, bool fromEnd, const QFontMetricsF& metrics, int width) {
    // Enough characters to fill the box however narrow they are drawn.
    const qsizetype enough = std::min<qsizetype>(all.size(), (4 * qsizetype{width}) + 16);
    const QString piece = fromEnd ? all.right(enough) : all.left(enough);
    ShownPart part{metrics.elidedText(piece, fromEnd ? Qt::ElideLeft : Qt::ElideRight, width)};
    const QString mark(QChar(0x2026));
    // Qt would scroll a text that its bearings push past the box, though its glyphs fit: shown whole.
    const bool showsAll = part.text == piece && enough == all.size();
    if (part.text == piece && !showsAll) {
        part.text = fromEnd ? mark + piece : piece + mark;
    }
    // Qt's mark is the ellipsis character, or three full stops in a font without it.
    qsizetype markLength = 0;
    if (!showsAll) {
        markLength = part.text.startsWith(mark) || part.text.endsWith(mark) ? 1 : 3;
    }
    part.kept = part.text.size() - markLength;
    part.before = fromEnd ? markLength : 0;
    part.first = fromEnd ? all.size() - part.kept : 0;
    return part;
}

}  // namespace

// What the box draws of its text, and where.
struct NumberBox::Drawn {
    ShownPart shown;
    QRectF line;
    QFontMetricsF metrics;

    double xAt(qsizetype shownIndex) const {
        return line.left() + metrics.horizontalAdvance(shown.text.left(shownIndex));
    }
};

NumberBox::Drawn NumberBox::drawn() const {
    // Where QLineEdit draws a right-aligned text that fits, measured on Qt 6.4 and 6.8: room kept for
    // the cursor. (The font's bearings, which decide whether a text fits, move it no further.)
    const QRect area = textArea();
    const int left = area.left();
    const int right = area.right() + 1 - kQtCursorRoom;
    const bool fromEnd = isReadOnly() || qsizetype{cursorPosition()} * 2 >= text().size();
    const QFontMetricsF metrics(font());
    ShownPart shown = shownPart(text(), fromEnd, metrics, right - left);

    const double width = metrics.horizontalAdvance(shown.text);
    // One line's height, centred as QLineEdit centres it, so that a selection looks as Qt draws one.
    const int height = QFontMetrics(font()).height();
    const int top = area.top() + ((area.height() - height + 1) / 2);
    const QRectF line(fromEnd ? right - width : left, top, width, height);
    return {std::move(shown), line, metrics};
}

qsizetype NumberBox::drawnPositionAt(double x) const {
    const Drawn line = drawn();
    const ShownPart& shown = line.shown;
    qsizetype nearest = 0;
    for (qsizetype i = 1; i <= shown.text.size(); ++i) {
        if (std::abs(line.xAt(i) - x) < std::abs(line.xAt(nearest) - x)) nearest = i;
    }
    // A mark stands for all it hides: its near half for where the hidden characters end, its far
    // half for the text's end they reach.
    if (nearest < shown.before) return 0;
    if (nearest > shown.before + shown.kept) return text().size();
    return shown.first + nearest - shown.before;
}

void NumberBox::mousePressEvent(QMouseEvent* event) {
    if (!selectsOnDrawnText() || event->button() != Qt::LeftButton) {
        QLineEdit::mousePressEvent(event);
        return;
    }
    if (sinceDoubleClick_.isValid() && sinceDoubleClick_.elapsed() < QApplication::doubleClickInterval()) {
        sinceDoubleClick_.invalidate();
        selectAll();
        return;
    }
    const qsizetype at = drawnPositionAt(event->position().x());
    if (event->modifiers().testFlag(Qt::ShiftModifier)) {
        // The selection grows from its end away from the cursor; without one, from the cursor.
        const qsizetype cursor = cursorPosition();
        if (!hasSelectedText()) {
            anchor_ = cursor;
        } else {
            anchor_ = cursor == selectionStart() ? selectionEnd() : selectionStart();
        }
        setSelection(static_cast<int>(anchor_), static_cast<int>(at - anchor_));
    } else {
        anchor_ = at;
        setCursorPosition(static_cast<int>(at));
    }
}

void NumberBox::mouseMoveEvent(QMouseEvent* event) {
    if (anchor_ < 0 || !event->buttons().testFlag(Qt::LeftButton)) {
        QLineEdit::mouseMoveEvent(event);
        return;
    }
    if (!selectsOnDrawnText()) {
        anchor_ = -1;
        return;
    }
    const qsizetype at = drawnPositionAt(event->position().x());
    setSelection(static_cast<int>(anchor_), static_cast<int>(at - anchor_));
}

void NumberBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!selectsOnDrawnText() || event->button() != Qt::LeftButton) {
        QLineEdit::mouseDoubleClickEvent(event);
        return;
    }
    // The word at the drawn position, found as QLineEdit finds it: the next word's start, back to
    // this word's start, then on to its end, without the spaces after it.
    setCursorPosition(static_cast<int>(drawnPositionAt(event->position().x())));
    cursorWordForward(false);
    cursorWordBackward(false);
    const int start = cursorPosition();
    cursorWordForward(true);
    int end = cursorPosition();
    while (end > start && text().at(end - 1).isSpace()) --end;
    setSelection(start, end - start);
    anchor_ = -1;
    sinceDoubleClick_.start();
}

void NumberBox::paintEvent(QPaintEvent* event) {
    if (!cut_) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const Drawn drawnText = drawn();
    const ShownPart& shown = drawnText.shown;
    const QRectF& line = drawnText.line;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown.text);

    const qsizetype cursor = cursorPosition();
    if (hasFocus() && !isReadOnly() && cursor >= shown.first && cursor <= shown.first + shown.kept) {
        // At the end, in the room kept for it.
        const double x = drawnText.xAt(shown.startAt(cursor));
        painter.fillRect(QRectF(x, line.top(), 1, line.height()), palette().color(QPalette::Text));
    }
    if (!hasSelectedText()) return;
    const qsizetype from = shown.startAt(selectionStart());
    const qsizetype to = shown.endAt(selectionEnd());
    const QRectF selected(drawnText.xAt(from), line.top(), drawnText.xAt(to) - drawnText.xAt(from), line.height());
    painter.setClipRect(selected);
    painter.fillRect(selected, palette().brush(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown.text);
}

QString brokenIntoLines(const QString& text, qsizetype width) {
    QString lines;
    qsizetype lineStart = 0;
    qsizetype lastBreak = 0;  // just after the last character that is no digit
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!text[i].isDigit()) lastBreak = i + 1;
        const qsizetype length = i + 1 - lineStart;
        if (i + 1 == text.size()) break;
        if (length >= width && lastBreak > lineStart) {
            lines += text.mid(lineStart, lastBreak - lineStart) + QLatin1Char('\n');
            lineStart = lastBreak;
        } else if (length >= 2 * width) {
            lines += text.mid(lineStart, length) + QLatin1Char('\n');
            lineStart = i + 1;
        }
    }
    return lines + text.mid(lineStart);
}
