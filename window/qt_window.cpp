/*
 * Joins a Qt form to the behaviour object that drives it. Button clicks go to behaviour_, which is
 * given this window, while the setters and getters here turn UTF-8 text into QString for the form
 * and back. Spoken messages go through announcer_, which is tied to the same form.
 */
#include "qt_window.h"

#include "program_icon.h"
#include "utf8_qstring.h"
#include "one_size.h"

#include <QMessageBox>

#include <utility>

QtWindow::QtWindow(interest::Separators separators, ScreenReaderLink screenReader)
    : announcer_(form_, screenReader), behaviour_(*this, std::move(separators)) {
    form_.setWindowIcon(programIcon());
    // Called in the body, where form_ and announcer_ are already built should it reach back into
    // this window.
    behaviour_.initialize();

    QObject::connect(&form_.cmdBerechnen(), &QPushButton::clicked, &form_,
                     [this] { behaviour_.cmdBerechnenClick(); });
    QObject::connect(&form_.cmdEnde(), &QPushButton::clicked, &form_,
                     [this] { behaviour_.cmdEndeClick(); });
}

void QtWindow::show() {
    form_.show();
    // Must follow show(): a top-level widget has no windowHandle() until its native window exists,
    // and this dereferences it.
    keepOneSize(*form_.windowHandle());
}

void QtWindow::setWindowCaption(std::string_view caption) { form_.setWindowTitle(toQString(caption)); }

std::string QtWindow::caption(CaptionedControl control) const {
    return toUtf8(form_.caption(control));
}

void QtWindow::setCaption(CaptionedControl control, std::string_view caption) {
    form_.setCaption(control, toQString(caption));
}

std::string QtWindow::text(TextBox box) const { return toUtf8(form_.box(box).text()); }

void QtWindow::setText(TextBox box, std::string_view text) { form_.box(box).setText(toQString(text)); }

void QtWindow::setLocked(TextBox box, bool locked) { form_.box(box).setReadOnly(locked); }

void QtWindow::setVisible(TextBox box, bool visible) {
    form_.box(box).setVisible(visible);
    // What was announced of a result goes with it.
    if (box == TextBox::txtZinsen && !visible) announcer_.withdraw();
}

void QtWindow::setAlignment(TextBox box, Alignment alignment) {
    const Qt::Alignment horizontal = alignment == Alignment::right ? Qt::AlignRight : Qt::AlignLeft;
    // Qt replaces both directions at once, so the vertical centring is passed again each time.
    form_.box(box).setAlignment(horizontal | Qt::AlignVCenter);
}

void QtWindow::close() { form_.close(); }

void QtWindow::showError(std::string_view message) {
    // Blocks in its own event loop until the user dismisses the message.
    QMessageBox::warning(&form_, form_.windowTitle(), toQString(message));
}

void QtWindow::announce(std::string_view message) { announcer_.announce(message); }
