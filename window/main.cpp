#include "german_qt_texts.h"
#include "qt_window.h"
#include "system_separators.h"

#include <QApplication>
#include <QLocale>

#include <clocale>
#include <cstdlib>

int main(int argc, char* argv[]) {
    // Where the user's locale is not installed, Qt would fall back to plain ASCII and warn; a UTF-8
    // fallback keeps its texts intact. The numbers do not depend on it either way.
    if (std::setlocale(LC_ALL, "") == nullptr) {
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    QApplication application(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZINS_APP_ID));
    const std::unique_ptr<QTranslator> qtTexts = germanQtTexts();
    if (qtTexts) {
        QApplication::installTranslator(qtTexts.get());
    }

    QtWindow window(separatorsOf(QLocale::system()));
    window.show();
    const int exitCode = QApplication::exec();
    // Qt 6.4's Wayland client can deadlock in its display's destructor. The window is gone by now
    // and nothing is left to save, so the program ends without tearing Qt down.
    std::exit(exitCode);
}
