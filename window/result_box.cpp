#include "result_box.h"

#include "form_layout.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

// One pixel at 96 dots per inch: the steps in which a long text is drawn smaller.
constexpr double kPointStep = 0.75;

}  // namespace

ResultBox::ResultBox(QWidget* parent) : QLineEdit(parent), regular_(font()) {
    connect(this, &QLineEdit::textChanged, this, [this] { fitText(); });
}

void ResultBox::changeEvent(QEvent* event) {
    // A font given from outside is the one to draw in while the text fits.
    if (event->type() == QEvent::FontChange && !fitting_) {
        regular_ = font();
        fitText();
    }
    QLineEdit::changeEvent(event);
}

bool ResultBox::fits(const QFont& font) const {
    // As QLineEdit reckons whether a text fits: its width, the bearings that reach past it, and a
    // pixel for the cursor; one more for the rounding of fractional glyph positions.
    const QFontMetrics metrics(font);
    const int needed = std::max(0, -metrics.minLeftBearing()) +
                       static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text()))) + 2 +
                       std::max(0, -metrics.minRightBearing());
    return needed <= textArea().width();
}

void ResultBox::fitText() {
    QFont shown = regular_;
    while (!fits(shown) && shown.pointSizeF() > kResultSmallestPointSize) {
        shown.setPointSizeF(std::max(kResultSmallestPointSize, shown.pointSizeF() - kPointStep));
    }
    if (shown != font()) {
        fitting_ = true;
        setFont(shown);
        fitting_ = false;
    }
}

QRect ResultBox::textArea() const {
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // QLineEdit keeps 2 px at the sides and 1 px above and below between its contents and the text.
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).marginsRemoved(textMargins())
        .adjusted(2, 1, -2, -1);
}

void ResultBox::paintEvent(QPaintEvent* event) {
    if (fits(font())) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Too wide even at the smallest size: drawn here, as its end with a mark where it goes on. Qt
    // would show the part around the cursor, with no sign of what lies beyond.
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect area = textArea();
    const QFontMetricsF metrics(font());
    const QString shown = metrics.elidedText(text(), Qt::ElideLeft, area.width());
    const double width = metrics.horizontalAdvance(shown);
    // One line's height, centred as QLineEdit centres it, so that a selection looks as Qt draws one.
    const int height = QFontMetrics(font()).height();
    const int top = area.top() + ((area.height() - height + 1) / 2);
    const QRectF line(area.right() + 1 - width, top, width, height);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown);

    if (!hasSelectedText()) return;
    // The selection as shown: the mark counts as selected where any character it hides is.
    const qsizetype markLength = shown == text() ? 0 : 1;
    const qsizetype hidden = text().size() - (shown.size() - markLength);
    const qsizetype from = selectionStart() < hidden ? 0 : selectionStart() - hidden + markLength;
    const qsizetype to = selectionEnd() <= hidden ? markLength : selectionEnd() - hidden + markLength;
    const double left = line.left() + metrics.horizontalAdvance(shown.left(from));
    const double right = line.left() + metrics.horizontalAdvance(shown.left(to));
    const QRectF selected(left, line.top(), right - left, line.height());
    painter.setClipRect(selected);
    painter.fillRect(selected, palette().brush(QPalette::Highlight));
    painter.setPen(palette().color(QPalette::HighlightedText));
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
