#pragma once

#include "form_layout.h"
#include "window_ops.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <cstddef>
#include <variant>

template <ControlKind kind>
struct WidgetOfKind;
template <>
struct WidgetOfKind<ControlKind::label> {
    using type = QLabel;
};
template <>
struct WidgetOfKind<ControlKind::textBox> {
    using type = QLineEdit;
};
template <>
struct WidgetOfKind<ControlKind::commandButton> {
    using type = QPushButton;
};

// The top-level form frmZinsen with the controls of the layout table and nothing behind them:
// places, fonts, focus order and the result box's colours, in a window of one size. Screen readers
// are told it is a window, not a plain container.
class Form final : public QWidget {
    Q_OBJECT

public:
    // A top-level window; a parent is only for tests that embed it.
    explicit Form(QWidget* parent = nullptr);

    // The control of a row of kControls, as the widget of that row's kind; every row has one.
    template <std::size_t row>
    typename WidgetOfKind<kControls[row].kind>::type& control() const {
        return static_cast<typename WidgetOfKind<kControls[row].kind>::type&>(*controls_[row]);
    }
    QWidget& control(std::size_t row) const { return *controls_.at(row); }

    // The controls as the window's behaviour names them.
    QLineEdit& box(TextBox box) const;
    QString caption(Captioned control) const;
    void setCaption(Captioned control, const QString& caption);

private:
    std::variant<QLabel*, QPushButton*> captioned(Captioned control) const;

    std::array<QWidget*, kControls.size()> controls_{};
};
