// The calculator's first frame and nothing behind it: the same form, built from the same layout
// table, with the same texts, but no behaviour, no translations and no locale work.
// It is the floor that bench/startup.sh compares the calculator's start-up against.
#include "form.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    Form form;
    form.setWindowTitle(QStringLiteral("Zinsberechnung"));
    form.control<rowOf("lblUeberschrift")>().setText(QStringLiteral("Zinsberechnung"));
    form.control<rowOf("lblKapital")>().setText(QStringLiteral("Kapital"));
    form.control<rowOf("lblZinssatz")>().setText(QStringLiteral("Zinssatz"));
    form.control<rowOf("lblTage")>().setText(QStringLiteral("Tage"));
    form.control<rowOf("lblZinsen")>().setText(QStringLiteral("Zinsen"));
    form.control<rowOf("cmdBerechnen")>().setText(QStringLiteral("Berechnen"));
    form.control<rowOf("cmdEnde")>().setText(QStringLiteral("Ende"));
    for (QLineEdit* box : {&form.control<rowOf("txtKapital")>(), &form.control<rowOf("txtZinssatz")>(),
                           &form.control<rowOf("txtTage")>(), &form.control<rowOf("txtZinsen")>()}) {
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    for (QLineEdit* box : {&form.control<rowOf("txtKapital")>(), &form.control<rowOf("txtZinssatz")>(),
                           &form.control<rowOf("txtTage")>()}) {
        box->setText(QStringLiteral("0"));
    }
    // Hidden until a result is shown, as in the calculator's first frame.
    form.control<rowOf("txtZinsen")>().hide();

    form.show();
    return QApplication::exec();
}
