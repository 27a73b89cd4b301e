#include "qt_window.h"

#include <QMessageBox>

#include <utility>

namespace {

QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

QtWindow::QtWindow(interest::Separators separators)
    : behaviour_(*this, std::move(separators)) {
    behaviour_.initialize();

    QObject::connect(&form_.control<rowOf("cmdBerechnen")>(), &QPushButton::clicked, &form_,
                     [this] { behaviour_.cmdBerechnenClick(); });
    QObject::connect(&form_.control<rowOf("cmdEnde")>(), &QPushButton::clicked, &form_,
                     [this] { behaviour_.cmdEndeClick(); });
}

QLineEdit& QtWindow::lineEdit(TextBox box) const {
    switch (box) {
        case TextBox::txtKapital: return form_.control<rowOf("txtKapital")>();
        case TextBox::txtZinssatz: return form_.control<rowOf("txtZinssatz")>();
        case TextBox::txtTage: return form_.control<rowOf("txtTage")>();
        case TextBox::txtZinsen: return form_.control<rowOf("txtZinsen")>();
    }
    Q_UNREACHABLE();
}

std::variant<QLabel*, QPushButton*> QtWindow::captioned(Captioned control) const {
    switch (control) {
        case Captioned::cmdBerechnen: return &form_.control<rowOf("cmdBerechnen")>();
        case Captioned::cmdEnde: return &form_.control<rowOf("cmdEnde")>();
        case Captioned::lblUeberschrift: return &form_.control<rowOf("lblUeberschrift")>();
        case Captioned::lblKapital: return &form_.control<rowOf("lblKapital")>();
        case Captioned::lblZinssatz: return &form_.control<rowOf("lblZinssatz")>();
        case Captioned::lblTage: return &form_.control<rowOf("lblTage")>();
        case Captioned::lblZinsen: return &form_.control<rowOf("lblZinsen")>();
    }
    Q_UNREACHABLE();
}

void QtWindow::setWindowCaption(const std::string& caption) { form_.setWindowTitle(toQString(caption)); }

std::string QtWindow::caption(Captioned control) const {
    return std::visit([](const auto* widget) { return toUtf8(widget->text()); }, captioned(control));
}

void QtWindow::setCaption(Captioned control, const std::string& caption) {
    std::visit([&caption](auto* widget) { widget->setText(toQString(caption)); }, captioned(control));
}

std::string QtWindow::text(TextBox box) const { return toUtf8(lineEdit(box).text()); }

void QtWindow::setText(TextBox box, const std::string& text) { lineEdit(box).setText(toQString(text)); }

void QtWindow::setLocked(TextBox box, bool locked) { lineEdit(box).setReadOnly(locked); }

void QtWindow::setVisible(TextBox box, bool visible) { lineEdit(box).setVisible(visible); }

void QtWindow::setAlignment(TextBox box, Alignment alignment) {
    const Qt::Alignment horizontal = alignment == Alignment::right ? Qt::AlignRight : Qt::AlignLeft;
    lineEdit(box).setAlignment(horizontal | Qt::AlignVCenter);
}

void QtWindow::unload() { form_.close(); }

void QtWindow::showError(const std::string& message) {
    QMessageBox::warning(&form_, form_.windowTitle(), toQString(message));
}
