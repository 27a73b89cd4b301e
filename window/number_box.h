#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QLineEdit>
#include <QRect>
#include <QString>

class QEvent;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

// A text box for a number (capital, rate, days or the interest), whose text may be far wider than
// the box. A plain line edit shows the part around its cursor with no sign that digits are
// missing, and a text of millions of pixels (a pasted 10 MB) it shows from its start whatever the
// cursor: either reads as another amount. So a locked box too narrow for its text, and any box
// whose text is too long for Qt to lay out, is drawn here: the text's end (its start while the
// cursor is in the first half of a long text being edited) with a mark (…) where it goes on. A
// locked box that is cut holds its whole text in its tooltip. While a box of a shorter text is
// edited, it scrolls as any line edit does. The text itself, which copying and screen readers get,
// stays whole. In a locked box that is cut, the mouse selects on the text as drawn (the mark
// standing for what it hides): QLineEdit maps the mouse through its own layout, scrolled as it
// last drew the text itself, which is not what the box shows (the result box's from the text's
// start, which it never shows).
class NumberBox : public QLineEdit {
    Q_OBJECT

public:
    explicit NumberBox(QWidget* parent = nullptr);

    // Whether the box draws its text itself: in part, with the mark, unless its glyphs just fit.
    bool isCut() const { return cut_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    // Called whenever the text, font, size or lock changes, before the box decides what it shows.
    virtual void fitFont() {}
    // Whether the text, drawn as QLineEdit draws it, fits the box in that font.
    bool fits(const QFont& font) const;
    // While the box adjusts itself; font changes it makes then are its own.
    bool adjusting() const { return adjusting_; }

private:
    struct Drawn;

    void adjust();
    QRect textArea() const;
    bool tooLongForQt() const;
    Drawn drawn() const;
    // The text position at the boundary between drawn characters nearest to x.
    qsizetype drawnPositionAt(double x) const;
    bool selectsOnDrawnText() const { return cut_ && isReadOnly(); }

    bool adjusting_ = false;
    bool cut_ = false;
    // Where a press on the drawn text put the cursor, while its button is held.
    qsizetype anchor_ = -1;
    // Since the last double click on the drawn text: a press soon after it selects the whole text.
    QElapsedTimer sinceDoubleClick_;
};

// A plain text broken into lines of about `width` characters after a character that is no digit
// (a separator), so that an amount of any length shows whole in a tooltip on one screen.
QString brokenIntoLines(const QString& text, qsizetype width);
