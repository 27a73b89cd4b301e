#pragma once

#include <QFont>
#include <QLineEdit>
#include <QRect>

class QEvent;
class QPaintEvent;

// The result box txtZinsen: a line edit whose text may be far wider than the box (an amount of up
// to 309 integer digits). Shown as a plain line edit would show it, a long amount's visible part
// reads as another amount, with no sign that digits are missing. So a text too wide for the box is
// drawn smaller until it fits, down to a legible size; beyond that, its end is shown after an
// ellipsis. The text itself, which copying and screen readers get, stays whole.
class ResultBox final : public QLineEdit {
    Q_OBJECT

public:
    explicit ResultBox(QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitText();
    bool fits(const QFont& font) const;
    QRect textArea() const;

    QFont regular_;
    bool fitting_ = false;
};
