#pragma once

#include <QtGlobal>

// On Windows, DirectWrite's fonts, which Qt 6.8 takes by default: Qt 6.4's default, GDI's font
// engine, draws no text in the text boxes under wine. A -platform argument still wins. To be
// called before the QApplication is made; elsewhere it does nothing.
inline void preferDirectWriteFonts() {
#ifdef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "windows:fontengine=directwrite");
    }
#endif
}
