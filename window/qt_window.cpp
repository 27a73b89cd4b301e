#include "qt_window.h"

#include "program_icon.h"
#include "wayland_frame.h"

#include <QMessageBox>

#include <utility>

namespace {

QString toQString(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string toUtf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

QtWindow::QtWindow(interest::Separators separators)
    : behaviour_(*this, std::move(separators)) {
    form_.setWindowIcon(programIcon());
    behaviour_.initialize();

    QObject::connect(&form_.control<rowOf("cmdBerechnen")>(), &QPushButton::clicked, &form_,
                     [this] { behaviour_.cmdBerechnenClick(); });
    QObject::connect(&form_.control<rowOf("cmdEnde")>(), &QPushButton::clicked, &form_,
                     [this] { behaviour_.cmdEndeClick(); });
}

void QtWindow::show() {
    form_.show();
    keepFrameFromMaximising(*form_.windowHandle());
}

void QtWindow::setWindowCaption(const std::string& caption) { form_.setWindowTitle(toQString(caption)); }

std::string QtWindow::caption(Captioned control) const {
    return toUtf8(form_.caption(control));
}

void QtWindow::setCaption(Captioned control, const std::string& caption) {
    form_.setCaption(control, toQString(caption));
}

std::string QtWindow::text(TextBox box) const { return toUtf8(form_.box(box).text()); }

void QtWindow::setText(TextBox box, const std::string& text) { form_.box(box).setText(toQString(text)); }

void QtWindow::setLocked(TextBox box, bool locked) { form_.box(box).setReadOnly(locked); }

void QtWindow::setVisible(TextBox box, bool visible) { form_.box(box).setVisible(visible); }

void QtWindow::setAlignment(TextBox box, Alignment alignment) {
    const Qt::Alignment horizontal = alignment == Alignment::right ? Qt::AlignRight : Qt::AlignLeft;
    form_.box(box).setAlignment(horizontal | Qt::AlignVCenter);
}

void QtWindow::unload() { form_.close(); }

void QtWindow::showError(const std::string& message) {
    QMessageBox::warning(&form_, form_.windowTitle(), toQString(message));
}
