// The calculator's first frame and nothing of the program's own: the same form class with the
// same start-up texts, but no behaviour, icon, translations or locale work. It is the floor that
// bench/startup.py compares the calculator's start-up against.
#include "form.h"
#include "start_texts.h"
#include "utf8_qstring.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    Form form;
    form.setWindowTitle(toQString(kWindowCaption));
    for (const CaptionText& caption : kStartCaptions) {
        form.setCaption(caption.control, toQString(caption.text));
    }
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    for (const TextBox input : kInputs) {
        form.box(input).setText(toQString(kStartInputText));
        form.box(input).setAlignment(right);
    }
    // Locked for good, and hidden until a result is shown, as in the calculator's first frame.
    QLineEdit& result = form.box(TextBox::txtZinsen);
    result.setAlignment(right);
    result.setReadOnly(true);
    result.hide();

    form.show();
    return QApplication::exec();
}
