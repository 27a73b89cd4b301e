#include "qt_texts_folder.h"

// Filled by zins_builtin_qt_texts() in cmake/windows.cmake.
QString qtTextsFolder() { return QStringLiteral(":/qt-translations"); }
