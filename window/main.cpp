#include "german_qt_texts.h"
#include "qt_window.h"
#include "system_separators.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLatin1String>
#include <QLocale>
#include <QtGlobal>

#include <clocale>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
    // Qt depends on a UTF-8 character type, which the C library lacks where the user's locale is
    // not installed: Qt 6.4 then stays in ASCII, Qt 6.8 switches by itself but warns on stderr.
    // Taking C.UTF-8's character type alone loads one locale file, not twelve; the separators come
    // from QLocale either way. (A workaround: docs/platform_workarounds.md.)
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
