// The calculator's first frame and nothing behind it: the same eleven controls with the same
// types, places, texts and fonts, but no behaviour, no translations and no locale work.
// It is the floor that bench/startup.sh compares the calculator's start-up against.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QWidget>

namespace {

QFont arial(double pointSize, QFont::Weight weight) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

void label(QWidget* parent, const QRect& geometry, const QFont& font, const QString& text) {
    auto* control = new QLabel(text, parent);
    control->setGeometry(geometry);
    control->setFont(font);
    control->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QLineEdit* lineEdit(QWidget* parent, const QRect& geometry, const QFont& font, const QString& text) {
    auto* control = new QLineEdit(text, parent);
    control->setGeometry(geometry);
    control->setFont(font);
    control->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return control;
}

void button(QWidget* parent, const QRect& geometry, const QString& text) {
    auto* control = new QPushButton(text, parent);
    control->setGeometry(geometry);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zinsberechnung"));
    window.setFixedSize(489, 325);

    const QFont regular = arial(9.75, QFont::Normal);
    const QFont heading = arial(12, QFont::Bold);
    const QString zero = QStringLiteral("0");
    label(&window, {16, 8, 217, 33}, heading, QStringLiteral("Zinsberechnung"));
    label(&window, {16, 56, 145, 25}, regular, QStringLiteral("Kapital"));
    lineEdit(&window, {200, 56, 169, 25}, regular, zero);
    label(&window, {16, 96, 145, 25}, regular, QStringLiteral("Zinssatz"));
    lineEdit(&window, {200, 88, 169, 25}, regular, zero);
    label(&window, {16, 128, 145, 25}, regular, QStringLiteral("Tage"));
    lineEdit(&window, {200, 120, 169, 25}, regular, zero);
    button(&window, {200, 168, 169, 25}, QStringLiteral("Berechnen"));
    label(&window, {16, 208, 145, 25}, regular, QStringLiteral("Zinsen"));
    // Hidden until a result is shown, as in the calculator's first frame.
    lineEdit(&window, {200, 208, 169, 25}, regular, QString())->hide();
    button(&window, {368, 264, 113, 41}, QStringLiteral("Ende"));

    window.show();
    return QApplication::exec();
}
