#pragma once

#include "form_style.h"
#include "window_interface.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class ResultBox;

// The top-level form frmZinsen with its controls and nothing behind them: places, fonts, focus
// order and the result box's colours, in a window of one size. Screen readers are told it is a
// window, not a plain container.
class Form final : public QWidget {
    Q_OBJECT

public:
    // A top-level window; a parent is only for tests that embed it.
    explicit Form(QWidget* parent = nullptr);

    // The controls as the window's behaviour names them.
    QLineEdit& box(TextBox box) { return *textBox(box); }
    const QLineEdit& box(TextBox box) const { return *textBox(box); }
    QString caption(CaptionedControl control) const;
    void setCaption(CaptionedControl control, const QString& caption);

    QPushButton& cmdBerechnen() { return *cmdBerechnen_; }
    QPushButton& cmdEnde() { return *cmdEnde_; }

private:
    QLineEdit* textBox(TextBox box) const;
    // Calls visit with the label or button the control names.
    template <typename Visit>
    decltype(auto) withCaptioned(CaptionedControl control, Visit visit) const;

    QLabel* lblUeberschrift_ = nullptr;
    QLabel* lblKapital_ = nullptr;
    QLineEdit* txtKapital_ = nullptr;
    QLabel* lblZinssatz_ = nullptr;
    QLineEdit* txtZinssatz_ = nullptr;
    QLabel* lblTage_ = nullptr;
    QLineEdit* txtTage_ = nullptr;
    QPushButton* cmdBerechnen_ = nullptr;
    QLabel* lblZinsen_ = nullptr;
    ResultBox* txtZinsen_ = nullptr;
    QPushButton* cmdEnde_ = nullptr;
};
