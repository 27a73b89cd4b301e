#include "qt_window.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRect>

#include <utility>

namespace {

constexpr QSize kClientSize{489, 325};
constexpr QColor kResultBackground{224, 224, 224};

QFont arial(double pointSize, QFont::Weight weight) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

template <typename Control>
Control* place(QWidget* parent, const char* name, const QRect& geometry, const QFont* font) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    if (font != nullptr) {
        control->setFont(*font);
    }
    return control;
}

QLabel* placeLabel(QWidget* parent, const char* name, const QRect& geometry, const QFont& font) {
    auto* label = place<QLabel>(parent, name, geometry, &font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

QtWindow::QtWindow(interest::Separators separators)
    : behaviour_(*this, std::move(separators)) {
    form_.setObjectName(QStringLiteral("frmZinsen"));
    form_.setFixedSize(kClientSize);

    const QFont regular = arial(9.75, QFont::Normal);
    const QFont heading = arial(12, QFont::Bold);
    lblUeberschrift_ = placeLabel(&form_, "lblUeberschrift", {16, 8, 217, 33}, heading);
    lblKapital_ = placeLabel(&form_, "lblKapital", {16, 56, 145, 25}, regular);
    txtKapital_ = place<QLineEdit>(&form_, "txtKapital", {200, 56, 169, 25}, &regular);
    lblZinssatz_ = placeLabel(&form_, "lblZinssatz", {16, 96, 145, 25}, regular);
    txtZinssatz_ = place<QLineEdit>(&form_, "txtZinssatz", {200, 88, 169, 25}, &regular);
    lblTage_ = placeLabel(&form_, "lblTage", {16, 128, 145, 25}, regular);
    txtTage_ = place<QLineEdit>(&form_, "txtTage", {200, 120, 169, 25}, &regular);
    cmdBerechnen_ = place<QPushButton>(&form_, "cmdBerechnen", {200, 168, 169, 25}, nullptr);
    lblZinsen_ = placeLabel(&form_, "lblZinsen", {16, 208, 145, 25}, regular);
    txtZinsen_ = place<QLineEdit>(&form_, "txtZinsen", {200, 208, 169, 25}, &regular);
    cmdEnde_ = place<QPushButton>(&form_, "cmdEnde", {368, 264, 113, 41}, nullptr);

    QPalette greyed = txtZinsen_->palette();
    greyed.setColor(QPalette::Base, kResultBackground);
    txtZinsen_->setPalette(greyed);

    // A focused button is pressed by Space or Enter; Enter in a text box presses nothing.
    for (QPushButton* commandButton : {cmdEnde_, cmdBerechnen_}) {
        commandButton->setAutoDefault(true);
    }
    QWidget::setTabOrder(cmdEnde_, txtKapital_);
    QWidget::setTabOrder(txtKapital_, txtZinssatz_);
    QWidget::setTabOrder(txtZinssatz_, txtTage_);
    QWidget::setTabOrder(txtTage_, cmdBerechnen_);
    QWidget::setTabOrder(cmdBerechnen_, txtZinsen_);

    behaviour_.initialize();

    QObject::connect(cmdBerechnen_, &QPushButton::clicked, &form_, [this] { behaviour_.cmdBerechnenClick(); });
    QObject::connect(cmdEnde_, &QPushButton::clicked, &form_, [this] { behaviour_.cmdEndeClick(); });
    cmdEnde_->setFocus();
}

QLineEdit* QtWindow::lineEdit(TextBox box) const {
    switch (box) {
        case TextBox::txtKapital: return txtKapital_;
        case TextBox::txtZinssatz: return txtZinssatz_;
        case TextBox::txtTage: return txtTage_;
        case TextBox::txtZinsen: return txtZinsen_;
    }
    Q_UNREACHABLE();
}

QPushButton* QtWindow::button(Captioned control) const {
    switch (control) {
        case Captioned::cmdBerechnen: return cmdBerechnen_;
        case Captioned::cmdEnde: return cmdEnde_;
        default: return nullptr;
    }
}

QLabel* QtWindow::label(Captioned control) const {
    switch (control) {
        case Captioned::lblUeberschrift: return lblUeberschrift_;
        case Captioned::lblKapital: return lblKapital_;
        case Captioned::lblZinssatz: return lblZinssatz_;
        case Captioned::lblTage: return lblTage_;
        case Captioned::lblZinsen: return lblZinsen_;
        default: return nullptr;
    }
}

void QtWindow::setWindowCaption(const std::string& caption) { form_.setWindowTitle(toQString(caption)); }

std::string QtWindow::caption(Captioned control) const {
    if (const QPushButton* commandButton = button(control)) {
        return toUtf8(commandButton->text());
    }
    return toUtf8(label(control)->text());
}

void QtWindow::setCaption(Captioned control, const std::string& caption) {
    if (QPushButton* commandButton = button(control)) {
        commandButton->setText(toQString(caption));
    } else {
        label(control)->setText(toQString(caption));
    }
}

std::string QtWindow::text(TextBox box) const { return toUtf8(lineEdit(box)->text()); }

void QtWindow::setText(TextBox box, const std::string& text) { lineEdit(box)->setText(toQString(text)); }

void QtWindow::setLocked(TextBox box, bool locked) { lineEdit(box)->setReadOnly(locked); }

void QtWindow::setVisible(TextBox box, bool visible) { lineEdit(box)->setVisible(visible); }

void QtWindow::setAlignment(TextBox box, Alignment alignment) {
    const Qt::Alignment horizontal = alignment == Alignment::right ? Qt::AlignRight : Qt::AlignLeft;
    lineEdit(box)->setAlignment(horizontal | Qt::AlignVCenter);
}

void QtWindow::unload() { form_.close(); }

void QtWindow::showError(const std::string& message) {
    QMessageBox::critical(&form_, form_.windowTitle(), toQString(message));
}
