#include "form.h"

#include "result_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPalette>

#include <limits>

namespace {

void place(QWidget* control, const QString& name, QRect geometry) {
    control->setObjectName(name);
    control->setGeometry(geometry);
}

QLabel* newLabel(QWidget* form, const QString& name, QRect geometry, ControlFont font) {
    auto* label = new QLabel(form);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(label, name, geometry);
    label->setFont(fontOf(font));
    return label;
}

// Returns the box as its own type, so that txtZinsen_ can be kept as a ResultBox while the inputs
// are kept as plain QLineEdit pointers.
template <typename Box>
Box* newTextBox(QWidget* form, const QString& name, QRect geometry) {
    auto* box = new Box(form);
    // Qt's default of 32767 characters would cut a longer paste without a word.
    box->setMaxLength(std::numeric_limits<int>::max());
    place(box, name, geometry);
    box->setFont(fontOf(ControlFont::regular));
    return box;
}

QPushButton* newButton(QWidget* form, const QString& name, QRect geometry) {
    auto* button = new QPushButton(form);
    // A focused button is pressed by Space or Enter; Enter in a text box presses nothing.
    button->setAutoDefault(true);
    place(button, name, geometry);
    return button;
}

// Qt's own interface for a plain QWidget has the role of a filler; a form is a window.
QAccessibleInterface* formAsWindow(const QString& className, QObject* object) {
    // Qt asks once for each class in the object's inheritance chain, the most derived first. Only
    // the question about Form itself is answered; nullptr passes any other on to the next factory
    // and to Qt's own interfaces.
    if (className == QLatin1String(Form::staticMetaObject.className())) {
        if (auto* form = qobject_cast<Form*>(object)) {
            return new QAccessibleWidget(form, QAccessible::Window);
        }
    }
    return nullptr;
}

// Factories are kept for the program's life and asked in turn: one is enough for every form.
// Forms are made on the GUI thread alone.
void installFormAccessibility() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    QAccessible::installFactory(formAsWindow);
}

}  // namespace

QFont fontOf(ControlFont font) {
    QFont arial(QStringLiteral("Arial"));
    // At 96 dots per inch 9.75 points are 13 pixels (9.75 * 96 / 72) and 12 points are 16. The
    // fraction needs setPointSizeF, as setPointSize takes whole points only.
    arial.setPointSizeF(font == ControlFont::heading ? 12 : 9.75);
    arial.setWeight(font == ControlFont::heading ? QFont::Bold : QFont::Normal);
    return arial;
}

Form::Form(QWidget* parent) : QWidget(parent) {
    installFormAccessibility();
    setObjectName(QStringLiteral("frmZinsen"));
    setFixedSize(kClientSize);
    // A window of one size: its frame offers minimise and close, and no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    // Created in this order, which is also the order screen readers list them in.
    lblUeberschrift_ = newLabel(this, QStringLiteral("lblUeberschrift"), {16, 8, 217, 33}, ControlFont::heading);
    lblKapital_ = newLabel(this, QStringLiteral("lblKapital"), {16, 56, 145, 25}, ControlFont::regular);
    txtKapital_ = newTextBox<NumberBox>(this, QStringLiteral("txtKapital"), {200, 56, 169, 25});
    lblZinssatz_ = newLabel(this, QStringLiteral("lblZinssatz"), {16, 96, 145, 25}, ControlFont::regular);
    txtZinssatz_ = newTextBox<NumberBox>(this, QStringLiteral("txtZinssatz"), {200, 88, 169, 25});
    lblTage_ = newLabel(this, QStringLiteral("lblTage"), {16, 128, 145, 25}, ControlFont::regular);
    txtTage_ = newTextBox<NumberBox>(this, QStringLiteral("txtTage"), {200, 120, 169, 25});
    cmdBerechnen_ = newButton(this, QStringLiteral("cmdBerechnen"), {200, 168, 169, 25});
    lblZinsen_ = newLabel(this, QStringLiteral("lblZinsen"), {16, 208, 145, 25}, ControlFont::regular);
    txtZinsen_ = newTextBox<ResultBox>(this, QStringLiteral("txtZinsen"), {200, 208, 169, 25});
    cmdEnde_ = newButton(this, QStringLiteral("cmdEnde"), {368, 264, 113, 41});

    // A screen reader announces each box by its label.
    lblKapital_->setBuddy(txtKapital_);
    lblZinssatz_->setBuddy(txtZinssatz_);
    lblTage_->setBuddy(txtTage_);
    lblZinsen_->setBuddy(txtZinsen_);

    QPalette grey = txtZinsen_->palette();
    grey.setColor(QPalette::Base, kResultBackground);
    // Whatever the system's text colour, it must stay readable on the fixed grey.
    grey.setColor(QPalette::Text, kResultText);
    txtZinsen_->setPalette(grey);

    cmdEnde_->setFocus();
    QWidget::setTabOrder(cmdEnde_, txtKapital_);
    QWidget::setTabOrder(txtKapital_, txtZinssatz_);
    QWidget::setTabOrder(txtZinssatz_, txtTage_);
    QWidget::setTabOrder(txtTage_, cmdBerechnen_);
    QWidget::setTabOrder(cmdBerechnen_, txtZinsen_);
}

QLineEdit* Form::textBox(TextBox box) const {
    switch (box) {
        case TextBox::txtKapital: return txtKapital_;
        case TextBox::txtZinssatz: return txtZinssatz_;
        case TextBox::txtTage: return txtTage_;
        case TextBox::txtZinsen: return txtZinsen_;
    }
    // Reaching this is undefined behaviour, so a new TextBox value needs its case above. Without a
    // default, compilers can warn about a missing one.
    Q_UNREACHABLE();
}

// Labels and buttons both have a text, but no common class that has it.
template <typename Visit>
decltype(auto) Form::withCaptioned(CaptionedControl control, Visit visit) const {
    switch (control) {
        case CaptionedControl::cmdBerechnen: return visit(*cmdBerechnen_);
        case CaptionedControl::cmdEnde: return visit(*cmdEnde_);
        case CaptionedControl::lblUeberschrift: return visit(*lblUeberschrift_);
        case CaptionedControl::lblKapital: return visit(*lblKapital_);
        case CaptionedControl::lblZinssatz: return visit(*lblZinssatz_);
        case CaptionedControl::lblTage: return visit(*lblTage_);
        case CaptionedControl::lblZinsen: return visit(*lblZinsen_);
    }
    Q_UNREACHABLE();
}

QString Form::caption(CaptionedControl control) const {
    return withCaptioned(control, [](const auto& widget) { return widget.text(); });
}

void Form::setCaption(CaptionedControl control, const QString& caption) {
    withCaptioned(control, [&caption](auto& widget) { widget.setText(caption); });
}
