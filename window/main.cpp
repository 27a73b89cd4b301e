#include "qt_window.h"
#include "system_separators.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

int main(int argc, char* argv[]) {
    // Where the user's locale is not installed, Qt would fall back to plain ASCII and warn; a UTF-8
    // fallback keeps its texts (the euro sign) intact. Numbers do not depend on it either way.
    if (std::setlocale(LC_ALL, "") == nullptr) {
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    QApplication application(argc, argv);

    // Every text is German, so are Qt's own (the text boxes' context menu, the message box).
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&qtTexts);
    }

    QtWindow window(separatorsOf(QLocale::system()));
    window.show();
    return QApplication::exec();
}
