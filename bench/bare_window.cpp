#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Zinsberechnung"));
    window.setFixedSize(489, 325);
    window.show();
    return QApplication::exec();
}
