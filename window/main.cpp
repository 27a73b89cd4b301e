#include "german_qt_texts.h"
#include "qt_window.h"
#include "system_separators.h"

#include <QApplication>
#include <QLocale>
#include <QtGlobal>

#include <clocale>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    // Where the user's locale is not installed, the C library would stay in plain ASCII; a UTF-8
    // character type is all that texts need, and loads one locale file, not twelve. The numbers do
    // not depend on it either way. (A workaround: docs/platform_workarounds.md.)
    if (std::setlocale(LC_ALL, "") == nullptr) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    QApplication application(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZINS_APP_ID));
    const GermanQtTextsWhenNeeded qtTexts;

    QtWindow window(separatorsOf(QLocale::system()));
    window.show();
    const int exitCode = QApplication::exec();
#ifndef Q_OS_WIN
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        // Qt's Wayland client, 6.4 and 6.8 alike, can hang for ever in QWaylandDisplay's destructor,
        // which waits for its event thread (QtWaylandClient::EventThread), and any destructor that
        // runs while that thread lives may race it: 11 of 23 exits under weston hung so. The
        // window is gone and nothing is left to save: end here without running a destructor, Qt's
        // or a static one. (A workaround: docs/platform_workarounds.md.)
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
#endif
    return exitCode;
}
