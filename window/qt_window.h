#pragma once

#include "behaviour.h"
#include "separators.h"
#include "window_ops.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// The window frmZinsen on Qt Widgets: lays out the controls, carries out the window operations
// and hands the clicks to the behaviour. It holds no state of the calculation.
class QtWindow final : private WindowOps {
public:
    explicit QtWindow(interest::Separators separators);

    // The top-level widget; its controls are found by their object names.
    QWidget& form() { return form_; }
    void show() { form_.show(); }

private:
    void setWindowCaption(const std::string& caption) override;
    std::string caption(Captioned control) const override;
    void setCaption(Captioned control, const std::string& caption) override;
    std::string text(TextBox box) const override;
    void setText(TextBox box, const std::string& text) override;
    void setLocked(TextBox box, bool locked) override;
    void setVisible(TextBox box, bool visible) override;
    void setAlignment(TextBox box, Alignment alignment) override;
    void unload() override;
    void showError(const std::string& message) override;

    QLineEdit* lineEdit(TextBox box) const;
    QLabel* label(Captioned control) const;
    QPushButton* button(Captioned control) const;

    QWidget form_;
    QLabel* lblUeberschrift_;
    QLabel* lblKapital_;
    QLineEdit* txtKapital_;
    QLabel* lblZinssatz_;
    QLineEdit* txtZinssatz_;
    QLabel* lblTage_;
    QLineEdit* txtTage_;
    QPushButton* cmdBerechnen_;
    QLabel* lblZinsen_;
    QLineEdit* txtZinsen_;
    QPushButton* cmdEnde_;
    FrmZinsen behaviour_;
};
